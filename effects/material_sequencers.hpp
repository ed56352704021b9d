#pragma once
// Material sequencers: a slideshow of authored materials on a renderer, a
// texture flipper and a colour fade on the renderer's own material copy, and
// a staged fade-in of three shared materials.
//
// Every amount that rises does so by a fixed step per frame, not per second.
// Colour channels of 255 (and 250, 204) reach the shader as they are.
// Each component starts once, in its start hook; none resets anything when
// hidden, so a later showing goes on from the values it left.

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/host.hpp"

namespace effects {

// Puts the entries of `MyMat` from index `x` onto its object's renderer (the
// shared materials themselves), `kSteps` of them, one every `time_to_wait`
// seconds, and shows `x` in `txt` every frame. The step count is fixed: a
// list shorter than the index reached fails that step and ends the run with
// the renderer's material and `x` as they were.
//
// With the defaults at 60 fps, started in frame f: entry x0 + k - 1 goes on in
// frame f + 240 (k - 1) (a 4 s wait begun in frame f resumes in f + 240), and
// `x` reads x0 + k from then on.
class MaterialSlideshow : public host::Component {
public:
    std::vector<host::MaterialPtr> MyMat;
    std::int32_t x = 0;
    float time_to_wait = 4.0f;
    host::Ref<host::Text> txt;

protected:
    explicit MaterialSlideshow(int steps) : steps_(steps) {}

    template <class T>
    static void describe_fields(host::Fields<T>& f) {
        f.field("MyMat", &MaterialSlideshow::MyMat,
                "The materials shown, by index; the list must reach the last index used.")
            .min_length(static_cast<std::size_t>(T::kSteps))
            .field("x", &MaterialSlideshow::x,
                   "Index of the next material, advanced after each; kept across showings.")
            .field("time_to_wait", &MaterialSlideshow::time_to_wait,
                   "Seconds each material stays (0: one per frame).")
            .field("txt", &MaterialSlideshow::txt, "The label showing x every frame.")
            .required();
    }

private:
    void start() override;
    void update() override;
    host::Routine CM();

    int steps_;
};

class ChangeMe final : public MaterialSlideshow {
public:
    static constexpr int kSteps = 17;  // 68 s with the default spacing
    ChangeMe() : MaterialSlideshow(kSteps) {}
    static void describe(host::Fields<ChangeMe>& f) {
        f.about(
            "The material slideshow, from its first start: puts 17 materials of MyMat, "
            "from index x on, onto its object's renderer, one every time_to_wait seconds "
            "(68 s), and shows the index in a label. ChangeMe2 shows 22.");
        f.needs_on_object<host::Renderer>();
        describe_fields(f);
    }
};

class ChangeMe2 final : public MaterialSlideshow {
public:
    static constexpr int kSteps = 22;  // 88 s with the default spacing
    ChangeMe2() : MaterialSlideshow(kSteps) {}
    static void describe(host::Fields<ChangeMe2>& f) {
        f.about("The longer material slideshow: as ChangeMe, with 22 materials (88 s).");
        f.needs_on_object<host::Renderer>();
        describe_fields(f);
    }
};

// Every frame: raises the opacity of a cyan main colour (0, 255, 250) on the
// renderer's own material copy by 0.006, without limit, and puts the next of
// `T1`, `T2`, `T3` on it (from the default `x` of 0: T2, T3, T1, ...).
class ChangeTextre final : public host::Component {
public:
    host::TexturePtr T1;
    host::TexturePtr T2;
    host::TexturePtr T3;
    host::Ref<host::Renderer> rend;  // set at start to the own object's renderer
    std::int32_t x = 0;
    float matcolor = 0.0f;

    static void describe(host::Fields<ChangeTextre>& f);

private:
    void start() override;
    void update() override;
};

// Puts `Mat1` on its renderer at start and fades in a cyan main colour
// (0, 204, 204) on the renderer's own copy, 0.006 per frame without limit;
// in the frame the opacity crosses 1 it puts `Mat2` on, whose own copy the
// next frame makes and colours. From 0 that is the 167th frame.
class ColorFadePlus final : public host::Component {
public:
    host::Ref<host::Renderer> rend;  // set at start to the own object's renderer
    host::MaterialPtr Mat1;
    host::MaterialPtr Mat2;
    float matcolor = 0.0f;

    static void describe(host::Fields<ColorFadePlus>& f);

private:
    void start() override;
    void update() override;
};

// Fades three shared materials in one after another: every frame each
// flagged material gets the colour (m, m, m, m) of its level, which then
// rises by 0.005, without limit. `ColorStart` sets the flags 0.1 s, 0.3 s and
// 0.5 s after the start hook and moves all three into render queue 3000 at
// 2.0 s. At 60 fps, started in frame f: One in f + 6, Two in f + 18, Three
// in f + 30 (each set in the routine phase, so its first write is in the
// next frame), queues in f + 120.
class Mate final : public host::Component {
public:
    host::MaterialPtr mat1;
    host::MaterialPtr mat2;
    host::MaterialPtr mat3;
    float m1 = 0.0f;
    float m2 = 0.0f;
    float m3 = 0.0f;
    bool One = false;
    bool Two = false;
    bool Three = false;

    static constexpr int kLateQueue = 3000;

    static void describe(host::Fields<Mate>& f);

private:
    void start() override;
    void update() override;
    host::Routine ColorStart();
};

}  // namespace effects
