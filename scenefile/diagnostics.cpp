/*
 * Collects problems, makes their text printable and bounded as they enter, and turns them into
 * lines. Every diagnostic goes through add(Diagnostic), which keeps the error count and the limit
 * on kept items; append and the three-string add rely on it. Folding comes after collecting, since
 * it rebuilds the list and shifts the indexes that set_message takes.
 */
#include "scenefile/diagnostics.hpp"

#include "scenefile/json_path.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_map>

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
    // Counted before the limit is tested, so a dropped error still shows in errors() and
    // warnings() stays right as total minus errors.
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
    // add() has already counted the other list's kept errors, so only its dropped ones are added.
    // If it had 3 errors and kept 2, add() counts 2 and this adds 3 - 2 = 1.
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
    // Indexed by position in `kept`, which never grows longer than items_.
    std::vector<std::size_t> repeats(items_.size(), 0);
    std::vector<Diagnostic> kept(
        std::make_move_iterator(items_.begin()),
        std::make_move_iterator(items_.begin() +
                                static_cast<std::ptrdiff_t>(std::min(first, items_.size()))));
    for (std::size_t i = kept.size(); i < items_.size(); ++i) {
        Diagnostic& d = items_[i];
        if (!d.chain.empty()) {
            // The NUL separators keep "a" + "bc" apart from "ab" + "c". The object is left out of
            // the key, as it differs between instances.
            std::string key = d.file + '\0' + d.pointer + '\0' + d.message + '\0' +
                              (d.severity == Severity::Error ? "e" : "w");
            const auto [it, fresh] = seen.emplace(std::move(key), kept.size());
            if (!fresh) {
                ++repeats[it->second];
                // A folded error leaves the count too, or warnings() would come out too small once
                // items_ shrinks.
                if (d.severity == Severity::Error) --errors_;
                continue;
            }
        }
        kept.push_back(std::move(d));
    }
    // The suffix waits until all repeats are counted. Three equal findings become one that ends in
    // "(and in 2 more instances of this prefab)".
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

std::string utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::size_t end = max_bytes;
    // text[end] is the first byte cut off. While it is a continuation byte the cut would split a
    // character, so it moves back: "aé" (61 c3 a9) at 2 bytes becomes "a…".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "…";
}

std::string child_pointer(std::string_view parent, std::string_view key) {
    const JsonPath written(parent);
    return JsonPath(written, key).str();
}

std::string child_pointer(std::string_view parent, std::size_t index) {
    const JsonPath written(parent);
    return JsonPath(written, index).str();
}

}  // namespace scenefile
