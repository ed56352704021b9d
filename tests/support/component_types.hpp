#pragma once
// A registry filled with the host's component types and those of the given
// folders, held as a base ahead of the fixture's runtime, which points at it.
//   class SpatialFixture : private ComponentTypes<spatial::register_components>,
//                          public RuntimeFixture {...};

#include "app/run/all_components.hpp"
#include "host/builtin_components.hpp"
#include "host/host.hpp"

namespace testing_support {

using RegisterFolder = void (*)(host::TypeRegistry&);

template <RegisterFolder... folders>
struct ComponentTypes {
    host::TypeRegistry types;
    ComponentTypes() {
        host::register_host_components(types);
        (folders(types), ...);
    }
};

// Every component type the app registers.
struct AllComponentTypes {
    host::TypeRegistry types;
    AllComponentTypes() { app::register_all_components(types); }
};

}  // namespace testing_support
