/*
 * Fills a type registry with the host's component types, each paired with a name.
 */
#include "host/builtin_components.hpp"

#include "host/ar.hpp"
#include "host/camera_glitch.hpp"
#include "host/registry.hpp"
#include "host/renderer.hpp"
#include "host/sound_source.hpp"
#include "host/ui.hpp"

namespace host {

// The names are spelled out rather than derived from the classes, so a class can be renamed
// freely, but changing a string breaks content that uses it.
void register_host_components(TypeRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<RawImage>("RawImage");
    registry.add<Button>("Button");
    registry.add<DragSurface>("DragSurface");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.add<Camera>("Camera");
    registry.add<CameraGlitch>("CameraGlitch");
    registry.add<TrackingBehaviour>("TrackingBehaviour");
    registry.add<ImageTarget>("ImageTarget");
    registry.add<SoundSource>("SoundSource");
}

}  // namespace host
