/*
 * Plays one cue per component: each activation starts Cue(), which waits and then either acts once
 * through act() or runs a fade by calling write() frame after frame. A fade's elapsed time lives
 * in the routine, so nothing of a stopped fade carries over into the next showing. Each write()
 * finds the renderers again and sets the value on their materials, as a plain float or as one
 * channel of a colour.
 */
#include "sequences/timeline.hpp"

#include <string_view>

namespace host {

// Pairs each action with its text name; a specialization has to stand in the namespace of its
// template. A new action needs a row here and a case in act().
template <>
struct EnumNames<sequences::TimelineAction> {
    using E = sequences::TimelineAction;
    static constexpr std::pair<std::string_view, E> values[] = {
        {"Show", E::Show},
        {"Hide", E::Hide},
        {"Call", E::Call},
        {"Fade", E::Fade},
    };
};

}  // namespace host

namespace sequences {

namespace {

// A fade ends on the frame whose elapsed time reaches its duration, within
// the tolerance the host's waits use, so a 1 s fade at 60 fps is 60 steps.
bool reached(double elapsed, double duration) {
    // The tolerance is a millionth of the duration but at least 1e-6 s: 1e-5 s for a 10 s fade,
    // 1e-6 s for one of 0.5 s. Without it, frame times that add up to a hair under the duration
    // would cost one more step.
    return elapsed + 1e-6 * (duration > 1.0 ? duration : 1.0) >= duration;
}

// "_Color.a" names one channel of a colour property; anything else a float.
int channel_of(std::string_view property) {
    // The size test comes first because size() - 2 would wrap round on a shorter string.
    // "_Color.a" has its dot at index 6 of 8 and gives 3; "_DissolveAmount" gives -1.
    if (property.size() < 2 || property[property.size() - 2] != '.') return -1;
    switch (property.back()) {
        case 'r':
            return 0;
        case 'g':
            return 1;
        case 'b':
            return 2;
        case 'a':
            return 3;
        default:
            return -1;
    }
}

}  // namespace

void Timeline::describe(host::Fields<Timeline>& f) {
    f.about(
        "One cue of an authored timeline: at seconds after each activation of its object, "
        "show or hide an object, call an operation, or fade a float material property. "
        "Put several on one object for a timeline; it replays on every showing and stops "
        "where it is when hidden (see docs/timeline.md).");
    f.field("at", &Timeline::at,
            "Seconds after the activation when the cue acts; 0 or less acts inside the "
            "activation.")
        .field("action", &Timeline::action,
               "What the cue does: Show or Hide target, Call the bound operation, or Fade "
               "property on target's renderers.")
        .field("target", &Timeline::target,
               "The object shown or hidden, or whose renderers' own material copies fade.")
        .field("call", &Timeline::call, "Call: the operation called, as a button would.")
        .field("property", &Timeline::property,
               "Fade: a float material property, or one channel of a colour (\"_Color.a\", "
               ".r, .g, .b).")
        .field("from", &Timeline::from, "Fade: the value written in its first frame.")
        .field("to", &Timeline::to, "Fade: the value written at its end.")
        .field("duration", &Timeline::duration,
               "Fade: its length in seconds; 0 or less writes the end value at once.");
}

void Timeline::on_enable() {
    start_routine(Cue(), "Cue");
}

host::Routine Timeline::Cue() {
    if (at > 0.0f) co_await host::seconds(at);
    if (action != TimelineAction::Fade) {
        act();
        co_return;
    }
    // Copied once, so a change to `duration` during a fade waits for the next one, while `from`
    // and `to` are read again at each write.
    const double length = duration;
    // Written as "not greater than" so that a NaN duration ends at once too.
    if (!(length > 0.0)) {
        write(to);
        co_return;
    }
    double elapsed = 0.0;
    write(from);
    while (!reached(elapsed, length)) {
        // Waiting before adding the frame time keeps the time of the frame that wrote `from` out
        // of the sum.
        co_await host::next_frame();
        elapsed += delta_time();
        // The last write is `to` itself, so a long final frame cannot overshoot. Before that the
        // value is linear: from 2 to 4 over 0.5 s, an elapsed 0.125 s gives 2 + 2 x 0.25 = 2.5.
        write(reached(elapsed, length) ? to
                                       : from + (to - from) * static_cast<float>(elapsed / length));
    }
}

void Timeline::act() {
    switch (action) {
        case TimelineAction::Show:
            target->set_active(true);
            return;
        case TimelineAction::Hide:
            target->set_active(false);
            return;
        case TimelineAction::Call: {
            host::Component* c = call.target.get();
            if (c == nullptr)
                throw host::MissingReference("missing reference 'call': no component bound");
            host::call_operation(*c, call.operation);
            return;
        }
        // Cue() sends fades to write() instead, so this case just completes the switch.
        case TimelineAction::Fade:
            return;
    }
}

void Timeline::write(float value) {
    // Refilled at each write, so a running fade follows renderers that are added or removed.
    renderers_.clear();
    target->get_components(renderers_);
    if (renderers_.empty())
        throw host::MissingReference("no Renderer on " + target->path() + " to fade");
    const int channel = channel_of(property);
    // Cuts the two-character suffix, "_Color.a" to "_Color". The view points into `property`,
    // which stays unchanged during the call.
    const std::string_view name = channel < 0
                                      ? std::string_view(property)
                                      : std::string_view(property).substr(0, property.size() - 2);
    for (host::Renderer* r : renderers_)
        for (const host::MaterialPtr& m : r->materials()) {
            if (!m) continue;
            if (channel < 0) {
                m->set_float(name, value);
                continue;
            }
            // The colour is read back first so that the other channels survive: 0.5 on channel 3
            // turns (0.2, 0.4, 0.6, 1) into (0.2, 0.4, 0.6, 0.5).
            host::Color c = m->get_color(name);
            (channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a) = value;
            m->set_color(name, c);
        }
}

}  // namespace sequences
