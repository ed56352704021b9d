#include "scenefile/diagnostics.hpp"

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
    if (items_.size() >= kMaxItems) {
        ++dropped_;
        return;
    }
    if (message.size() > kMaxMessageBytes) message = utf8_prefix(message, kMaxMessageBytes);
    if (pointer.size() > kMaxMessageBytes) pointer = utf8_prefix(pointer, kMaxMessageBytes);
    items_.push_back({std::move(file), std::move(pointer), std::move(message)});
}

void Diagnostics::append(const Diagnostics& other) {
    for (const Diagnostic& d : other.items_)
        add(d.file, d.pointer, d.message);
    dropped_ += other.dropped_;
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
