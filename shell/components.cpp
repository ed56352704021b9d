/*
 * Adds six component types to the type registry, each under its class name as text; a new
 * component needs a line here.
 */
#include "shell/components.hpp"

#include "shell/menu_controller.hpp"
#include "shell/splash.hpp"

namespace shell {

void register_components(host::TypeRegistry& registry) {
    registry.add<MainUIManager>("MainUIManager");
    registry.add<UIManager>("UIManager");
    registry.add<ImageCicle2>("ImageCicle2");
    registry.add<SceneLoader>("SceneLoader");
    registry.add<ImageSicle>("ImageSicle");
    registry.add<SpaceHelp>("SpaceHelp");
}

}  // namespace shell
