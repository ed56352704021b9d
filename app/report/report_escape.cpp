/*
 * Rewrites text byte by byte into forms that stay plain text inside the report page. For HTML,
 * markup characters become entities and control bytes become visible symbols, appended to the
 * caller's string. For JSON, the value is first dumped as ASCII and then three markup characters
 * are swapped for escapes.
 */
#include "app/report/report_escape.hpp"

namespace app {

void append_html_text(std::string& out, std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
                out += ' ';
                break;
            case '\n':
                out += '\n';
                break;
            default:
                // Bytes from 0x80 up take the else branch unchanged, so multi-byte UTF-8 text
                // passes through whole.
                if (c < 0x20 || c == 0x7f) {
                    // U+2400 + c, and U+2421 for DEL, as UTF-8.
                    const unsigned picture = c == 0x7f ? 0x2421 : 0x2400 + c;
                    // Three-byte UTF-8 form: ESC (0x1b) gives 0x241b, written as e2 90 9b.
                    out += static_cast<char>(0xe0 | (picture >> 12));
                    out += static_cast<char>(0x80 | ((picture >> 6) & 0x3f));
                    out += static_cast<char>(0x80 | (picture & 0x3f));
                } else {
                    out += ch;
                }
        }
    }
}

std::string html_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_html_text(out, text);
    return out;
}

std::string json_for_script(const scenefile::Json& value) {
    const std::string json = value.dump(-1, ' ', true, scenefile::Json::error_handler_t::replace);
    std::string out;
    out.reserve(json.size());
    for (const char c : json) {
        // These appear only inside strings in JSON, where \u escapes are valid.
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else
            out += c;
    }
    return out;
}

}  // namespace app
