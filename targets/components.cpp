/*
 * Adds three target components to the host's type registry, each under a string equal to its class
 * name.
 */
#include "targets/components.hpp"

#include "targets/camera_glitch_switch.hpp"
#include "targets/found_lost.hpp"

namespace targets {

void register_components(host::TypeRegistry& registry) {
    registry.add<LostFound>("LostFound");
    registry.add<EffectGlitchAR>("EffectGlitchAR");
    registry.add<OnOffCamGlitch>("OnOffCamGlitch");
}

}  // namespace targets
