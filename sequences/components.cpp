#include "sequences/components.hpp"

namespace sequences {

void register_components(host::TypeRegistry& registry) {
    static_cast<void>(registry);
}

}  // namespace sequences
