#pragma once
// What `arprint check` asks of the UI layout, on each of the build's screens
// (build.json "screens", by default the portrait phones from 9:16 to
// 9:19.5), laid out as the renderer lays it out (render/ui_layout.hpp):
//   - a button that lies partly off the screen, or in its safe-area insets;
//   - a button covered by another button drawn over it (the upper one takes
//     the taps where they overlap);
//   - a label wider than its box (cut off; or, for a label that wraps, a word
//     too long for the box), taller than its box, or running off the screen.
// Buttons are checked as authored, and again for each object authored
// inactive in a canvas or above one (a panel, a target's content with its
// HUD), as if it (with its ancestors) were shown over the rest: there only
// its own buttons are checked, so a panel may cover what is under it. The
// work per scene is bounded; a scene too large to check whole gets a
// warning saying so.
// Each finding is a warning on the object, once, naming the screens where
// it happens.

#include "host/registry.hpp"
#include "scenefile/content.hpp"
#include "scenefile/diagnostics.hpp"

namespace render {

void check_layout(const scenefile::Content& content, const host::TypeRegistry& registry,
                  scenefile::Diagnostics& diags);

}  // namespace render
