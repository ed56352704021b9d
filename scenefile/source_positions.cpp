/*
 * Turns pairs of file and JSON pointer into line and column numbers and prints a report of
 * diagnostics with them. format_report builds one Locator, which collects the wanted pointers per
 * file, has PointerWalker find their byte offsets, then converts the offsets to positions in a
 * sorted sweep. Only after that can where() answer, since it just looks up what the constructor
 * stored. A place whose position cannot be found is reported by file name alone.
 */
#include "scenefile/source_positions.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "scenefile/json_text.hpp"

namespace scenefile {

namespace {

// Walks valid JSON keeping the pointer of the value at hand, and records
// where each wanted pointer starts. The text was parsed before, so every
// token is well formed.
class PointerWalker {
public:
    PointerWalker(std::string_view text, const std::unordered_set<std::string>& wanted)
        : text_(text), wanted_(wanted) {}

    // Moves the results out, so a walker is good for a single run.
    std::unordered_map<std::string, std::size_t> run() {
        skip_space();
        record(pos_);
        value();
        return std::move(found_);
    }

private:
    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    // A repeated key is recorded where it repeats: the value the loader kept.
    void record(std::size_t at) {
        if (wanted_.contains(pointer_)) found_[pointer_] = at;
    }

    // Skips a string token and returns its raw contents (without quotes).
    std::string_view string_token() {
        const std::size_t start = ++pos_;
        // A backslash takes the character after it along, so an escaped quote does not end the
        // token.
        while (pos_ < text_.size() && text_[pos_] != '"')
            pos_ += text_[pos_] == '\\' ? 2u : 1u;
        const std::string_view raw = text_.substr(start, pos_ - start);
        ++pos_;
        return raw;
    }

    // Leaves pos_ just past the value. It recurses through object() and array(), so stack use
    // grows with the nesting depth of the text.
    void value() {
        if (pos_ >= text_.size()) return;
        switch (text_[pos_]) {
            case '{':
                object();
                return;
            case '[':
                array();
                return;
            case '"':
                string_token();
                return;
            default:
                while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' &&
                       text_[pos_] != ']' && text_[pos_] != ' ' && text_[pos_] != '\n' &&
                       text_[pos_] != '\r' && text_[pos_] != '\t')
                    ++pos_;
        }
    }

    void object() {
        ++pos_;
        skip_space();
        while (pos_ < text_.size() && text_[pos_] != '}') {
            const std::size_t key_at = pos_;
            const std::string_view raw = string_token();
            // Cutting back to this length after the value relies on child_pointer only appending
            // to the pointer it is given.
            const std::size_t outer = pointer_.size();
            pointer_ = child_pointer(pointer_, decoded(raw));
            // A member is located at its key's opening quote, not at its value; array elements
            // have no key and are located at the value itself.
            record(key_at);
            skip_space();
            ++pos_;  // ':'
            skip_space();
            value();
            pointer_.resize(outer);
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
            skip_space();
        }
        ++pos_;
    }

    void array() {
        ++pos_;
        skip_space();
        for (std::size_t i = 0; pos_ < text_.size() && text_[pos_] != ']'; ++i) {
            const std::size_t outer = pointer_.size();
            pointer_ = child_pointer(pointer_, i);
            record(pos_);
            value();
            pointer_.resize(outer);
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
            skip_space();
        }
        ++pos_;
    }

    static std::string decoded(std::string_view raw) {
        if (raw.find('\\') == std::string_view::npos) return std::string(raw);
        return Json::parse("\"" + std::string(raw) + "\"").get<std::string>();
    }

    std::string_view text_;
    const std::unordered_set<std::string>& wanted_;
    std::size_t pos_ = 0;
    std::string pointer_;
    std::unordered_map<std::string, std::size_t> found_;
};

// Finds the positions of all pointers the report needs, one walk per file.
class Locator {
public:
    Locator(const Diagnostics& diags, const SourceTexts& texts) : texts_(texts) {
        std::map<std::string, std::unordered_set<std::string>, std::less<>> wanted;
        for (const Diagnostic& d : diags.items()) {
            // A diagnostic that carries its own offset needs no pointer lookup; chain sites are
            // found by pointer alone.
            if (d.offset == Diagnostic::kNoOffset) wanted[d.file].insert(d.pointer);
            for (const InstanceSite& s : d.chain)
                wanted[s.file].insert(s.pointer);
        }
        for (const auto& [file, pointers] : wanted) {
            const auto text = texts.find(file);
            // Only parsed text is walked: a file that failed to parse has no pointers.
            if (text == texts.end() || !json_limits_refusal(text->second).empty() ||
                !Json::accept(text->second))
                continue;
            offsets_[file] = locate_pointers(text->second, pointers);
        }
        // Every position is found in one pass over each file: a report of
        // many problems in one long file stays linear in its size.
        std::map<std::string, std::vector<std::size_t>, std::less<>> needed;
        // offset_of reads offsets_, so this pass has to follow the loop above that fills it.
        for (const Diagnostic& d : diags.items()) {
            if (const auto at = offset_of(d.file, d.pointer, d.offset))
                needed[d.file].push_back(*at);
            for (const InstanceSite& s : d.chain)
                if (const auto at = offset_of(s.file, s.pointer, Diagnostic::kNoOffset))
                    needed[s.file].push_back(*at);
        }
        // The find cannot miss: offset_of gives nothing for a file without text, so no such file
        // got into needed.
        for (auto& [file, offsets] : needed)
            positions_[file] = positions_of(texts.find(file)->second, std::move(offsets));
    }

    // "file:line:column" or "file" when the position is not known.
    std::string where(const std::string& file, const std::string& pointer,
                      std::size_t offset) const {
        // Ask only for places in the diagnostics given to the constructor: the lookup below counts
        // on the offset having been swept there.
        const auto at = offset_of(file, pointer, offset);
        if (!at) return file;
        const TextPosition p = positions_.find(file)->second.at(*at);
        return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
    }

private:
    std::optional<std::size_t> offset_of(const std::string& file, const std::string& pointer,
                                         std::size_t offset) const {
        // Comes first so that even a diagnostic with its own offset yields nothing when there is
        // no text to count lines in.
        if (texts_.find(file) == texts_.end()) return std::nullopt;
        if (offset != Diagnostic::kNoOffset) return offset;
        const auto in_file = offsets_.find(file);
        if (in_file == offsets_.end()) return std::nullopt;
        const auto at = in_file->second.find(pointer);
        if (at == in_file->second.end()) return std::nullopt;
        return at->second;
    }

public:
    // The positions of the given offsets, in one sweep over the text.
    static std::unordered_map<std::size_t, TextPosition> positions_of(
        std::string_view text, std::vector<std::size_t> offsets) {
        // Ascending order lets i only move forward; a repeated offset finds i already there and
        // emplace keeps the first entry.
        std::sort(offsets.begin(), offsets.end());
        std::unordered_map<std::size_t, TextPosition> out;
        TextPosition p;
        std::size_t i = 0;
        for (const std::size_t offset : offsets) {
            // The character at the offset itself is not counted. In "a\nb", offset 2 lies past the
            // newline and is column 1 of the next line. An offset past the end gets the position
            // of the end.
            for (; i < offset && i < text.size(); ++i) {
                if (text[i] == '\n') {
                    ++p.line;
                    p.column = 1;
                } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
                    // UTF-8 continuation bytes (10xxxxxx) do not count, so a two-byte character
                    // moves the column by one.
                    ++p.column;
                }
            }
            out.emplace(offset, p);
        }
        return out;
    }

private:
    // Held by reference: the texts must outlive the Locator.
    const SourceTexts& texts_;
    std::map<std::string, std::unordered_map<std::string, std::size_t>, std::less<>> offsets_;
    std::map<std::string, std::unordered_map<std::size_t, TextPosition>, std::less<>> positions_;
};

// The empty pointer means the whole document and is shown as "/".
std::string object_and_pointer(const std::string& object, const std::string& pointer) {
    return (object.empty() ? "" : object + ": ") + (pointer.empty() ? "/" : pointer);
}

}  // namespace

std::unordered_map<std::string, std::size_t> locate_pointers(
    std::string_view text, const std::unordered_set<std::string>& pointers) {
    return PointerWalker(text, pointers).run();
}

// The at() finds its entry because positions_of makes one for each offset passed, even one past
// the end.
TextPosition position_of(std::string_view text, std::size_t offset) {
    return Locator::positions_of(text, {offset}).at(offset);
}

std::string format_report(const Diagnostics& diags, const SourceTexts& texts) {
    const Locator locator(diags, texts);
    std::string out;
    for (const Diagnostic& d : diags.items()) {
        out += locator.where(d.file, d.pointer, d.offset);
        out += d.severity == Severity::Error ? ": error: " : ": warning: ";
        out += object_and_pointer(d.object, d.pointer) + ": " + d.message + '\n';
        // Each note names the file of the step before it. For a problem in c.json with chain sites
        // in b.json and then a.json, the note at b.json says "instance of c.json" and the one at
        // a.json "instance of b.json".
        const std::string* instantiated = &d.file;
        for (const InstanceSite& s : d.chain) {
            out += locator.where(s.file, s.pointer, Diagnostic::kNoOffset) +
                   ": note: " + object_and_pointer(s.object, s.pointer) + ": instance of " +
                   *instantiated + '\n';
            instantiated = &s.file;
        }
    }
    // The list can hold fewer problems than were counted: a total of 120 with 100 kept prints 20.
    if (diags.total() > diags.size())
        out += "(" + std::to_string(diags.total() - diags.size()) + " more problems not shown)\n";
    return out;
}

}  // namespace scenefile
