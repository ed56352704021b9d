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
    f.about(
        "The content reveal: on each activation stages the first seconds of a target's "
        "content on a fixed timeline: the first part at 0 s, a black screen and borders at "
        "2.5 s, the part hidden from 3.5 s, info and a black glitch at 7.85 s, the end at "
        "10.85 s. Flags choose variants; an optional white glitch flashes beside it. "
        "Deactivation hides the black screen and borders and stops it.");
    f.field("OnePart", &ActiveManager::OnePart,
            "The first part of the content: shown at 0 s, hidden 1 s after the black screen.")
        .required();
    f.field("BlackScreen", &ActiveManager::BlackScreen,
            "A black screen, shown at 2.5 s (see the wait flags) and hidden on deactivation.")
        .required();
    f.field("Borders", &ActiveManager::Borders,
            "A frame of borders, shown with the black screen (and again later); hidden on "
            "deactivation.")
        .required();
    f.field("Info", &ActiveManager::Info,
            "An info object: hidden at 0 s, shown near the end (5.35 s after the black "
            "screen; already 1 s after it with no_cards).")
        .required();
    f.field("White_Glitch", &ActiveManager::White_Glitch,
            "White glitch overlay, shown from 0.3 s to 4.3 s when MyGlitch is set.");
    // Switched off at the end of every run, whatever the flags.
    f.field("Black_Glitch", &ActiveManager::Black_Glitch,
            "Black glitch overlay, shown for the last 3 s of the timeline (not with wait_3); "
            "switched off at every run's end.")
        .required();
    f.field("wait_2", &ActiveManager::wait_2,
            "Adds 0.1 s before the final showing of Info (and to the end).")
        .field("wait_3", &ActiveManager::wait_3,
               "Replaces the 2.5 s opening wait by 1 s just before the black screen; shows Info "
               "instead of Black_Glitch near the end.")
        .field("WORK", &ActiveManager::WORK, "Carried for the scene; nothing reads it.")
        .field("MyGlitch", &ActiveManager::MyGlitch, "My glitch: enables the White_Glitch flash.")
        .field("wait_cards_cards", &ActiveManager::wait_cards_cards,
               "Wait for the cards: adds 2.2 s before the black screen.")
        .field("no_cards", &ActiveManager::no_cards,
               "No cards: shows Info already 1 s after the black screen.");
    f.operation("StartA1", &ActiveManager::StartA1,
                "Start one more run of the timeline beside any running (nothing is stopped).");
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
