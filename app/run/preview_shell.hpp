#pragma once
// The shell of a previewed scene, put where a user who pressed its skip
// button would find it, so that nothing of the onboarding covers the
// content: every MainUIManager runs its own Skiip (tracking on, the
// scanning panel up, onboarding done), and every splash fill on the logo
// panel (ImageSicle with logo_panel set) has its PanelLogo hidden, as its
// hand-over would, but without the hand-over's restart of the onboarding.
// A scene without these components is left as it is.
//
// The shell is reached by its authored type, operation and field names
// through the registry, as a button or a session script reaches it.

#include "host/registry.hpp"
#include "host/scene.hpp"

namespace app {

void skip_onboarding(host::Scene& scene, const host::TypeRegistry& registry);

}  // namespace app
