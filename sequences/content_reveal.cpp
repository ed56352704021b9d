#include "sequences/content_reveal.hpp"

// Frame arithmetic at 60 fps, activation in frame f (P = the black screen's
// frame: f + 150 with no flag, f + 282 with wait_cards_cards, f + 60 with
// wait_3, f + 192 with both):
//   OnePart hidden at P + 60, P + 252, P + 300; Borders at P + 303;
//   Black_Glitch (or Info with wait_3) at P + 321; Info at P + 321 (+ 6 with
//   wait_2); the timeline ends 180 frames later.
//   The white flash shows in f + 18 and hides in f + 258.
// Every wait is an authored float; a skipped wait costs no frame.

namespace sequences {

void ActiveManager::describe(host::Fields<ActiveManager>& f) {
    f.field("OnePart", &ActiveManager::OnePart).required();
    f.field("BlackScreen", &ActiveManager::BlackScreen).required();
    f.field("Borders", &ActiveManager::Borders).required();
    f.field("Info", &ActiveManager::Info).required();
    f.field("White_Glitch", &ActiveManager::White_Glitch);
    // Switched off at the end of every run, whatever the flags.
    f.field("Black_Glitch", &ActiveManager::Black_Glitch).required();
    f.field("wait_2", &ActiveManager::wait_2)
        .field("wait_3", &ActiveManager::wait_3)
        .field("WORK", &ActiveManager::WORK)
        .field("MyGlitch", &ActiveManager::MyGlitch)
        .field("wait_cards_cards", &ActiveManager::wait_cards_cards)
        .field("no_cards", &ActiveManager::no_cards);
    f.operation("StartA1", &ActiveManager::StartA1);
}

void ActiveManager::StartA1() {
    start_routine(A_Details(), "A_Details");
}

void ActiveManager::on_enable() {
    start_routine(A_Details(), "A_Details");
    start_routine(White_Glitch_IE(), "White_Glitch_IE");
}

void ActiveManager::on_disable() {
    BlackScreen->set_active(false);
    Borders->set_active(false);
    stop_all_routines();
}

// Steps by number, as tests and sessions name them: 1 info off and part on;
// 2-4 the opening waits; 5 black screen and borders; 7, 9 and 11 part off
// (with the info or the borders again at 7 and 9, by flags); 13 borders;
// 15 black glitch, or info with wait_3; 17 info; 19 black glitch off.
host::Routine ActiveManager::A_Details() {
    Info->set_active(false);
    OnePart->set_active(true);
    if (!wait_3) co_await host::seconds(2.5f);
    if (wait_cards_cards) co_await host::seconds(2.2f);
    if (wait_3) co_await host::seconds(1.0f);
    BlackScreen->set_active(true);
    Borders->set_active(true);
    co_await host::seconds(1.0f);

    OnePart->set_active(false);
    if (no_cards) Info->set_active(true);
    if (wait_3 && wait_cards_cards) Borders->set_active(true);
    co_await host::seconds(3.2f);

    // The repeated hides and shows matter when another run, or another
    // component, has switched the object back in between.
    OnePart->set_active(false);
    if (wait_3 && !wait_cards_cards) Borders->set_active(true);
    co_await host::seconds(0.8f);

    OnePart->set_active(false);
    co_await host::seconds(0.05f);

    Borders->set_active(true);
    co_await host::seconds(0.3f);

    if (wait_3) {
        Info->set_active(true);
    } else {
        Black_Glitch->set_active(true);
    }
    if (wait_2) co_await host::seconds(0.1f);
    Info->set_active(true);
    co_await host::seconds(3.0f);

    // Also when this run never showed it: a glitch left by an earlier,
    // interrupted run goes off here.
    Black_Glitch->set_active(false);
}

host::Routine ActiveManager::White_Glitch_IE() {
    if (!MyGlitch) co_return;
    co_await host::seconds(0.3f);
    White_Glitch->set_active(true);
    co_await host::seconds(4.0f);
    White_Glitch->set_active(false);
}

}  // namespace sequences
