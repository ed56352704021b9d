#include "scenefile/json_view.hpp"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "scenefile/json_text.hpp"

namespace scenefile {

namespace dom = simdjson::dom;

// The parser's handles live inside the views' own bytes, so that no header
// shows the parser's types.
struct JsonViewAccess {
    template <class Handle, std::size_t N>
    static Handle get(const unsigned char (&bytes)[N]) {
        static_assert(sizeof(Handle) <= N && alignof(Handle) <= 8);
        static_assert(std::is_trivially_copyable_v<Handle>);
        Handle h;
        std::memcpy(static_cast<void*>(&h), bytes, sizeof h);
        return h;
    }
    template <class Handle, std::size_t N>
    static void put(unsigned char (&bytes)[N], const Handle& h) {
        static_assert(sizeof(Handle) <= N && alignof(Handle) <= 8);
        static_assert(std::is_trivially_copyable_v<Handle>);
        std::memcpy(bytes, static_cast<const void*>(&h), sizeof h);
    }

    static dom::element element(const JsonView& v) { return get<dom::element>(v.handle_); }

    static JsonView view(dom::element e) {
        JsonView v;
        put(v.handle_, e);
        v.kind_ = kind_of(e);
        return v;
    }

    static JsonView::Kind kind_of(dom::element e) {
        using K = JsonView::Kind;
        using T = dom::element_type;
        static constexpr std::pair<T, K> kKinds[] = {
            {T::ARRAY, K::Array},     {T::OBJECT, K::Object}, {T::INT64, K::Integer},
            {T::UINT64, K::Unsigned}, {T::DOUBLE, K::Float},  {T::STRING, K::String},
            {T::BOOL, K::Boolean}};
        const T type = e.type();
        for (const auto& [t, k] : kKinds)
            if (t == type) return k;
        return K::Null;
    }

    template <class Iterator, class Cursor>
    static Iterator iterator(const Cursor& c) {
        return get<Iterator>(c.handle_);
    }
    template <class Cursor, class Iterator>
    static Cursor cursor(const Iterator& it) {
        Cursor c;
        put(c.handle_, it);
        return c;
    }
    template <class Iterator, class Cursor>
    static Cursor& advance(Cursor& c) {
        auto it = iterator<Iterator>(c);
        put(c.handle_, ++it);
        return c;
    }
    // The elements or members of `e`, an array or an object.
    template <class Range, class Container>
    static Range range(dom::element e) {
        const Container container(e);
        Range out;
        out.begin_ = cursor<typename Range::iterator>(container.begin());
        out.end_ = cursor<typename Range::iterator>(container.end());
        return out;
    }
};

using Access = JsonViewAccess;

bool JsonCursor::operator!=(const JsonCursor& other) const {
    return std::memcmp(handle_, other.handle_, sizeof handle_) != 0;
}

bool JsonView::boolean() const {
    return Access::element(*this).get_bool().value_unsafe();
}

std::int64_t JsonView::int64() const {
    return Access::element(*this).get_int64().value_unsafe();
}

std::uint64_t JsonView::uint64() const {
    return Access::element(*this).get_uint64().value_unsafe();
}

double JsonView::number() const {
    const dom::element e = Access::element(*this);
    switch (kind_) {
        case Kind::Integer:
            return static_cast<double>(e.get_int64().value_unsafe());
        case Kind::Unsigned:
            return static_cast<double>(e.get_uint64().value_unsafe());
        default:
            return e.get_double().value_unsafe();
    }
}

std::string_view JsonView::string() const {
    return Access::element(*this).get_string().value_unsafe();
}

std::size_t JsonView::size() const {
    if (kind_ == Kind::Array) return dom::array(Access::element(*this)).size();
    if (kind_ == Kind::Object) return dom::object(Access::element(*this)).size();
    return 0;
}

JsonView JsonView::find(std::string_view key) const {
    if (kind_ != Kind::Object) return {};
    dom::element found;
    if (dom::object(Access::element(*this)).at_key(key).get(found) != simdjson::SUCCESS) return {};
    return Access::view(found);
}

JsonView JsonView::at(std::size_t i) const {
    if (kind_ != Kind::Array) return {};
    dom::element found;
    if (dom::array(Access::element(*this)).at(i).get(found) != simdjson::SUCCESS) return {};
    return Access::view(found);
}

JsonView::Elements JsonView::elements() const {
    if (kind_ != Kind::Array) return {};
    return Access::range<Elements, dom::array>(Access::element(*this));
}

template <>
JsonView JsonView::Elements::iterator::operator*() const {
    return Access::view(*Access::iterator<dom::array::iterator>(*this));
}

template <>
JsonView::Elements::iterator& JsonView::Elements::iterator::operator++() {
    return Access::advance<dom::array::iterator>(*this);
}

JsonView::Members JsonView::members() const {
    if (kind_ != Kind::Object) return {};
    return Access::range<Members, dom::object>(Access::element(*this));
}

template <>
JsonView::Member JsonView::Members::iterator::operator*() const {
    const auto it = Access::iterator<dom::object::iterator>(*this);
    return {it.key(), Access::view(it.value())};
}

template <>
JsonView::Members::iterator& JsonView::Members::iterator::operator++() {
    return Access::advance<dom::object::iterator>(*this);
}

JsonView::SortedMembers JsonView::sorted_members() const {
    SortedMembers out;
    out.count_ = size();
    if (out.count_ > SortedMembers::kInline) out.heap_.resize(out.count_);
    Member* items = out.heap_.empty() ? out.inline_.data() : out.heap_.data();
    std::size_t i = 0;
    for (const Member m : members())
        items[i++] = m;
    std::sort(items, items + out.count_,
              [](const Member& a, const Member& b) { return a.key < b.key; });
    return out;
}

// ---- documents ----------------------------------------------------------------

struct JsonDocument::Impl {
    dom::document doc;
};

JsonDocument::JsonDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonView JsonDocument::root() const {
    return Access::view(impl_->doc.root());
}

namespace {

// What the parser does not check itself: nesting within the content limit,
// and no key twice in one object (which a map would silently collapse). On
// the way it finds how much of the string buffer the document uses.
class Wellformed {
public:
    bool check(const dom::document& doc) {
        strings_ = doc.string_buf.get();
        strings_end_ = 0;
        return check(doc.root(), 1);
    }
    // Bytes of the string buffer the document's strings and keys take.
    std::size_t strings_used() const { return strings_end_; }

private:
    bool check(dom::element e, int depth) {
        switch (e.type()) {
            case dom::element_type::STRING:
                note(e.get_string().value_unsafe());
                return true;
            case dom::element_type::ARRAY:
                if (depth > kMaxNesting) return false;
                for (const dom::element child : dom::array(e))
                    if (!check(child, depth + 1)) return false;
                return true;
            case dom::element_type::OBJECT: {
                if (depth > kMaxNesting) return false;
                const dom::object o(e);
                if (!unique_keys(o)) return false;
                for (const dom::key_value_pair member : o)
                    if (!check(member.value, depth + 1)) return false;
                return true;
            }
            default:
                return true;
        }
    }

    // A string's bytes and the terminating zero after them.
    void note(std::string_view s) {
        const auto end =
            static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(s.data()) - strings_) +
            s.size() + 1;
        strings_end_ = std::max(strings_end_, end);
    }

    bool unique_keys(const dom::object& o) {
        constexpr std::size_t kCompareAll = 8;  // below this, pairs are cheaper than a sort
        keys_.clear();
        for (const dom::key_value_pair member : o) {
            keys_.push_back(member.key);
            note(member.key);
        }
        if (keys_.size() <= kCompareAll) {
            for (std::size_t i = 1; i < keys_.size(); ++i)
                for (std::size_t k = 0; k < i; ++k)
                    if (same_key(keys_[i], keys_[k])) return false;
            return true;
        }
        std::sort(keys_.begin(), keys_.end());
        return std::adjacent_find(keys_.begin(), keys_.end()) == keys_.end();
    }

    std::vector<std::string_view> keys_;
    const std::uint8_t* strings_ = nullptr;
    std::size_t strings_end_ = 0;
};

// The parser sizes a document for the worst case of its text (a value per
// byte); a document kept takes only what its values use. The first word of
// the tape says where the tape ends.
dom::document compact_copy(const dom::document& from, std::size_t strings_used) {
    constexpr std::uint64_t kRootTag = std::uint64_t{'r'} << 56;
    constexpr std::uint64_t kPayload = 0x00FFFFFFFFFFFFFF;
    dom::document to;
    const std::uint64_t first = from.tape[0];
    if ((first & ~kPayload) != kRootTag) return to;  // not the layout this knows
    const std::size_t words = static_cast<std::size_t>(first & kPayload) + 1;
    to.tape = std::make_unique_for_overwrite<std::uint64_t[]>(words);
    std::memcpy(to.tape.get(), from.tape.get(), words * sizeof(std::uint64_t));
    to.string_buf =
        std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(strings_used, 1));
    std::memcpy(to.string_buf.get(), from.string_buf.get(), strings_used);
    return to;
}

}  // namespace

struct JsonParser::Impl {
    dom::parser parser;
    Wellformed wellformed;
};

JsonParser::JsonParser() : impl_(std::make_unique<Impl>()) {
    // The parser's own depth bound, one past the content limit (its count
    // runs one level ahead for objects), keeps its working memory small;
    // the walk then checks the limit itself.
    constexpr std::size_t kFirstCapacity = 4096;
    // Should it fail, so does each parse, and the explaining parser reads the text.
    [[maybe_unused]] const simdjson::error_code error =
        impl_->parser.allocate(kFirstCapacity, kMaxNesting + 1);
}
JsonParser::JsonParser(JsonParser&&) noexcept = default;
JsonParser& JsonParser::operator=(JsonParser&&) noexcept = default;
JsonParser::~JsonParser() = default;

std::optional<JsonDocument> JsonParser::parse(std::string_view text) {
    // Parsed into the parser's own document, reused from file to file.
    dom::element root;
    if (impl_->parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    const dom::document& parsed = impl_->parser.doc;
    if (!impl_->wellformed.check(parsed)) return std::nullopt;
    auto doc = std::make_unique<JsonDocument::Impl>();
    doc->doc = compact_copy(parsed, impl_->wellformed.strings_used());
    if (!doc->doc.tape) std::swap(doc->doc, impl_->parser.doc);
    return JsonDocument(std::move(doc));
}

}  // namespace scenefile
