#pragma once
// Materials held in fields or on renderers may be unset; using one then is
// an authoring error the host logs, never a crash.

#include <string_view>

#include "host/host.hpp"

namespace effects {

// The material behind `material`; a MissingReference naming `what` when unset.
host::Material& required_material(const host::MaterialPtr& material, std::string_view what);

}  // namespace effects
