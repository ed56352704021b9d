#include "effects/material_sequencers.hpp"

#include <string>

#include "effects/required_material.hpp"
#include "host/wrapping.hpp"

namespace effects {
namespace {

constexpr float kFadeStep = 0.006f;   // ChangeTextre, ColorFadePlus: per frame
constexpr float kLevelStep = 0.005f;  // Mate: per frame, about 1 in 200 frames

// Channels on the host's 0-to-1 scale: 255 and 250 are far past full.
constexpr float kFlipperGreen = 255.0f;
constexpr float kFlipperBlue = 250.0f;
constexpr float kFadeGreenBlue = 204.0f;

host::Material& own_material(host::Renderer& renderer) {
    return required_material(renderer.material(),
                             "the material of the renderer on " + renderer.object().path());
}

}  // namespace

// ---- MaterialSlideshow --------------------------------------------------------

void MaterialSlideshow::start() {
    start_routine(CM(), "CM");
}

void MaterialSlideshow::update() {
    txt->text = std::to_string(x);
}

host::Routine MaterialSlideshow::CM() {
    for (int step = 1; step <= steps_; ++step) {
        host::Renderer& renderer = object().require_component<host::Renderer>();
        // An index outside the list fails before anything changes: the
        // renderer keeps its material, `x` stays, and the run ends here.
        if (x < 0 || static_cast<std::size_t>(x) >= MyMat.size())
            throw host::MissingReference("MyMat has " + std::to_string(MyMat.size()) +
                                         " entries, no index " + std::to_string(x));
        renderer.set_shared_material(MyMat[static_cast<std::size_t>(x)]);
        const float wait = time_to_wait;
        ++x;
        co_await host::seconds(wait);
    }
}

// ---- ChangeTextre -------------------------------------------------------------

void ChangeTextre::describe(host::Fields<ChangeTextre>& f) {
    // Unset textures are put on as they are (none), which fails nothing.
    f.about(
        "The texture flipper (change texture): every frame puts the next of T1, T2, T3 "
        "onto its object's renderer and raises the opacity of a cyan main colour by "
        "0.006 (full after 167 frames), on the renderer's own material copy.");
    f.needs_on_object<host::Renderer>();
    f.field("T1", &ChangeTextre::T1, "First texture (x 0).")
        .field("T2", &ChangeTextre::T2, "Second texture (x 1).")
        .field("T3", &ChangeTextre::T3, "Third texture (x 2).")
        .field("rend", &ChangeTextre::rend, "The renderer: set at start to the one on this object.")
        .field("x", &ChangeTextre::x,
               "Texture index, advanced every frame before use: 0, 1, 2 stand for T1, T2, T3.")
        .field("matcolor", &ChangeTextre::matcolor,
               "Opacity of the colour, + 0.006 per frame without limit; kept across showings.");
}

void ChangeTextre::start() {
    rend = &object().require_component<host::Renderer>();
    own_material(*rend).set_color({0.0f, kFlipperGreen, kFlipperBlue, 0.0f});
}

void ChangeTextre::update() {
    matcolor += kFadeStep;
    host::Material& own = own_material(*rend);
    own.set_color({0.0f, kFlipperGreen, kFlipperBlue, matcolor});
    x = host::wrapping_increment(x);
    if (x > 2) x = 0;
    // A negative authored `x` counts up through values that change no texture.
    switch (x) {
        case 0:
            own.set_main_texture(T1);
            break;
        case 1:
            own.set_main_texture(T2);
            break;
        case 2:
            own.set_main_texture(T3);
            break;
        default:
            break;
    }
}

// ---- ColorFadePlus ------------------------------------------------------------

void ColorFadePlus::describe(host::Fields<ColorFadePlus>& f) {
    f.about(
        "The colour fade with material swap: puts Mat1 onto its object's renderer, raises "
        "the opacity of a cyan main colour by 0.006 per frame, and swaps in Mat2 when it "
        "reaches 1 (the 167th frame).");
    f.needs_on_object<host::Renderer>();
    f.field("rend", &ColorFadePlus::rend, "The renderer: set at start to the one on this object.")
        .field("Mat1", &ColorFadePlus::Mat1, "The material put on at start.")
        .required()
        .field("Mat2", &ColorFadePlus::Mat2, "The material swapped in when the opacity reaches 1.")
        .required()
        .field("matcolor", &ColorFadePlus::matcolor,
               "Opacity of the colour, + 0.006 per frame without limit (starting at 1 or more, "
               "no swap).");
}

void ColorFadePlus::start() {
    host::Renderer& renderer = object().require_component<host::Renderer>();
    renderer.set_shared_material(Mat1);
    rend = &renderer;
    // The first request makes the renderer's private copy of Mat1.
    own_material(*rend).set_color({0.0f, kFadeGreenBlue, kFadeGreenBlue, 0.0f});
}

void ColorFadePlus::update() {
    const float before = matcolor;
    matcolor += kFadeStep;
    own_material(*rend).set_color({0.0f, kFadeGreenBlue, kFadeGreenBlue, matcolor});
    // Only the crossing swaps: an authored start at 1 or more never does.
    // Putting Mat2 on drops the copy of Mat1; the next frame copies Mat2.
    if (before < 1.0f && matcolor >= 1.0f) rend->set_shared_material(Mat2);
}

// ---- Mate ---------------------------------------------------------------------

void Mate::describe(host::Fields<Mate>& f) {
    f.about(
        "The staged fade-in, from its first start: brightens three shared materials from "
        "black and transparent, beginning at 0.1, 0.3 and 0.5 s (+ 0.005 per frame on all "
        "four channels), and at 2 s puts them in render queue 3000 (transparent).");
    f.field("mat1", &Mate::mat1, "First material faded (shared: every user changes).")
        .required()
        .field("mat2", &Mate::mat2, "Second material faded.")
        .required()
        .field("mat3", &Mate::mat3, "Third material faded.")
        .required()
        .field("m1", &Mate::m1,
               "Level of mat1, all four channels; + 0.005 per frame while One is set, no limit.")
        .field("m2", &Mate::m2, "Level of mat2.")
        .field("m3", &Mate::m3, "Level of mat3.")
        .field("One", &Mate::One, "Fading mat1; set at 0.1 s, never cleared.")
        .field("Two", &Mate::Two, "Fading mat2; set at 0.3 s.")
        .field("Three", &Mate::Three, "Fading mat3; set at 0.5 s.");
}

void Mate::start() {
    start_routine(ColorStart(), "ColorStart");
}

void Mate::update() {
    // Each colour is written before its level rises, so the first one
    // written is the authored level. An unset material fails the rest of
    // the hook from the frame its flag is set.
    if (One) {
        required_material(mat1, "mat1").set_color({m1, m1, m1, m1});
        m1 += kLevelStep;
    }
    if (Two) {
        required_material(mat2, "mat2").set_color({m2, m2, m2, m2});
        m2 += kLevelStep;
    }
    if (Three) {
        required_material(mat3, "mat3").set_color({m3, m3, m3, m3});
        m3 += kLevelStep;
    }
}

host::Routine Mate::ColorStart() {
    co_await host::seconds(0.1);
    One = true;
    co_await host::seconds(0.2);
    Two = true;
    co_await host::seconds(0.2);
    Three = true;
    co_await host::seconds(1.5);
    // In order: an unset material stops here with the ones before it moved.
    required_material(mat1, "mat1").set_render_queue(kLateQueue);
    required_material(mat2, "mat2").set_render_queue(kLateQueue);
    required_material(mat3, "mat3").set_render_queue(kLateQueue);
}

}  // namespace effects
