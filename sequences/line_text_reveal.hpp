#pragma once
// The line and text reveal: three groups of annotation shown one after
// another, each a quick line, a slower line and captions fading in.
//
// A timer sets the groups' run flags; while a flag is set the every-frame
// hook starts one short group routine per frame, and their summed steps
// advance the fills and the fade by the frame time, so the rates are per
// second of scaled time. At 60 fps, with the activation in frame a (plain
// timer):
//   a + 60   x1 set (routine phase; 1 s wait begun in frame a)
//   a + 61   first X1_: Line1 fill 2/60, then 2 x step more each frame
//   a + 90   Line1 full (30 routines of 2/60)
//   a + 91   first X1_ resumes (0.5 s = 30 frames): Line2 + 1/90, Txt1 alpha
//            written 0, m1 then 1/120; one such resume every frame after
//   a + 180  Line2 full; x3 set (x2 was set at a + 120)
//   a + 211  Txt1 written with alpha 120/120 = 1
// The later timer sets the flags at a + 150, a + 240 and a + 330; every
// deactivation clears `Later2and5` and `NeedDob1`, so later showings use the
// plain timer and leave `TxtDOB1` at the alpha it reached.

#include "host/host.hpp"

namespace sequences {

class TextManager final : public host::Component {
public:
    host::ObjectRef Txt1;
    host::ObjectRef Line1;
    host::ObjectRef Line2;
    host::ObjectRef Txt2;
    host::ObjectRef Txt22;
    host::ObjectRef Line11;
    host::ObjectRef Line22;
    host::ObjectRef Txt3;
    host::ObjectRef Line111;
    host::ObjectRef Line222;
    bool Later2and5 = false;
    host::ObjectRef TxtDOB1;
    bool NeedDob1 = false;
    bool x1 = false;
    bool x2 = false;
    bool x3 = false;
    float m1 = 0.0f;
    float m2 = 0.0f;
    float m3 = 0.0f;

    static void describe(host::Fields<TextManager>& f);

    // The objects, flag and counter of one group (defined in the source).
    struct Group;
    // A timer's name and its three waits; after each it sets the next
    // group's run flag.
    struct Timer;

private:
    void on_enable() override;
    void update() override;
    void on_disable() override;

    host::Routine TimerRoutine(const Timer& timer);
    host::Routine GroupRoutine(const Group& group);

    void write_captions(const Group& group);
};

}  // namespace sequences
