#pragma once
// Prefab files: one root object each (with its children, components and
// fields), instantiated in place wherever a scene object is written
// {"prefab": "prefabs/rocket.json", "name": ..., "transform": ..., "active": ...}.
// Every prefab a content names is read once and shared by all its scenes
// and instances.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenefile/content_root.hpp"
#include "scenefile/diagnostics.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// Prefabs inside prefabs nest at most this deep.
inline constexpr std::size_t kMaxPrefabDepth = 16;

struct PrefabFile {
    std::string file;                 // relative to the content folder
    std::string text;                 // what was read, for line and column in diagnostics
    std::optional<JsonDocument> doc;  // empty when it could not be parsed (reported then)
};

class PrefabLibrary {
public:
    struct Found {
        const PrefabFile* prefab = nullptr;
        std::string refusal;  // why there is none
    };
    // The prefab an instance names by its authored path.
    Found find(std::string_view authored) const;
    bool knows(std::string_view authored) const;

    // Parses `text` as the prefab `file`, named `authored` in content, with
    // the parser that reads the rest of the content.
    const PrefabFile& add(const std::string& authored, std::string file, std::string text,
                          Diagnostics& diags, JsonParser& parser);
    void refuse(const std::string& authored, std::string refusal);

    const std::vector<std::unique_ptr<PrefabFile>>& files() const { return files_; }

private:
    std::map<std::string, Found, std::less<>> by_path_;
    std::vector<std::unique_ptr<PrefabFile>> files_;
};

// The authored paths of every prefab instance among `doc`'s objects.
std::vector<std::string> prefab_paths(JsonView doc);

// Reads every prefab the documents name, directly or through other prefabs.
// Paths are relative to the content folder and stay inside it; a refused or
// missing one is remembered and reported where an instance names it.
PrefabLibrary read_prefabs(const ContentRoot& root, const std::vector<JsonView>& docs,
                           Diagnostics& diags, JsonParser& parser);

}  // namespace scenefile
