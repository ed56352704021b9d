#include "spatial/components.hpp"

namespace spatial {

void register_components(host::TypeRegistry& registry) {
    static_cast<void>(registry);
}

}  // namespace spatial
