#pragma once
// Timed visibility toggles: objects switched on and off on fixed timers, and
// an object that removes itself.
//
// Waits resume on the first frame at or after their time, never in the frame
// they began (at 60 fps a 2 s wait begun in frame f resumes in f + 120, a
// 0.05 s one in f + 3, a 1.3 s one in f + 78, a 1.26 s one in f + 76).
//
// Where an object to show or hide is the component's own object or one of
// its ancestors, switching it runs this component's own hooks from inside
// the step that switches it: hiding it stops this component's routines (the
// running one finishes its current step and goes no further), and
// re-activating it from a deactivation hook wins over that deactivation.

#include "host/host.hpp"

namespace sequences {

// At start: shows `Part1` and hides `Part2`; 2 s later the other way round.
// Runs once in the component's life.
class OnOff final : public host::Component {
public:
    host::ObjectRef Part1;
    host::ObjectRef Part2;

    static void describe(host::Fields<OnOff>& f);

private:
    void start() override;
    host::Routine OnOff1();
};

// From start, for as long as its object stays active: a cycle of 1.3 s
// (1.26 s with `time_minimum`) with `Pah` left as it is, then 0.4 s with
// `Pah` shown and re-activated every 0.05 s; then `Pah` is hidden and the
// next cycle begins in the same frame. At 60 fps one cycle takes
// 78 + 8 x 3 = 102 frames (76 + 24 = 100 with `time_minimum`).
class PahPahPah final : public host::Component {
public:
    host::ObjectRef Pah;
    bool time_minimum = false;

    static void describe(host::Fields<PahPahPah>& f);

private:
    void start() override;
    void start_flashing();
    host::Routine PahIE();
};

// Hides `ObjMe` `Timer_To_Death` seconds after each activation; every
// deactivation cancels a pending hide and shows `ObjMe` again.
class OnDestroyMe final : public host::Component {
public:
    float Timer_To_Death = 1.0f;
    host::ObjectRef ObjMe;

    static void describe(host::Fields<OnDestroyMe>& f);

private:
    void on_enable() override;
    void on_disable() override;
    host::Routine DestroyMe();
};

// Counts `x` down by the frame time in every active frame and destroys its
// own object (deferred to the end of the frame, with everything below it)
// once it reaches 0. Nothing below the object runs after that in the frame.
// A float countdown: at 60 fps x = 3 is a hair above 0 after 180 frame
// times and goes in the 181st active frame; x = 5 goes in the 300th.
class DestroyTime final : public host::Component {
public:
    float x = 5.0f;

    static void describe(host::Fields<DestroyTime>& f);

private:
    void update() override;
};

// Per activation: stripes shown after 2 s; 2.8 s later stripes and white
// background hidden, black phone image shown (at 60 fps: frames a + 120 and
// a + 288). Every deactivation resets the three objects and stops it.
class RawCircle final : public host::Component {
public:
    host::ObjectRef BlackPhone_Image;
    host::ObjectRef WhiteFON;
    host::ObjectRef POLOSKI;

    static void describe(host::Fields<RawCircle>& f);

private:
    void on_enable() override;
    void on_disable() override;
    host::Routine IEBF();

    host::RoutineId sequence_{};
};

// A marker that does nothing.
class Visiblees final : public host::Component {
public:
    static void describe(host::Fields<Visiblees>& f) {
        f.about("An empty marker: does nothing wherever it is placed.");
    }
};

}  // namespace sequences
