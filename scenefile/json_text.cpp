#include "scenefile/json_text.hpp"

#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace scenefile {

namespace {

// The offset at which nesting first exceeds the limit, or npos. Brackets
// inside strings do not count.
// One pass over the structure outside strings: where nesting first goes too
// deep, and an upper bound of the values held (each container and each comma
// adds at most one).
struct Structure {
    std::size_t too_deep_at = std::string_view::npos;
    std::size_t values = 1;
};

Structure scan_structure(std::string_view text) {
    Structure out;
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            ++out.values;
            if (++depth > kMaxNesting && out.too_deep_at == std::string_view::npos)
                out.too_deep_at = i;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',') {
            ++out.values;
        }
    }
    return out;
}

// nlohmann's message without its "[json.exception...] " and "parse error at
// ...: " prefixes (we say where ourselves), with control bytes made visible.
std::string parse_message(const char* what) {
    std::string_view m(what);
    if (m.starts_with("[json.exception.")) {
        if (const std::size_t close = m.find("] "); close != std::string_view::npos)
            m.remove_prefix(close + 2);
    }
    if (m.starts_with("parse error")) {
        if (const std::size_t colon = m.find(": "); colon != std::string_view::npos)
            m.remove_prefix(colon + 2);
    }
    std::string out;
    for (const char ch : m) {
        const auto c = static_cast<unsigned char>(ch);  // a byte, 0..255
        if (c < 0x20 || c == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Walks parsed text keeping the JSON pointer of each open container, so a
// repeated key (which the DOM would silently collapse, last wins) can be
// reported where it is.
class DuplicateKeyFinder : public nlohmann::json_sax<Json> {
public:
    DuplicateKeyFinder(const std::string& file, Diagnostics& diags) : file_(file), diags_(diags) {}

    bool found_any() const { return found_; }

    bool null() override { return element(); }
    bool boolean(bool) override { return element(); }
    bool number_integer(number_integer_t) override { return element(); }
    bool number_unsigned(number_unsigned_t) override { return element(); }
    bool number_float(number_float_t, const string_t&) override { return element(); }
    bool string(string_t&) override { return element(); }
    bool binary(binary_t&) override { return element(); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        Frame& f = frames_.back();
        f.key = k;
        if (!f.keys.insert(k).second) {
            found_ = true;
            diags_.add(
                file_, child_pointer(f.pointer, k),
                "expected each key once in an object, found \"" + utf8_prefix(k, 40) + "\" twice");
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Frame {
        std::string pointer;
        bool array = false;
        std::size_t next = 0;  // index of the next element, in an array
        std::string key;       // the latest key, in an object
        std::unordered_set<std::string> keys;
    };

    // The pointer of the value about to start; pointers are built only for
    // containers, so plain elements cost no allocation.
    std::string next_pointer() {
        if (frames_.empty()) return {};
        Frame& f = frames_.back();
        return f.array ? child_pointer(f.pointer, f.next++) : child_pointer(f.pointer, f.key);
    }
    bool element() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
        return true;
    }
    bool open(bool array) {
        std::string pointer = next_pointer();
        frames_.push_back({std::move(pointer), array, 0, {}, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    const std::string& file_;
    Diagnostics& diags_;
    std::vector<Frame> frames_;
    bool found_ = false;
};

}  // namespace

std::size_t find_invalid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return i;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::string line_and_column(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::size_t json_value_bound(std::string_view text) {
    return scan_structure(text).values;
}

std::string json_limits_refusal(std::string_view text) {
    if (text.size() > kMaxFileBytes) {
        return "expected a file of at most 64 MiB, found " + std::to_string(text.size()) + " bytes";
    }
    if (const std::size_t bad = find_invalid_utf8(text); bad != std::string_view::npos) {
        return "expected UTF-8 text, found an invalid byte sequence at " +
               line_and_column(text, bad);
    }
    if (const std::size_t deep = scan_structure(text).too_deep_at; deep != std::string_view::npos) {
        return "expected nesting at most " + std::to_string(kMaxNesting) +
               " deep, found deeper at " + line_and_column(text, deep);
    }
    return {};
}

// Builds the document like the plain parser and counts keys on the way: an
// object that ends up with fewer members than keys seen had a repeat. That
// costs no second pass; only when a repeat exists does one run, to say where.
class KeyCountingDomParser {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
    explicit KeyCountingDomParser(Json& root) : root_(root), dom_(root) {}

    bool repeated_keys() const { return repeated_; }

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_array(std::size_t n) {
        const bool ok = dom_.start_array(n);
        open_.push_back({&just_opened(), 0});
        return ok;
    }
    bool end_array() {
        open_.pop_back();
        return dom_.end_array();
    }
    bool start_object(std::size_t n) {
        const bool ok = dom_.start_object(n);
        open_.push_back({&just_opened(), 0});
        return ok;
    }
    bool key(Json::string_t& k) {
        ++open_.back().keys;
        last_key_ = k;
        return dom_.key(k);
    }
    bool end_object() {
        repeated_ = repeated_ || open_.back().value->size() != open_.back().keys;
        open_.pop_back();
        return dom_.end_object();
    }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return dom_.parse_error(at, token, e);
    }

private:
    struct Open {
        Json* value;
        std::size_t keys;
    };
    // Where the container just started lives: the root, the newest element
    // of the enclosing array, or the member under the latest key. While it
    // is open its parent does not grow, so the pointer stays valid.
    Json& just_opened() {
        if (open_.empty()) return root_;
        Json& parent = *open_.back().value;
        return parent.is_array() ? parent.back() : parent[last_key_];
    }

    Json& root_;
    Dom dom_;
    std::vector<Open> open_;
    Json::string_t last_key_;
    bool repeated_ = false;
};

bool report_duplicate_keys(std::string_view text, const std::string& file, Diagnostics& diags) {
    DuplicateKeyFinder finder(file, diags);
    Json::sax_parse(text, &finder);
    return !finder.found_any();
}

std::optional<Json> parse_json_text(std::string_view text, const std::string& file,
                                    Diagnostics& diags) {
    if (std::string refusal = json_limits_refusal(text); !refusal.empty()) {
        diags.add(file, "", std::move(refusal));
        return std::nullopt;
    }
    try {
        Json doc;
        KeyCountingDomParser builder(doc);
        Json::sax_parse(text, &builder);
        const bool repeated = builder.repeated_keys();
        if (repeated && !report_duplicate_keys(text, file, diags)) return std::nullopt;
        return doc;
    } catch (const Json::parse_error& e) {
        // e.byte is one past the offending byte.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        Diagnostic d;
        d.file = file;
        d.message = "expected valid JSON, found an error at " + line_and_column(text, at) + ": " +
                    parse_message(e.what());
        d.offset = at;
        diags.add(std::move(d));
    } catch (const std::exception& e) {
        diags.add(file, "", std::string("expected valid JSON, found ") + parse_message(e.what()));
    }
    return std::nullopt;
}

std::optional<JsonDocument> parse_json_document(JsonSource source, const std::string& file,
                                                Diagnostics& diags) {
    JsonParser parser;
    return parse_json_document(source, file, diags, parser);
}

std::optional<JsonDocument> parse_json_document(JsonSource source, const std::string& file,
                                                Diagnostics& diags, JsonParser& parser) {
    const std::string_view text = source.text();
    if (text.size() <= kMaxFileBytes) {
        if (std::optional<JsonDocument> doc = parser.parse(source)) return doc;
    }
    // The fast parser says only that it refused: the text goes through the
    // parser that explains, for the diagnostics. What that one accepts and
    // the fast one does not (a byte order mark, an integer beyond 64 bits)
    // still loads, with the values it read.
    std::optional<Json> explained = parse_json_text(text, file, diags);
    if (!explained) return std::nullopt;
    return json_document(*explained);
}

JsonDocument json_document(const Json& value) {
    // A dump is valid JSON within the limits whenever the value was parsed.
    std::optional<JsonDocument> doc =
        JsonParser().parse(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (!doc) throw std::invalid_argument("a JSON value nested deeper than content may be");
    return std::move(*doc);
}

FileText read_text_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return {std::nullopt, std::filesystem::exists(path, ec)
                                  ? "something that is not a regular file"
                                  : "no such file"};
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, "a file whose size cannot be read (" + ec.message() + ")"};
    if (size > kMaxFileBytes) {
        return {std::nullopt, "a file of " + std::to_string(size) + " bytes (at most 64 MiB)"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "a file that cannot be opened"};
    std::string text;
    text.reserve(static_cast<std::size_t>(size) + kParsePadding);
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that grew meanwhile is read only up to its first size; one that shrank reads short.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return {std::move(text), {}};
}

std::optional<JsonDocument> read_json_file(const std::filesystem::path& path,
                                           const std::string& file, Diagnostics& diags,
                                           JsonParser& parser) {
    FileText f = read_text_file(path);
    if (!f.text) {
        diags.add(file, "", "expected a readable JSON file, found " + f.refusal);
        return std::nullopt;
    }
    return parse_json_document(*f.text, file, diags, parser);
}

}  // namespace scenefile
