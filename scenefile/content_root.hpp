#pragma once
// The content folder, and the one way to turn an authored relative path into
// a file: it never leads outside the folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace scenefile {

class ContentRoot {
public:
    // `folder` need not exist; resolve() then finds nothing inside it.
    explicit ContentRoot(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return root_; }

    // The file `relative` names inside the folder, or the reason it may not
    // be used: empty, absolute, with "..", or (through symlinks) outside.
    struct Resolved {
        std::optional<std::filesystem::path> path;
        std::string refusal;
    };
    Resolved resolve(std::string_view relative) const;

    // Whether an existing path lies inside the folder once symlinks are followed.
    bool contains(const std::filesystem::path& p) const;

    // `p` relative to the folder, for messages ("scenes/main.json").
    std::string relative_name(const std::filesystem::path& p) const;

private:
    std::filesystem::path root_;  // weakly canonical
};

}  // namespace scenefile
