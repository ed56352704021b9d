/*
 * Fills a type registry with the component types of six folders, walking a fixed table of folder
 * names and registration functions.
 */
#include "app/run/all_components.hpp"
#include "host/builtin_components.hpp"

#include "effects/components.hpp"
#include "sequences/components.hpp"
#include "shell/components.hpp"
#include "spatial/components.hpp"
#include "targets/components.hpp"

namespace app {

void register_all_components(host::TypeRegistry& registry) {
    // Each folder's types are listed under its name (`components`,
    // docs/components.md), in this order.
    struct Folder {
        const char* name;
        void (*add)(host::TypeRegistry&);
    };
    static constexpr Folder folders[] = {
        {"host", host::register_host_components},  {"targets", targets::register_components},
        {"shell", shell::register_components},     {"sequences", sequences::register_components},
        {"effects", effects::register_components}, {"spatial", spatial::register_components}};
    for (const Folder& folder : folders) {
        // Must come before add: it names the group that the types registered next are listed
        // under. Swapped, a folder's types would land under the previous folder's name.
        registry.set_group(folder.name);
        folder.add(registry);
    }
}

}  // namespace app
