/*
 * Reveals three groups of lines and captions, driven by a table of member pointers so that the
 * same code serves each group. Activation starts one timer, which raises the groups' run flags in
 * turn. While a flag is up, each update starts another short routine that adds one frame's share
 * to the first line, waits half a second, then adds a share to the second line and the caption
 * alpha. The motion is the sum of these overlapping routines, and deactivation stops them and
 * resets flags and alphas.
 */
#include "sequences/line_text_reveal.hpp"

#include <array>

namespace sequences {

// One row per group. It holds member pointers, not values, so the constant table serves every
// component and is applied with this->*.
struct TextManager::Group {
    const char* routine;
    bool TextManager::*run;
    host::ObjectRef TextManager::*first_line;
    host::ObjectRef TextManager::*second_line;
    host::ObjectRef TextManager::*caption;
    host::ObjectRef TextManager::*extra_caption;  // nullptr: none
    bool TextManager::*extra_wanted;              // nullptr: the extra caption always takes part
    float TextManager::*fade;
};

struct TextManager::Timer {
    const char* routine;
    // Each wait counts from the previous group's start, not from activation: 2.5, 1.5, 1.5 starts
    // the groups at 2.5, 4 and 5.5 s. Entries pair with kGroups by index.
    std::array<double, 3> waits;
};

namespace {

using TM = TextManager;

// clang-format off
constexpr std::array<TM::Group, 3> kGroups{{
    {"X1_", &TM::x1, &TM::Line1,   &TM::Line2,   &TM::Txt1, &TM::TxtDOB1, &TM::NeedDob1, &TM::m1},
    {"X2_", &TM::x2, &TM::Line11,  &TM::Line22,  &TM::Txt2, &TM::Txt22,   nullptr,       &TM::m2},
    {"X3_", &TM::x3, &TM::Line111, &TM::Line222, &TM::Txt3, nullptr,      nullptr,       &TM::m3},
}};
constexpr TM::Timer kPlainTimer{"TextIE", {1.0, 1.0, 1.0}};
constexpr TM::Timer kLaterTimer{"TextIELater", {2.5, 1.5, 1.5}};
// clang-format on

constexpr float kFirstLineRate = 2.0f;      // fill per second
constexpr float kSecondLineSeconds = 1.5f;  // from empty to full
constexpr float kFadeRate = 0.5f;           // alpha per second
// Equals the first line's fill time (1 / 2 per second), so the second line begins as the first is
// full. At 60 fps about 30 routines per group are waiting at once.
constexpr double kSecondPhaseDelay = 0.5;

host::Image& line_image(const host::ObjectRef& line) {
    return line->require_component<host::Image>();
}

// Adds to the present fill because each routine contributes only its own frame's share.
void grow_fill(const host::ObjectRef& line, float amount) {
    host::Image& image = line_image(line);
    image.set_fill_amount(image.fill_amount() + amount);
}

}  // namespace

void TextManager::describe(host::Fields<TextManager>& f) {
    f.about(
        "The line and text reveal: three groups of annotation, started 1 s apart from "
        "each activation (at 1, 2, 3 s, or 2.5, 4, 5.5 s with Later2and5). In each group a "
        "first line fills in 0.5 s, a second in 1.5 s after it, and the captions fade in "
        "over 2 s. Lines are objects with an Image, captions objects with a Text.");
    f.field("Txt1", &TM::Txt1, "Caption of group 1.").carrying<host::Text>().required();
    f.field("Line1", &TM::Line1, "First line of group 1 (fills at 2 per second).")
        .carrying<host::Image>()
        .required();
    f.field("Line2", &TM::Line2, "Second line of group 1 (from 0.5 s, 1/1.5 per second).")
        .carrying<host::Image>()
        .required();
    f.field("Txt2", &TM::Txt2, "First caption of group 2.").carrying<host::Text>().required();
    f.field("Txt22", &TM::Txt22, "Second caption of group 2.").carrying<host::Text>().required();
    f.field("Line11", &TM::Line11, "First line of group 2.").carrying<host::Image>().required();
    f.field("Line22", &TM::Line22, "Second line of group 2.").carrying<host::Image>().required();
    f.field("Txt3", &TM::Txt3, "Caption of group 3.").carrying<host::Text>().required();
    f.field("Line111", &TM::Line111, "First line of group 3.").carrying<host::Image>().required();
    f.field("Line222", &TM::Line222, "Second line of group 3.").carrying<host::Image>().required();
    f.field("Later2and5", &TM::Later2and5,
            "Later timing (2.5 s, then 1.5 s apart) instead of 1 s apart; cleared on every "
            "deactivation, so only the first showing uses it.");
    // Not required, unlike the other captions: write_captions uses it only while NeedDob1 is set.
    f.field("TxtDOB1", &TM::TxtDOB1,
            "An extra caption of group 1 (dob: addition), faded with Txt1 when NeedDob1 is "
            "set.")
        .carrying<host::Text>();
    f.field("NeedDob1", &TM::NeedDob1,
            "Needs the addition of group 1: TxtDOB1 takes part; cleared on every deactivation.");
    f.field("x1", &TM::x1, "Run flag of group 1, set by the timer; cleared on deactivation.")
        .field("x2", &TM::x2, "Run flag of group 2.")
        .field("x3", &TM::x3, "Run flag of group 3.");
    f.field("m1", &TM::m1,
            "Caption alpha of group 1, rising 0.5 per second (no upper bound; drawn as at most "
            "1); reset to 0 on deactivation.")
        .field("m2", &TM::m2, "Caption alpha of group 2.")
        .field("m3", &TM::m3, "Caption alpha of group 3.");
}

void TextManager::on_enable() {
    // The flag is read twice on purpose; starting a timer does not change it,
    // so exactly one of them starts.
    if (!Later2and5) start_routine(TimerRoutine(kPlainTimer), kPlainTimer.routine);
    if (Later2and5) start_routine(TimerRoutine(kLaterTimer), kLaterTimer.routine);
    for (const Group& g : kGroups) {
        line_image(this->*g.first_line).set_fill_amount(0.0f);
        line_image(this->*g.second_line).set_fill_amount(0.0f);
    }
    // After a deactivation the counters are 0, so the captions start transparent; on the first
    // activation they show whatever m1 to m3 hold.
    for (const Group& g : kGroups)
        write_captions(g);
}

void TextManager::update() {
    // Starts a routine every frame without checking for a running one. Limiting a group to one at
    // a time would lose the shares of the frames spent waiting.
    for (const Group& g : kGroups)
        if (this->*g.run) start_routine(GroupRoutine(g), g.routine);
}

void TextManager::on_disable() {
    Later2and5 = false;
    NeedDob1 = false;
    for (const Group& g : kGroups) {
        this->*g.run = false;
        this->*g.fade = 0.0f;
    }
    // Clearing the flags only prevents new routines; the timer and those in their half-second wait
    // must be stopped too, or they could still raise flags or add fill and alpha.
    stop_all_routines();
}

host::Routine TextManager::TimerRoutine(const Timer& timer) {
    for (std::size_t i = 0; i < kGroups.size(); ++i) {
        co_await host::seconds(timer.waits[i]);
        this->*kGroups[i].run = true;
    }
}

// The parameter is a reference that outlives the co_await, so it must name an object with static
// lifetime, as the rows of kGroups are. The same holds for TimerRoutine.
host::Routine TextManager::GroupRoutine(const Group& group) {
    // Runs inside the every-frame hook that starts it.
    grow_fill(this->*group.first_line, kFirstLineRate * delta_time());
    co_await host::seconds(kSecondPhaseDelay);
    grow_fill(this->*group.second_line, delta_time() / kSecondLineSeconds);
    // The captions get the counter from before this routine's increment, so
    // the first alpha written after a run flag is set is exactly 0.
    write_captions(group);
    // At 60 fps this adds 1/120 per frame, so a caption needs 2 s to reach alpha 1, starting half
    // a second after its group's flag is raised.
    this->*group.fade += delta_time() * kFadeRate;
}

void TextManager::write_captions(const Group& group) {
    // Written as 255, not 1: the label clamps when it draws.
    const host::Color colour{255.0f, 255.0f, 255.0f, this->*group.fade};
    (this->*group.caption)->require_component<host::Text>().color = colour;
    // The null test must precede any use of the member pointer. Group 3 ends here, group 2 has no
    // condition and goes on to Txt22, and group 1 goes on only with NeedDob1.
    if (group.extra_caption == nullptr) return;
    if (group.extra_wanted != nullptr && !(this->*group.extra_wanted)) return;
    (this->*group.extra_caption)->require_component<host::Text>().color = colour;
}

}  // namespace sequences
