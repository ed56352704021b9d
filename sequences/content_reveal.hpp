#pragma once
// The content reveal: stages the first seconds of a target's presentation by
// switching six authored objects on a fixed timeline each time its content
// root is shown, with an optional white glitch flash beside it.

#include "host/host.hpp"

namespace sequences {

class ActiveManager final : public host::Component {
public:
    host::ObjectRef OnePart;
    host::ObjectRef BlackScreen;
    host::ObjectRef Borders;
    host::ObjectRef Info;
    host::ObjectRef White_Glitch;
    host::ObjectRef Black_Glitch;
    bool wait_2 = false;
    bool wait_3 = false;
    host::ObjectRef WORK;  // carried for the scene; nothing here reads it
    bool MyGlitch = false;
    bool wait_cards_cards = false;
    bool no_cards = false;

    static void describe(host::Fields<ActiveManager>& f);

    // One more run of the timeline beside those already running.
    void StartA1();

private:
    void on_enable() override;
    void on_disable() override;

    host::Routine A_Details();
    host::Routine White_Glitch_IE();
};

}  // namespace sequences
