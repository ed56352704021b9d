#pragma once
// Registers every component of this folder with the type registry.

#include "host/host.hpp"

namespace shell {

void register_components(host::TypeRegistry& registry);

}  // namespace shell
