#include "sequences/rocket_sequence.hpp"

// Frame arithmetic at 60 fps, activation in frame f: R2 swaps in f + 90,
// R1 and R3 reach the 2 s mark in f + 120. R3's waits follow one another,
// so with a spacing of T s (T·60 whole) entry k of Others_OBJ shows in
// f + 120 + k·T·60; with T = 0 one entry per frame, the first in f + 121.

namespace sequences {

void RocketTimer::describe(host::Fields<RocketTimer>& f) {
    // Every variant but a mirrored one without `faster` swaps the rockets.
    f.about(
        "The rocket sequence: 2 s after each activation (1.5 s with faster) it hides "
        "Rocket1 and shows Rocket2; optionally shows further objects one by one. The only "
        "writer of the global time scale, and it only ever writes 1.");
    f.field("Rocket1", &RocketTimer::Rocket1, "The rocket shown before the swap.").required();
    f.field("Rocket2", &RocketTimer::Rocket2, "The rocket shown after the swap.").required();
    f.field("Mirror", &RocketTimer::Mirror, "Carried for the scene; nothing reads it.")
        .field("DissolversMatOBJ", &RocketTimer::DissolversMatOBJ,
               "Carried for the scene; nothing acts on its entries.")
        .field("Others_OBJ", &RocketTimer::Others_OBJ,
               "Other objects (particles, props) shown one by one from 2 s, with "
               "super_faster and IHaveParticlesAndOthers.")
        .field("Time_OthersOBJ", &RocketTimer::Time_OthersOBJ,
               "Seconds before each Others_OBJ entry. Set to 0 on every deactivation, so later "
               "showings show one entry per frame.")
        .field("faster", &RocketTimer::faster,
               "Also swaps at 1.5 s, even with mirror_another_gameOBJ.")
        .field("super_faster", &RocketTimer::super_faster,
               "Also runs the 2 s walk that can show Others_OBJ.")
        .field("mirror_another_gameOBJ", &RocketTimer::mirror_another_gameOBJ,
               "Mirrors another object: the 2 s swaps leave both rockets alone (the faster "
               "swap still happens).")
        .field("IHaveParticlesAndOthers", &RocketTimer::IHaveParticlesAndOthers,
               "I have particles and others: with super_faster, shows the Others_OBJ "
               "entries.");
}

void RocketTimer::on_enable() {
    // Each start runs its routine up to the first wait, so the time scale
    // reads 1 when this hook returns.
    start_routine(R1(), "R1");
    if (faster) start_routine(R2(), "R2");
    if (super_faster) start_routine(R3(), "R3");
}

void RocketTimer::on_disable() {
    // Later showings walk Others_OBJ with no spacing: one entry per frame.
    Time_OthersOBJ = 0.0f;
    stop_all_routines();
}

void RocketTimer::reset_time_scale() const {
    runtime().clock().set_time_scale(1.0f);
}

host::Routine RocketTimer::R1() {
    reset_time_scale();
    co_await host::seconds(2.0f);
    reset_time_scale();
    if (!mirror_another_gameOBJ) {
        Rocket1->set_active(false);
        Rocket2->set_active(true);
    }
}

host::Routine RocketTimer::R2() {
    reset_time_scale();
    co_await host::seconds(1.5f);
    reset_time_scale();
    // Swaps even for a mirrored rocket.
    Rocket1->set_active(false);
    Rocket2->set_active(true);
}

host::Routine RocketTimer::R3() {
    reset_time_scale();
    co_await host::seconds(2.0f);
    reset_time_scale();
    if (!mirror_another_gameOBJ) Rocket1->set_active(false);
    if (IHaveParticlesAndOthers) {
        // The list as it stands at the 2 s mark; the spacing as it stands
        // before each entry.
        const std::vector<host::ObjectRef> entries = Others_OBJ;
        for (const host::ObjectRef& entry : entries) {
            co_await host::seconds(Time_OthersOBJ);
            entry->set_active(true);
        }
    }
    if (!mirror_another_gameOBJ) Rocket2->set_active(true);
}

}  // namespace sequences
