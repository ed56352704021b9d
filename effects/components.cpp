/*
 * Binds eleven effect component types to string names in the host's type registry, one add call
 * per type, so that the host can refer to them by name.
 */
#include "effects/components.hpp"

#include "effects/dissolve_drivers.hpp"
#include "effects/dissolver.hpp"
#include "effects/glitch_overlay.hpp"
#include "effects/image_material_swaps.hpp"
#include "effects/material_sequencers.hpp"

namespace effects {

// Each name is a separate literal, so renaming a class leaves its registered name as it was.
void register_components(host::TypeRegistry& registry) {
    registry.add<Dissolver>("Dissolver");
    registry.add<DemoHelper>("DemoHelper");
    registry.add<MeshHack>("MeshHack");
    registry.add<ChangeMe>("ChangeMe");
    registry.add<ChangeMe2>("ChangeMe2");
    registry.add<ChangeTextre>("ChangeTextre");
    registry.add<ColorFadePlus>("ColorFadePlus");
    registry.add<Mate>("Mate");
    registry.add<GlitchEffect>("GlitchEffect");
    registry.add<GlitchFix>("GlitchFix");
    registry.add<ChangeColorVE>("ChangeColorVE");
}

}  // namespace effects
