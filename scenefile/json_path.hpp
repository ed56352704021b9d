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
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scenefile {

class KeptPaths;

class JsonPath {
public:
    // What the last step names.
    enum class Kind : unsigned char { Written, Key, Index };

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
    friend class KeptPaths;
    void append_to(std::string& out) const;

    const JsonPath* parent_ = nullptr;
    std::string_view text_;  // the written pointer, or the key
    std::size_t index_ = 0;
    Kind kind_ = Kind::Written;
    // Where this path was kept, so that its children kept later share it.
    mutable const KeptPaths* kept_in_ = nullptr;
    mutable std::uint32_t kept_as_ = 0;
};

// Pointers kept past the walk that read them (a reference resolved once
// every object exists, a component checked afterwards), as nodes that
// name their parent node and are shared by every pointer kept below them.
// The texts a path names must outlive the keeper.
class KeptPaths {
public:
    using Id = std::uint32_t;
    Id keep(const JsonPath& path);
    std::string str(Id id) const;

private:
    struct Node {
        Id parent;
        JsonPath::Kind kind;
        std::string_view text;
        std::size_t index;
    };
    static constexpr Id kNone = UINT32_MAX;
    void append_to(Id id, std::string& out) const;

    std::vector<Node> nodes_;
};

}  // namespace scenefile
