#include "scenefile/json_view.hpp"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "scenefile/json_text.hpp"

namespace scenefile {

namespace dom = simdjson::dom;

// ---- documents ----------------------------------------------------------------

struct JsonDocument::Impl {
    dom::document doc;
};

JsonDocument::JsonDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonView JsonDocument::root() const {
    // Word 0 opens the tape; the root value follows it.
    return JsonView(JsonTape{impl_->doc.tape.get(), impl_->doc.string_buf.get()}, 1);
}

namespace {

// What the parser does not check itself: nesting within the content limit,
// and no key twice in one object (which a map would silently collapse). One
// walk along the tape, which also finds how much of the string buffer the
// document uses: strings are stored in the order they are written, so the
// last one on the tape ends the buffer.
class Wellformed {
public:
    bool check(const JsonTape& tape, std::uint32_t end) {
        strings_used_ = 0;
        int depth = 0;
        for (std::uint32_t at = 1; at < end;) {
            switch (tape.tag(at)) {
                case '{':
                    if (!unique_keys(tape, at)) return false;
                    [[fallthrough]];
                case '[':
                    if (++depth > kMaxNesting) return false;
                    ++at;
                    break;
                case '}':
                case ']':
                    --depth;
                    ++at;
                    break;
                case '"':
                    strings_used_ = tape.payload(at) + sizeof(std::uint32_t) +
                                    tape.string(at).size() + 1;  // and its terminating zero
                    ++at;
                    break;
                default:
                    at = tape.after(at);
            }
        }
        return true;
    }
    // Bytes of the string buffer the document's strings and keys take.
    std::size_t strings_used() const { return strings_used_; }

private:
    bool unique_keys(const JsonTape& tape, std::uint32_t object) {
        constexpr std::size_t kCompareAll = 8;  // below this, pairs are cheaper than a sort
        keys_.clear();
        const std::uint32_t last = tape.end_of(object) - 1;
        for (std::uint32_t at = object + 1; at != last; at = tape.after(at + 1))
            keys_.push_back(tape.string(at));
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
    std::size_t strings_used_ = 0;
};

// The parser sizes a document for the worst case of its text (a value per
// byte); a document kept takes only what its values use.
dom::document compact_copy(const dom::document& from, std::size_t words, std::size_t strings_used) {
    dom::document to;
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

std::optional<JsonDocument> JsonParser::parse(JsonSource source) {
    static_assert(kParsePadding >= simdjson::SIMDJSON_PADDING);
    // Parsed into the parser's own document, reused from file to file.
    const std::string_view text = source.text();
    dom::element root;
    if (impl_->parser.parse(text.data(), text.size(), !source.in_place()).get(root) !=
        simdjson::SUCCESS)
        return std::nullopt;
    const dom::document& parsed = impl_->parser.doc;
    // The first word of the tape says where the tape ends: the closing
    // root word, which takes the same tag.
    constexpr std::uint64_t kRootTag = std::uint64_t{'r'} << 56;
    const JsonTape tape{parsed.tape.get(), parsed.string_buf.get()};
    if ((tape.words[0] & ~JsonTape::kPayload) != kRootTag) return std::nullopt;
    const auto end = static_cast<std::uint32_t>(tape.payload(0));
    if (!impl_->wellformed.check(tape, end)) return std::nullopt;
    auto doc = std::make_unique<JsonDocument::Impl>();
    doc->doc = compact_copy(parsed, std::size_t{end} + 1, impl_->wellformed.strings_used());
    return JsonDocument(std::move(doc));
}

}  // namespace scenefile
