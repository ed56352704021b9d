#pragma once
// Problems found in authored content, each tied to a file and a JSON
// pointer, so that one pass can report all of them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/printable.hpp"

namespace scenefile {

enum class Severity { Error, Warning };

// Where a prefab was instantiated: the instance's file, its JSON pointer
// there and the object it became.
struct InstanceSite {
    std::string file;
    std::string pointer;
    std::string object;
};

struct Diagnostic {
    std::string file;     // relative to the content folder
    std::string pointer;  // JSON pointer into that file ("" for the whole file)
    std::string message;  // what was expected, what was found
    Severity severity = Severity::Error;
    std::string object;  // the scene object's path, "" when there is none
    // Prefab instances that led here, innermost first; empty outside prefabs.
    std::vector<InstanceSite> chain;
    // Byte offset into the file when known without a pointer (a parse error).
    std::size_t offset = kNoOffset;

    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

    // "file: /pointer: message"
    std::string format() const;
};

class Diagnostics {
public:
    // Control characters in any part are escaped: authored text must not be
    // able to forge lines or drive the terminal.
    void add(std::string file, std::string pointer, std::string message);
    void add(Diagnostic d);
    bool empty() const { return items_.empty(); }
    // Errors and warnings, including those dropped past kMaxItems.
    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return total() - errors_; }
    std::size_t size() const { return items_.size(); }
    // Including those dropped past kMaxItems.
    std::size_t total() const { return items_.size() + dropped_; }
    const std::vector<Diagnostic>& items() const { return items_; }
    void append(const Diagnostics& other);
    // Replaces the message of the diagnostic at `index` (when it was kept),
    // to fold into it what it caused.
    void set_message(std::size_t index, std::string message);
    // Merges the diagnostics from index `first` on that differ only in their
    // prefab instance chain (one mistake in a prefab, met once per
    // instance): the first stays and says how many more instances share it.
    void fold_instance_repeats(std::size_t first);

    // Every diagnostic, one formatted line each.
    std::string to_string() const;

    // Stops collecting after this many, so a hostile file cannot flood memory.
    static constexpr std::size_t kMaxItems = 10000;
    // Messages quote authored text; a huge name must not make a huge line.
    static constexpr std::size_t kMaxMessageBytes = 1000;

private:
    std::vector<Diagnostic> items_;
    std::size_t dropped_ = 0;
    std::size_t errors_ = 0;
};

// At most `max_bytes` of `text`, cut at a character boundary, with "…"
// when something was cut.
std::string utf8_prefix(std::string_view text, std::size_t max_bytes);

// `text` with control characters (C0, DEL, C1) written as \n, \t, \u001b, …
// and bytes that are not UTF-8 as \xff, so it prints as one inert line.
using host::printable;

// A JSON pointer one level below `parent`, with '~' and '/' escaped.
std::string child_pointer(std::string_view parent, std::string_view key);
std::string child_pointer(std::string_view parent, std::size_t index);

}  // namespace scenefile
