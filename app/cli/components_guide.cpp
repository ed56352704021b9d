// The hand-written part of docs/components.md: how the components work
// together. Everything after it is generated from each type's `describe`.

#include <map>

#include "app/cli/components_listing.hpp"

namespace app {

// The guide is components_guide.md, carried in the binary: the file to edit
// (its "do not edit" note is for docs/components.md, which it heads).
const std::map<std::string_view, std::string_view>& components_guide_files();

std::string_view components_guide() {
    return components_guide_files().at("components_guide.md");
}

std::string_view group_title(std::string_view group) {
    struct Title {
        std::string_view group;
        std::string_view title;
    };
    static constexpr Title titles[] = {
        {"host", "Host: UI, rendering, cameras and AR (`host/`)"},
        {"targets", "Target reaction and camera glitch switching (`targets/`)"},
        {"shell", "Application shell: onboarding, menu, splash and scenes (`shell/`)"},
        {"sequences", "Content sequences (`sequences/`)"},
        {"effects", "Material effects and glitch overlays (`effects/`)"},
        {"spatial", "Facing, spinning, mirror camera and the drag machine (`spatial/`)"}};
    for (const Title& t : titles)
        if (t.group == group) return t.title;
    return group.empty() ? std::string_view("Other") : group;
}

}  // namespace app
