#pragma once
// The host's own components (UI, rendering, AR, camera effect, sound), registered
// under their content names.

namespace host {

class TypeRegistry;

void register_host_components(TypeRegistry& registry);

}  // namespace host
