#include "targets/components.hpp"

#include "targets/found_lost.hpp"

namespace targets {

void register_components(host::TypeRegistry& registry) {
    registry.add<LostFound>("LostFound");
}

}  // namespace targets
