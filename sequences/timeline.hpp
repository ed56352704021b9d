#pragma once
// A cue on an authored timeline: at a time after each activation of its
// object, show or hide an object, call an operation, or fade a float
// material property. Several Timeline components on one object make a
// timeline ("after the typewriter, dissolve in": a Call or a Fade at the
// typewriter's length). Cues replay from the start at every activation and
// stop, where they are, when the object is hidden.
//
// Timing on the fixed clock, 60 fps: a cue with `at` = 2 on an object
// activated in frame f acts in frame f + 120 (the routine waits, as every
// wait does, for the first frame at or after its time); `at` <= 0 acts inside
// the activation itself. A fade that begins in frame g writes `from` in g,
// advances by the scaled frame time, and writes `to` exactly in the first
// frame at least `duration` s after g: g + 60 for 1 s.

#include <string>
#include <vector>

#include "host/host.hpp"

namespace sequences {

enum class TimelineAction { Show, Hide, Call, Fade };

class Timeline final : public host::Component {
public:
    float at = 0.0f;  // seconds after activation
    TimelineAction action = TimelineAction::Show;
    host::ObjectRef target;                    // shown, hidden, or whose renderers fade
    host::OperationBinding call;               // Call: the operation called
    std::string property = "_DissolveAmount";  // Fade: a float property, or "_Color.a" etc.
    float from = 0.0f;                         // Fade: the value at its first frame
    float to = 1.0f;                           // Fade: the value at its end
    float duration = 1.0f;                     // Fade: seconds; <= 0 writes `to` at once

    static void describe(host::Fields<Timeline>& f);

private:
    void on_enable() override;
    host::Routine Cue();
    void act();
    void write(float value);

    std::vector<host::Renderer*> renderers_;  // write()'s, kept so a fade frame allocates nothing
};

}  // namespace sequences
