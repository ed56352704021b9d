#pragma once
// A registry filled with the host's component types and those of the given
// folders, held as a base ahead of the fixture's runtime, which points at it.
//   class SpatialFixture : private ComponentTypes<spatial::register_components>,
//                          public RuntimeFixture {...};

#include "effects/components.hpp"
#include "host/builtin_components.hpp"
#include "host/host.hpp"
#include "sequences/components.hpp"
#include "shell/components.hpp"
#include "spatial/components.hpp"
#include "targets/components.hpp"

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

// Every component type, in the app's order, without linking the app: a
// folder's tests link the component libraries only.
using AllComponentTypes =
    ComponentTypes<targets::register_components, shell::register_components,
                   sequences::register_components, effects::register_components,
                   spatial::register_components>;

inline host::TypeRegistry all_component_types() {
    return std::move(AllComponentTypes().types);
}

}  // namespace testing_support
