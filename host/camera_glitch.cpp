/*
 * Describes the glitch's strengths to the type registry, tying each field name to its member and a
 * help text; no drawing happens here.
 */
#include "host/camera_glitch.hpp"

#include "host/registry.hpp"

namespace host {

void CameraGlitch::describe(Fields<CameraGlitch>& f) {
    f.about(
        "A full-screen glitch over its camera's whole picture, drawn while the component "
        "is enabled (EffectGlitchAR and OnOffCamGlitch switch it). Strengths are 0 to 1; "
        "the noise follows the frame number, so a frame looks the same on every run.");
    // Each call passes only a name, a member and a text, so the ranges are guidance for authors.
    // At full strength on a picture 1000 pixels wide, the texts give 100 pixels of shake.
    f.field("scanLineJitter", &CameraGlitch::scanLineJitter,
            "Rows of pixels pushed sideways at random: how many rows and how far.")
        .field("verticalJump", &CameraGlitch::verticalJump,
               "How far and how fast the picture rolls vertically.")
        .field("horizontalShake", &CameraGlitch::horizontalShake,
               "Random sideways shift of the whole picture, new every frame (up to a tenth of "
               "its width at 1).")
        .field("colorDrift", &CameraGlitch::colorDrift,
               "Green sampled beside red and blue, for colour fringes (up to 4 % of the "
               "width at 1).");
}

}  // namespace host
