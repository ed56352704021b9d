#include "sequences/timed_toggles.hpp"

namespace sequences {

namespace {

constexpr double kSwitchSeconds = 2.0;
constexpr double kFlashOpening = 1.3;
constexpr double kFlashOpeningShort = 1.26;
constexpr double kFlashStep = 0.05;
constexpr int kFlashRepeats = 7;
constexpr double kStripesAfter = 2.0;
constexpr double kPhoneAfterStripes = 2.8;

}  // namespace

void OnOff::describe(host::Fields<OnOff>& f) {
    f.field("Part1", &OnOff::Part1).required();
    f.field("Part2", &OnOff::Part2).required();
}

void OnOff::start() {
    start_routine(OnOff1(), "OnOff1");
}

host::Routine OnOff::OnOff1() {
    Part1->set_active(true);
    Part2->set_active(false);
    co_await host::seconds(kSwitchSeconds);
    Part1->set_active(false);
    Part2->set_active(true);
}

void PahPahPah::describe(host::Fields<PahPahPah>& f) {
    f.field("Pah", &PahPahPah::Pah).required();
    f.field("time_minimum", &PahPahPah::time_minimum);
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
    Pah->set_active(false);
    start_flashing();  // a fresh routine for the next cycle, not a recursion
}

void OnDestroyMe::describe(host::Fields<OnDestroyMe>& f) {
    f.field("Timer_To_Death", &OnDestroyMe::Timer_To_Death);
    f.field("ObjMe", &OnDestroyMe::ObjMe).required();
}

void OnDestroyMe::on_enable() {
    start_routine(DestroyMe(), "DestroyMe");
}

void OnDestroyMe::on_disable() {
    stop_all_routines();
    ObjMe->set_active(true);
}

host::Routine OnDestroyMe::DestroyMe() {
    co_await host::seconds(Timer_To_Death);  // the value at the start
    ObjMe->set_active(false);
}

void DestroyTime::describe(host::Fields<DestroyTime>& f) {
    f.field("x", &DestroyTime::x);
}

void DestroyTime::update() {
    x -= delta_time();
    if (x <= 0.0f) object().destroy();
}

void RawCircle::describe(host::Fields<RawCircle>& f) {
    f.field("BlackPhone_Image", &RawCircle::BlackPhone_Image).required();
    f.field("WhiteFON", &RawCircle::WhiteFON).required();
    f.field("POLOSKI", &RawCircle::POLOSKI).required();
}

void RawCircle::on_enable() {
    sequence_ = start_routine(IEBF(), "IEBF");
}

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
    POLOSKI->set_active(false);
    BlackPhone_Image->set_active(true);
    WhiteFON->set_active(false);
}

}  // namespace sequences
