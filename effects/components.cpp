#include "effects/components.hpp"

#include "effects/dissolve_drivers.hpp"
#include "effects/dissolver.hpp"

namespace effects {

void register_components(host::TypeRegistry& registry) {
    registry.add<Dissolver>("Dissolver");
    registry.add<DemoHelper>("DemoHelper");
    registry.add<MeshHack>("MeshHack");
}

}  // namespace effects
