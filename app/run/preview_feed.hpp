#pragma once
// The tracker of `render --preview`: one target, found on frame 0 and held
// at one pose for the whole run.
//
// begin() runs in frame 0 before its event phase, once the preview's scene
// is up: the shell is put where its skip button puts it (preview_shell.hpp)
// and every tracking behaviour of the scene is enabled, so frame 0's event
// phase reports the target found and its content is active for that whole
// frame. submit(), called before every frame, keeps the target in view,
// its pose trusted and its objects placed at the pose, as a tracker that
// sees a print standing still would. Content that pauses tracking later
// still loses the target, as it would on a phone.

#include <string>

#include "host/registry.hpp"
#include "host/runtime.hpp"
#include "tracking/camera.hpp"

namespace app {

class PreviewFeed {
public:
    PreviewFeed(host::Runtime& runtime, const host::TypeRegistry& registry, std::string target,
                tracking::Pose pose)
        : runtime_(runtime), registry_(registry), target_(std::move(target)), pose_(pose) {}

    void begin();
    void submit();

private:
    host::Runtime& runtime_;
    const host::TypeRegistry& registry_;
    std::string target_;
    tracking::Pose pose_;
};

}  // namespace app
