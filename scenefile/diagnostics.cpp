#include "scenefile/diagnostics.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>

#include "scenefile/json_text.hpp"

namespace scenefile {

std::string Diagnostic::format() const {
    std::string line = file;
    line += ": ";
    line += pointer.empty() ? "/" : pointer;
    line += ": ";
    line += message;
    return line;
}

void Diagnostics::add(std::string file, std::string pointer, std::string message) {
    Diagnostic d;
    d.file = std::move(file);
    d.pointer = std::move(pointer);
    d.message = std::move(message);
    add(std::move(d));
}

void Diagnostics::add(Diagnostic d) {
    if (d.severity == Severity::Error) ++errors_;
    if (items_.size() >= kMaxItems) {
        ++dropped_;
        return;
    }
    const auto shown = [](std::string& text) {
        text = printable(utf8_prefix(text, kMaxMessageBytes));
    };
    d.file = printable(d.file);
    shown(d.pointer);
    shown(d.message);
    shown(d.object);
    for (InstanceSite& site : d.chain) {
        site.file = printable(site.file);
        shown(site.pointer);
        shown(site.object);
    }
    items_.push_back(std::move(d));
}

void Diagnostics::append(const Diagnostics& other) {
    for (const Diagnostic& d : other.items_)
        add(d);
    dropped_ += other.dropped_;
    errors_ +=
        other.errors_ - static_cast<std::size_t>(std::count_if(
                            other.items_.begin(), other.items_.end(),
                            [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

void Diagnostics::set_message(std::size_t index, std::string message) {
    if (index < items_.size())
        items_[index].message = printable(utf8_prefix(message, kMaxMessageBytes));
}

void Diagnostics::fold_instance_repeats(std::size_t first) {
    std::unordered_map<std::string, std::size_t> seen;  // key → index in kept
    std::vector<std::size_t> repeats(items_.size(), 0);
    std::vector<Diagnostic> kept(
        std::make_move_iterator(items_.begin()),
        std::make_move_iterator(items_.begin() +
                                static_cast<std::ptrdiff_t>(std::min(first, items_.size()))));
    for (std::size_t i = kept.size(); i < items_.size(); ++i) {
        Diagnostic& d = items_[i];
        if (!d.chain.empty()) {
            std::string key = d.file + '\0' + d.pointer + '\0' + d.message + '\0' +
                              (d.severity == Severity::Error ? "e" : "w");
            const auto [it, fresh] = seen.emplace(std::move(key), kept.size());
            if (!fresh) {
                ++repeats[it->second];
                if (d.severity == Severity::Error) --errors_;
                continue;
            }
        }
        kept.push_back(std::move(d));
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (repeats[i] == 0) continue;
        kept[i].message += " (and in " + std::to_string(repeats[i]) + " more " +
                           (repeats[i] == 1 ? "instance" : "instances") + " of this prefab)";
    }
    items_ = std::move(kept);
}

std::string Diagnostics::to_string() const {
    std::string out;
    for (const Diagnostic& d : items_) {
        out += d.format();
        out += '\n';
    }
    if (dropped_ > 0) out += "(" + std::to_string(dropped_) + " more problems not shown)\n";
    return out;
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_escape(std::string& out, std::uint32_t c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            out += "\\u00";
            out += kHex[(c >> 4) & 15];
            out += kHex[c & 15];
    }
}

// The length of the well-formed UTF-8 sequence at `i` (0 if there is none)
// and its code point.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const std::size_t bad = find_invalid_utf8(s.substr(i, 4));
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    if (bad != std::string_view::npos && bad < len) return 0;
    cp = len == 1 ? c : c & (0x7fu >> len);
    for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3fu);
    return len;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = utf8_sequence(text, i, cp);
        if (len == 0) {
            const auto c = static_cast<unsigned char>(text[i++]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)) {
            append_escape(out, cp);
            i += len;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "…";
}

std::string child_pointer(std::string_view parent, std::string_view key) {
    std::string p(parent);
    p += '/';
    for (char c : key) {
        if (c == '~') {
            p += "~0";
        } else if (c == '/') {
            p += "~1";
        } else {
            p += c;
        }
    }
    return p;
}

std::string child_pointer(std::string_view parent, std::size_t index) {
    std::string p(parent);
    p += '/';
    p += std::to_string(index);
    return p;
}

}  // namespace scenefile
