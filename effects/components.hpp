#pragma once
// Registers every component of this folder with the type registry.

#include "host/host.hpp"

namespace effects {

void register_components(host::TypeRegistry& registry);

}  // namespace effects
