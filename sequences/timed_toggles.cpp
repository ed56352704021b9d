/*
 * Switches objects on and off after fixed or authored delays. Four of the five components put
 * their waits in a routine: two start it from start(), so once, and two from on_enable(), so at
 * each activation. Those last two also have an on_disable() that stops the routine and puts the
 * objects back. The fifth has no routine and counts a field down in update(). The components share
 * no state.
 */
#include "sequences/timed_toggles.hpp"

namespace sequences {

namespace {

constexpr double kSwitchSeconds = 2.0;
constexpr double kFlashOpening = 1.3;
constexpr double kFlashOpeningShort = 1.26;
constexpr double kFlashStep = 0.05;
// Counts the repeats after the first showing, so a cycle has 1 + 7 = 8 steps of 0.05 s, which make
// up the 0.4 s flash.
constexpr int kFlashRepeats = 7;
constexpr double kStripesAfter = 2.0;
// Counted from the stripes, not from the activation: 2.0 + 2.8 = 4.8 s. The description texts
// spell such sums out by hand and must change with the constants.
constexpr double kPhoneAfterStripes = 2.8;

}  // namespace

void OnOff::describe(host::Fields<OnOff>& f) {
    f.about(
        "The two-part switch, from its first start only: shows Part1 and hides Part2, and "
        "2 s later the other way round.");
    f.field("Part1", &OnOff::Part1, "Shown first, hidden after 2 s.").required();
    f.field("Part2", &OnOff::Part2, "Hidden first, shown after 2 s.").required();
}

void OnOff::start() {
    start_routine(OnOff1(), "OnOff1");
}

// A routine runs up to its first wait when it is started, so both parts are already set when
// start() returns.
host::Routine OnOff::OnOff1() {
    Part1->set_active(true);
    Part2->set_active(false);
    co_await host::seconds(kSwitchSeconds);
    Part1->set_active(false);
    Part2->set_active(true);
}

void PahPahPah::describe(host::Fields<PahPahPah>& f) {
    f.about(
        "The repeating flash (\"pah pah pah\"), from its first start: every 1.7 s shows "
        "Pah for the last 0.4 s, re-activating it every 0.05 s (its hooks run each time), "
        "for as long as its object stays active.");
    f.field("Pah", &PahPahPah::Pah, "The object flashed.").required();
    f.field("time_minimum", &PahPahPah::time_minimum,
            "Shortens the wait of each cycle from 1.3 s to 1.26 s (cycles of 1.66 s).");
}

void PahPahPah::start() {
    start_flashing();
}

void PahPahPah::start_flashing() {
    start_routine(PahIE(), "PahIE");
}

host::Routine PahPahPah::PahIE() {
    // The flag is read before each opening wait: set during the long one, it
    // adds the short one to that cycle.
    if (!time_minimum) co_await host::seconds(kFlashOpening);
    // With the flag set during the long wait, the opening of that cycle lasts 1.3 + 1.26 = 2.56 s.
    if (time_minimum) co_await host::seconds(kFlashOpeningShort);
    Pah->set_active(true);
    co_await host::seconds(kFlashStep);
    for (int i = 0; i < kFlashRepeats; ++i) {
        // Off and on in one step: never drawn hidden, but everything below
        // it runs its deactivation and activation hooks again.
        Pah->set_active(false);
        Pah->set_active(true);
        co_await host::seconds(kFlashStep);
    }
    // Keeps Pah hidden through the next opening wait. The first cycle has no such step before it,
    // so there Pah waits in the state the scene gave it.
    Pah->set_active(false);
    start_flashing();  // a fresh routine for the next cycle, not a recursion
}

void OnDestroyMe::describe(host::Fields<OnDestroyMe>& f) {
    f.about(
        "The timed hider: hides ObjMe Timer_To_Death seconds after each activation and "
        "shows it again on deactivation.");
    f.field("Timer_To_Death", &OnDestroyMe::Timer_To_Death,
            "Seconds from activation to hiding ObjMe (read when the wait starts).");
    f.field("ObjMe", &OnDestroyMe::ObjMe, "The object hidden, and shown on deactivation.")
        .required();
}

void OnDestroyMe::on_enable() {
    start_routine(DestroyMe(), "DestroyMe");
}

void OnDestroyMe::on_disable() {
    // Must come before ObjMe is shown: where ObjMe is this component's own object, showing it runs
    // on_enable() and starts a new hide, which a later stop would cancel as well.
    stop_all_routines();
    ObjMe->set_active(true);
}

host::Routine OnDestroyMe::DestroyMe() {
    co_await host::seconds(Timer_To_Death);  // the value at the start
    ObjMe->set_active(false);
}

void DestroyTime::describe(host::Fields<DestroyTime>& f) {
    f.about(
        "The self-destruct timer: removes its own object, for good, once it has been "
        "active for x seconds in all.");
    f.field("x", &DestroyTime::x,
            "Seconds of active time left, lowered every frame and kept across showings.");
}

void DestroyTime::update() {
    x -= delta_time();
    // Tested after the subtraction, so an x of 0 or less removes the object in its first active
    // frame.
    if (x <= 0.0f) object().destroy();
}

void RawCircle::describe(host::Fields<RawCircle>& f) {
    f.about(
        "The phone screen sequence: 2 s after each activation shows the stripes, 2.8 s "
        "later hides them and the white background and shows the black phone image. "
        "Deactivation resets all three.");
    f.field("BlackPhone_Image", &RawCircle::BlackPhone_Image,
            "The black phone image, shown at 4.8 s; hidden on deactivation.")
        .required();
    f.field("WhiteFON", &RawCircle::WhiteFON,
            "The white background (fon: background), hidden at 4.8 s; shown on deactivation.")
        .required();
    f.field("POLOSKI", &RawCircle::POLOSKI,
            "The stripes (poloski), shown from 2 s to 4.8 s; hidden on deactivation.")
        .required();
}

void RawCircle::on_enable() {
    sequence_ = start_routine(IEBF(), "IEBF");
}

// Restores the starting look whichever step the sequence had reached, so the next activation
// begins from the same state.
void RawCircle::on_disable() {
    POLOSKI->set_active(false);
    BlackPhone_Image->set_active(false);
    WhiteFON->set_active(true);
    stop_routine(sequence_);
}

host::Routine RawCircle::IEBF() {
    co_await host::seconds(kStripesAfter);
    POLOSKI->set_active(true);
    co_await host::seconds(kPhoneAfterStripes);
    // No wait separates these three switches, so no frame falls between the stripes going and the
    // phone image appearing.
    POLOSKI->set_active(false);
    BlackPhone_Image->set_active(true);
    WhiteFON->set_active(false);
}

}  // namespace sequences
