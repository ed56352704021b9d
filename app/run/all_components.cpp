#include "app/run/all_components.hpp"
#include "host/builtin_components.hpp"

#include "effects/components.hpp"
#include "sequences/components.hpp"
#include "shell/components.hpp"
#include "spatial/components.hpp"
#include "targets/components.hpp"

namespace app {

void register_all_components(host::TypeRegistry& registry) {
    host::register_host_components(registry);
    targets::register_components(registry);
    shell::register_components(registry);
    sequences::register_components(registry);
    effects::register_components(registry);
    spatial::register_components(registry);
}

}  // namespace app
