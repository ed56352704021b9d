#include "scenefile/json_text.hpp"

#include <fstream>
#include <system_error>

namespace scenefile {

namespace {

// The offset at which nesting first exceeds the limit, or npos. Brackets
// inside strings do not count.
std::size_t find_too_deep(std::string_view text) {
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
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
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
    for (unsigned char c : m) {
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

std::optional<Json> parse_json_text(std::string_view text, const std::string& file,
                                    Diagnostics& diags) {
    if (text.size() > kMaxFileBytes) {
        diags.add(
            file, "",
            "expected a file of at most 64 MiB, found " + std::to_string(text.size()) + " bytes");
        return std::nullopt;
    }
    if (const std::size_t bad = find_invalid_utf8(text); bad != std::string_view::npos) {
        diags.add(
            file, "",
            "expected UTF-8 text, found an invalid byte sequence at " + line_and_column(text, bad));
        return std::nullopt;
    }
    if (const std::size_t deep = find_too_deep(text); deep != std::string_view::npos) {
        diags.add(file, "",
                  "expected nesting at most " + std::to_string(kMaxNesting) +
                      " deep, found deeper at " + line_and_column(text, deep));
        return std::nullopt;
    }
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // e.byte is one past the offending byte.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        diags.add(file, "",
                  "expected valid JSON, found an error at " + line_and_column(text, at) + ": " +
                      parse_message(e.what()));
    } catch (const std::exception& e) {
        diags.add(file, "", std::string("expected valid JSON, found ") + parse_message(e.what()));
    }
    return std::nullopt;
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
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that grew meanwhile is read only up to its first size; one that shrank reads short.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return {std::move(text), {}};
}

std::optional<Json> read_json_file(const std::filesystem::path& path, const std::string& file,
                                   Diagnostics& diags) {
    FileText f = read_text_file(path);
    if (!f.text) {
        diags.add(file, "", "expected a readable JSON file, found " + f.refusal);
        return std::nullopt;
    }
    return parse_json_text(*f.text, file, diags);
}

}  // namespace scenefile
