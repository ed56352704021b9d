/*
 * Registers the five spatial components with the host's type registry, each under a string equal
 * to its class name.
 */
#include "spatial/components.hpp"

#include "spatial/drag_machine.hpp"
#include "spatial/facing.hpp"
#include "spatial/mirror_camera.hpp"
#include "spatial/spinner.hpp"

namespace spatial {

void register_components(host::TypeRegistry& registry) {
    registry.add<LA>("LA");
    registry.add<LookAtMe>("LookAtMe");
    registry.add<RotATEs>("RotATEs");
    registry.add<MirCam>("MirCam");
    registry.add<TouchController>("TouchController");
}

}  // namespace spatial
