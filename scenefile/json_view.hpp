#pragma once
// Authored JSON as the loader reads it: a parsed document and small views of
// its values. The scene, prefab, material and build readers and a script's
// `set` all read values through `JsonView`, so one reader serves both.
//
// A view is a place in its document's tape and a kind; copy it freely. It
// stays valid while its document lives. A view may be absent (what `find`
// returns for a key that is not there), which is not the same as a JSON null.
//
// Members come in the file's order, or in key order (bytes compared as
// unsigned) where reads and reports must not depend on how a file orders
// its keys.
//
// Every read is inline: the loader reads thousands of values per scene, and
// a call into the parser's library for each would cost more than the read.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace scenefile {

class JsonDocument;

// Key equality, with the cheap differences (length, first byte) tried before
// a byte comparison: most keys an object is searched for differ in those.
inline bool same_key(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

// The parsed form of a document, one 64-bit word per value: a tag byte and a
// payload. Containers hold the index just past their end and their count;
// strings an offset into the string buffer, where a 32-bit length precedes
// the bytes; 64-bit numbers take the word after theirs.
struct JsonTape {
    const std::uint64_t* words = nullptr;
    const std::uint8_t* strings = nullptr;

    static constexpr std::uint64_t kPayload = 0x00FFFFFFFFFFFFFF;
    static constexpr std::uint32_t kCountSaturated = 0xFFFFFF;

    char tag(std::uint32_t at) const { return static_cast<char>(words[at] >> 56); }
    std::uint64_t payload(std::uint32_t at) const { return words[at] & kPayload; }
    // The index just past a container's closing word.
    std::uint32_t end_of(std::uint32_t at) const { return static_cast<std::uint32_t>(words[at]); }
    // The index of the value after the one at `at`.
    std::uint32_t after(std::uint32_t at) const {
        switch (tag(at)) {
            case '[':
            case '{':
                return end_of(at);
            case 'l':
            case 'u':
            case 'd':
                return at + 2;
            default:
                return at + 1;
        }
    }
    std::string_view string(std::uint32_t at) const {
        const std::uint8_t* s = strings + payload(at);
        std::uint32_t length;
        std::memcpy(&length, s, sizeof length);
        return {reinterpret_cast<const char*>(s + sizeof length), length};
    }
    template <class T>
    T next_word(std::uint32_t at) const {
        T v;
        std::memcpy(&v, &words[at + 1], sizeof v);
        return v;
    }
};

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
    // The value at word `at` of `tape`.
    JsonView(JsonTape tape, std::uint32_t at)
        : tape_(tape), at_(at), kind_(kind_of(tape.tag(at))) {}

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
    bool boolean() const { return tape_.tag(at_) == 't'; }
    std::int64_t int64() const { return tape_.next_word<std::int64_t>(at_); }
    std::uint64_t uint64() const { return tape_.next_word<std::uint64_t>(at_); }
    double number() const;  // any number
    std::string_view string() const { return tape_.string(at_); }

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
    // The kind of each tag byte (scalars and openings; the parser writes no other).
    static constexpr std::array<Kind, 256> kKindOfTag = [] {
        std::array<Kind, 256> kinds{};
        kinds.fill(Kind::Null);
        for (const auto& [tag, kind] : {std::pair{'t', Kind::Boolean},
                                        {'f', Kind::Boolean},
                                        {'l', Kind::Integer},
                                        {'u', Kind::Unsigned},
                                        {'d', Kind::Float},
                                        {'"', Kind::String},
                                        {'[', Kind::Array},
                                        {'{', Kind::Object}})
            kinds[static_cast<unsigned char>(tag)] = kind;
        return kinds;
    }();
    static Kind kind_of(char tag) { return kKindOfTag[static_cast<unsigned char>(tag)]; }
    // Walks a container from its first element or member to its end.
    std::uint32_t first() const { return at_ + 1; }
    std::uint32_t last() const { return tape_.end_of(at_) - 1; }

    JsonTape tape_;
    std::uint32_t at_ = 0;
    Kind kind_ = Kind::Absent;
};

struct JsonView::Member {
    std::string_view key;
    JsonView value;
};

template <class Item>
class JsonView::Range {
public:
    class iterator {
    public:
        Item operator*() const {
            if constexpr (std::is_same_v<Item, Member>) {
                return {tape_.string(at_), JsonView(tape_, at_ + 1)};
            } else {
                return JsonView(tape_, at_);
            }
        }
        iterator& operator++() {
            // A member is its key's word, then its value.
            at_ = tape_.after(std::is_same_v<Item, Member> ? at_ + 1 : at_);
            return *this;
        }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

        iterator(JsonTape tape, std::uint32_t at) : tape_(tape), at_(at) {}

    private:
        JsonTape tape_;
        std::uint32_t at_ = 0;
    };
    iterator begin() const { return begin_; }
    iterator end() const { return end_; }

private:
    friend class JsonView;
    Range() = default;
    Range(JsonTape tape, std::uint32_t first, std::uint32_t end)
        : begin_(tape, first), end_(tape, end) {}
    iterator begin_{{}, 0}, end_{{}, 0};
};

inline double JsonView::number() const {
    switch (kind_) {
        case Kind::Integer:
            return static_cast<double>(int64());
        case Kind::Unsigned:
            return static_cast<double>(uint64());
        default:
            return tape_.next_word<double>(at_);
    }
}

inline JsonView::Elements JsonView::elements() const {
    if (kind_ != Kind::Array) return {};
    return {tape_, first(), last()};
}

inline JsonView::Members JsonView::members() const {
    if (kind_ != Kind::Object) return {};
    return {tape_, first(), last()};
}

inline std::size_t JsonView::size() const {
    if (kind_ != Kind::Array && kind_ != Kind::Object) return 0;
    const auto count =
        static_cast<std::uint32_t>(tape_.payload(at_) >> 32) & JsonTape::kCountSaturated;
    if (count < JsonTape::kCountSaturated) return count;
    // The tape's count stops there: past it, count by walking.
    std::size_t n = 0;
    for (std::uint32_t i = first(), end = last(); i != end; ++n)
        i = tape_.after(kind_ == Kind::Object ? i + 1 : i);
    return n;
}

inline JsonView JsonView::find(std::string_view key) const {
    for (const Member m : members())
        if (same_key(m.key, key)) return m.value;
    return {};
}

inline JsonView JsonView::at(std::size_t i) const {
    for (const JsonView e : elements())
        if (i-- == 0) return e;
    return {};
}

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

inline JsonView::SortedMembers JsonView::sorted_members() const {
    SortedMembers out;
    out.count_ = size();
    if (out.count_ > SortedMembers::kInline) out.heap_.resize(out.count_);
    Member* items = out.heap_.empty() ? out.inline_.data() : out.heap_.data();
    std::size_t n = 0;
    for (const Member m : members())
        items[n++] = m;
    const auto before = [](const Member& a, const Member& b) { return a.key < b.key; };
    if (n > SortedMembers::kInline) {
        std::sort(items, items + n, before);
        return out;
    }
    // Few members, often written in order already: an insertion sort.
    for (std::size_t i = 1; i < n; ++i) {
        const Member m = items[i];
        std::size_t k = i;
        for (; k > 0 && before(m, items[k - 1]); --k)
            items[k] = items[k - 1];
        items[k] = m;
    }
    return out;
}

// A parsed document: owns its values (not the text it was parsed from), in
// one block: the tape, then the strings it points into.
class JsonDocument {
public:
    JsonView root() const {
        // Word 0 opens the tape; the root value follows it.
        return JsonView(tape_, 1);
    }

private:
    friend class JsonParser;
    JsonDocument(std::unique_ptr<std::uint64_t[]> block, JsonTape tape)
        : block_(std::move(block)), tape_(tape) {}
    std::unique_ptr<std::uint64_t[]> block_;
    JsonTape tape_;
};

// Bytes a text's buffer holds past its end so that the parser reads it in
// place; content files are read with this much room.
inline constexpr std::size_t kParsePadding = 64;

// A text to parse, and whether its buffer has the room past its end to be
// parsed in place (otherwise the parser reads a copy).
class JsonSource {
public:
    JsonSource(const std::string& text)  // NOLINT: any text is a source
        : text_(text), in_place_(text.capacity() - text.size() >= kParsePadding) {}
    JsonSource(std::string_view text) : text_(text) {}  // NOLINT
    JsonSource(const char* text) : text_(text) {}       // NOLINT

    std::string_view text() const { return text_; }
    bool in_place() const { return in_place_; }

private:
    std::string_view text_;
    bool in_place_ = false;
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
    std::optional<JsonDocument> parse(JsonSource source);

private:
    // The parser sizes a document for the worst case of its text (a value
    // per byte); a document kept takes only what its values use.
    static JsonDocument compact_copy(const JsonTape& from, std::size_t words,
                                     std::size_t strings_used);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scenefile
