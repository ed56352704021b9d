#pragma once
// Authored JSON as the loader reads it: a parsed document and small views of
// its values. The scene, prefab, material and build readers and a script's
// `set` all read values through `JsonView`, so one reader serves both.
//
// A view is two words and a kind; copy it freely. It stays valid while its
// document lives. A view may be absent (what `find` returns for a key that
// is not there), which is not the same as a JSON null.
//
// Members come in the file's order, or in key order (bytes compared as
// unsigned) where reads and reports must not depend on how a file orders
// its keys.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace scenefile {

class JsonDocument;

// Key equality, with the cheap differences (length, first byte) tried before
// a byte comparison: most keys an object is searched for differ in those.
inline bool same_key(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

class JsonView {
public:
    enum class Kind : std::uint8_t {
        Absent,
        Null,
        Boolean,
        Integer,   // fits an int64
        Unsigned,  // above the int64 range, fits a uint64
        Float,
        String,
        Array,
        Object
    };
    struct Member;
    // A walk over an array's elements or an object's members, in the file's order.
    template <class Item>
    class Range;
    using Elements = Range<JsonView>;
    using Members = Range<Member>;
    class SortedMembers;

    JsonView() = default;

    Kind kind() const { return kind_; }
    bool present() const { return kind_ != Kind::Absent; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_boolean() const { return kind_ == Kind::Boolean; }
    bool is_integer() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned; }
    bool is_number() const { return is_integer() || kind_ == Kind::Float; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }

    // Each of these expects the value to be of that kind.
    bool boolean() const;
    std::int64_t int64() const;
    std::uint64_t uint64() const;
    double number() const;  // any number
    std::string_view string() const;

    // Elements or members; 0 for anything else.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The member `key` of an object; absent when there is none (or this is
    // not an object).
    JsonView find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key).present(); }
    // Element `i` of an array, absent past its end. Walks from the start:
    // loops go through `elements()`.
    JsonView at(std::size_t i) const;

    Elements elements() const;
    // In the file's order.
    Members members() const;
    // The members named `keys`, in that order, each absent when not
    // written: one walk of the object instead of one lookup per key.
    template <std::size_t N>
    std::array<JsonView, N> pick(const std::array<std::string_view, N>& keys) const;
    // In key order.
    SortedMembers sorted_members() const;

private:
    friend class JsonDocument;
    friend struct JsonViewAccess;

    // Room for the parser's own element handle (a document and a position).
    alignas(8) unsigned char handle_[16] = {};
    Kind kind_ = Kind::Absent;
};

struct JsonView::Member {
    std::string_view key;
    JsonView value;
};

// A position in an array or object, as the parser keeps it.
class JsonCursor {
public:
    bool operator!=(const JsonCursor& other) const;

protected:
    friend struct JsonViewAccess;
    alignas(8) unsigned char handle_[16] = {};
};

template <class Item>
class JsonView::Range {
public:
    class iterator : public JsonCursor {
    public:
        Item operator*() const;
        iterator& operator++();
    };
    iterator begin() const { return begin_; }
    iterator end() const { return end_; }

private:
    friend struct JsonViewAccess;
    iterator begin_, end_;
};

// Defined for the two walks there are.
template <>
JsonView JsonView::Elements::iterator::operator*() const;
template <>
JsonView::Elements::iterator& JsonView::Elements::iterator::operator++();
template <>
JsonView::Member JsonView::Members::iterator::operator*() const;
template <>
JsonView::Members::iterator& JsonView::Members::iterator::operator++();

template <std::size_t N>
std::array<JsonView, N> JsonView::pick(const std::array<std::string_view, N>& keys) const {
    std::array<JsonView, N> out{};
    for (const Member m : members()) {
        for (std::size_t i = 0; i < N; ++i) {
            if (same_key(m.key, keys[i])) {
                out[i] = m.value;
                break;
            }
        }
    }
    return out;
}

// The members of an object, in key order; objects of a few members are
// sorted without allocating.
class JsonView::SortedMembers {
public:
    const Member* begin() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    const Member* end() const { return begin() + count_; }

private:
    friend class JsonView;
    static constexpr std::size_t kInline = 8;
    std::array<Member, kInline> inline_{};
    std::vector<Member> heap_;
    std::size_t count_ = 0;
};

// A parsed document: owns its values (not the text it was parsed from).
class JsonDocument {
public:
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    JsonView root() const;

private:
    friend class JsonParser;
    struct Impl;
    explicit JsonDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Parses documents one after another, reusing its working memory: one
// parser reads a content's files, not one per file.
class JsonParser {
public:
    JsonParser();
    JsonParser(JsonParser&&) noexcept;
    JsonParser& operator=(JsonParser&&) noexcept;
    ~JsonParser();

    // The document of `text` when it is valid JSON within the limits of
    // content files (nesting at most 256 deep) and no object repeats a key;
    // nothing otherwise, without saying why (json_text.hpp explains).
    std::optional<JsonDocument> parse(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scenefile
