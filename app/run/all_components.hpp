#pragma once
// Every component type the content may use: the host's own, then the app's.

#include "host/registry.hpp"

namespace app {

void register_all_components(host::TypeRegistry& registry);

}  // namespace app
