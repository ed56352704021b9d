#pragma once
// Where a value lies in its file, as a JSON pointer whose text is made only
// when a diagnostic needs it: reading a scene of thousands of objects spells
// out no pointer unless something is wrong.
//
// A path names its parent and its own key or index. It lives on the stack of
// the reader that walks the document, below its parent; whatever outlives
// the walk keeps `str()` instead. A path may also be a pointer already
// written out ("/scenes/2", or "" for the whole document).

#include <cstddef>
#include <string>
#include <string_view>

namespace scenefile {

class JsonPath {
public:
    // The whole document.
    JsonPath() = default;
    // A pointer already written out; `text` must outlive the path.
    JsonPath(std::string_view text) : text_(text) {}    // NOLINT: a written pointer is a path
    JsonPath(const char* text) : text_(text) {}         // NOLINT
    JsonPath(const std::string& text) : text_(text) {}  // NOLINT
    // Member `key` of the object at `parent`.
    JsonPath(const JsonPath& parent, std::string_view key)
        : parent_(&parent), text_(key), kind_(Kind::Key) {}
    // Element `index` of the array at `parent`.
    JsonPath(const JsonPath& parent, std::size_t index)
        : parent_(&parent), index_(index), kind_(Kind::Index) {}
    // A parent must be a named path that outlives its children.
    JsonPath(const JsonPath&& parent, std::string_view key) = delete;
    JsonPath(const JsonPath&& parent, std::size_t index) = delete;

    // The whole document ("").
    bool is_root() const { return kind_ == Kind::Written && text_.empty(); }
    // "/objects/3/components/1", with '~' and '/' in keys escaped.
    std::string str() const;

private:
    enum class Kind : unsigned char { Written, Key, Index };
    void append_to(std::string& out) const;

    const JsonPath* parent_ = nullptr;
    std::string_view text_;  // the written pointer, or the key
    std::size_t index_ = 0;
    Kind kind_ = Kind::Written;
};

}  // namespace scenefile
