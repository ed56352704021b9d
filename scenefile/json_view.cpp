#include "scenefile/json_view.hpp"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "scenefile/json_text.hpp"

namespace scenefile {

namespace dom = simdjson::dom;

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
        std::uint32_t last_string = 0;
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
                    last_string = at++;
                    break;
                default:
                    at = tape.after(at);
            }
        }
        if (last_string > 0)  // its bytes and the terminating zero after them
            strings_used_ = tape.payload(last_string) + sizeof(std::uint32_t) +
                            tape.string(last_string).size() + 1;
        return true;
    }
    // Bytes of the string buffer the document's strings and keys take.
    std::size_t strings_used() const { return strings_used_; }

private:
    bool unique_keys(const JsonTape& tape, std::uint32_t object) {
        // Up to this many, each key is compared with those before it, held
        // on the stack; past it, they are sorted.
        constexpr std::size_t kCompareAll = 8;
        std::array<std::string_view, kCompareAll> few;
        std::size_t n = 0;
        const std::uint32_t last = tape.end_of(object) - 1;
        std::uint32_t at = object + 1;
        for (; at != last && n < kCompareAll; at = tape.after(at + 1)) {
            const std::string_view key = tape.string(at);
            for (std::size_t k = 0; k < n; ++k)
                if (same_key(key, few[k])) return false;
            few[n++] = key;
        }
        if (at == last) return true;
        keys_.assign(few.begin(), few.end());
        for (; at != last; at = tape.after(at + 1))
            keys_.push_back(tape.string(at));
        std::sort(keys_.begin(), keys_.end());
        return std::adjacent_find(keys_.begin(), keys_.end()) == keys_.end();
    }

    std::vector<std::string_view> keys_;
    std::size_t strings_used_ = 0;
};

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

JsonDocument JsonParser::compact_copy(const JsonTape& from, std::size_t words,
                                      std::size_t strings_used) {
    const std::size_t string_words =
        (strings_used + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    auto block = std::make_unique_for_overwrite<std::uint64_t[]>(words + string_words);
    std::memcpy(block.get(), from.words, words * sizeof(std::uint64_t));
    auto* strings = reinterpret_cast<std::uint8_t*>(block.get() + words);
    std::memcpy(strings, from.strings, strings_used);
    const JsonTape tape{block.get(), strings};
    return JsonDocument(std::move(block), tape);
}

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
    return compact_copy(tape, std::size_t{end} + 1, impl_->wellformed.strings_used());
}

}  // namespace scenefile
