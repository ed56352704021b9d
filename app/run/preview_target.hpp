#pragma once
// Which target `render --preview TARGET` shows, and in which scene: the
// first scene of the build, by build index, with an ImageTarget whose
// targetName is TARGET (directly or inside a prefab). The preview starts
// in that scene, so a launch scene before it is not played.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "scenefile/content.hpp"

namespace app {

struct PreviewTarget {
    int scene = 0;  // build index
    const scenefile::TargetSpec* spec = nullptr;
};

// Nothing with `problem` set: a content without targets, a name that is
// not one of build.json's targets (with the nearest one), a target that no
// scene's ImageTarget names.
std::optional<PreviewTarget> find_preview_target(const scenefile::Content& content,
                                                 std::string_view name, std::string& problem);

// Whether build scene `scene` places a TrackingBehaviour (the AR camera's),
// directly or inside a prefab: without one nothing is ever found there.
bool scene_tracks(const scenefile::Content& content, int scene);

}  // namespace app
