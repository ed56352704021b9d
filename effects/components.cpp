#include "effects/components.hpp"

namespace effects {

void register_components(host::TypeRegistry& registry) {
    static_cast<void>(registry);
}

}  // namespace effects
