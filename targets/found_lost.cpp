/*
 * Switches a target's scene objects on and off as its ImageTarget reports found and lost. Creation
 * looks up the ImageTarget and subscribes both reactions, which are also exposed as operations.
 * Found starts timed routines that switch the info button and the effects object off after a wait,
 * while Lost acts at once and leaves those routines alone. The two reactions share TryToScan:
 * Found sets it, and Lost reads it when OneTime is set.
 */
#include "targets/found_lost.hpp"

namespace targets {

// The order of the field calls shows in the component listing: the command-line test reads doeh as
// fields[7], so a field inserted before it shifts that index.
void LostFound::describe(host::Fields<LostFound>& f) {
    f.about(
        "The found/lost reaction every target needs, on the same object as its "
        "ImageTarget: on found it hides the scan hint, shows the info button for 2 s, "
        "activates the content root (which starts everything below it) and optionally "
        "flashes a camera-effects object for 5 s; on lost it deactivates the content root "
        "and the info button again, so the next found replays the content.");
    f.needs_on_object<host::ImageTarget>();
    // Found and Lost use these on every found and lost (myObject unless OneTime).
    f.field("myObject", &LostFound::myObject,
            "The target's content root, authored inactive: activated on found, deactivated "
            "on lost (with OneTime: shown on lost once found, never hidden).")
        .required()
        .field("myButtonInfo", &LostFound::myButtonInfo,
               "An info button: shown for 2 s after each found (earlier 2 s waits are not "
               "cancelled, so the oldest hides it first), hidden on lost; with OneTime left "
               "shown on lost.")
        .required()
        .field("AR_Camera_Effects_And_Others", &LostFound::AR_Camera_Effects_And_Others,
               "AR camera effects and others: an object shown for 5 s after each found when "
               "need_ACEAO is set (a flash, or an EffectGlitchAR that glitches the camera).")
        .field("PanelInfo_SCAN", &LostFound::PanelInfo_SCAN,
               "The hint panel asking the user to scan a picture: hidden on found, never "
               "shown again by this component.")
        .required()
        .field("need_ACEAO", &LostFound::need_ACEAO,
               "Needs AR_Camera_Effects_And_Others: when set, each found shows that object "
               "for 5 s; when clear it is never touched.")
        .field("OneTime", &LostFound::OneTime,
               "Content that stays: found no longer activates the content root, and lost "
               "activates it once the target has been found (TryToScan), for good.")
        .field("TryToScan", &LostFound::TryToScan,
               "Set by the first found and never cleared: the target has been found at least "
               "once. Authored set, a OneTime target shows its content on its first lost.")
        .field("doeh", &LostFound::doeh,
               "The event handler: the ImageTarget on this component's own object, looked up "
               "and subscribed to when the component is created (the authored value is "
               "replaced). Without one, only forced losts reach this component.");
    f.operation("Found", &LostFound::Found,
                "The found reaction, also run by the ImageTarget's found event: hide "
                "PanelInfo_SCAN, set TryToScan, show myButtonInfo for 2 s, activate myObject "
                "(unless OneTime), start the 5 s camera-effects burst (with need_ACEAO).")
        .operation("Lost", &LostFound::Lost,
                   "The lost reaction, also run by the lost event and by the menu controller "
                   "when settings or the tutorial open: show myButtonInfo, then (unless "
                   "OneTime) hide myObject and myButtonInfo; with OneTime, show myObject once "
                   "found.");
}

void LostFound::on_create() {
    // A missing event source fails here, before anything is subscribed: the
    // reaction then runs only when the menu controller forces it lost.
    doeh = &object().require_component<host::ImageTarget>();
    // Both callbacks capture this, and the connections are kept in members so that they belong to
    // the component, not to this call.
    found_ = doeh->found.subscribe(*this, "Found", [this] { Found(); });
    lost_ = doeh->lost.subscribe(*this, "Lost", [this] { Lost(); });
}

void LostFound::Found() {
    PanelInfo_SCAN->set_active(false);
    TryToScan = true;
    // Switched off before TxtUpdate switches it on, so a button still shown from an earlier find
    // gets a fresh activation.
    myButtonInfo->set_active(false);
    // Earlier TxtUpdate routines are left running: the oldest one pending
    // hides the button first.
    start_routine(TxtUpdate(), "TxtUpdate");
    if (!OneTime) myObject->set_active(true);
    if (need_ACEAO) start_routine(GlitchEffect(), "GlitchEffect");
}

void LostFound::Lost() {
    // Shown even when hidden again at once: whatever the button carries sees
    // its activation and deactivation hooks.
    myButtonInfo->set_active(true);
    if (!OneTime) {
        myObject->set_active(false);
        myButtonInfo->set_active(false);
        return;
    }
    // With OneTime and no find yet, a forced loss shows the button but leaves the content as it
    // was.
    if (TryToScan) myObject->set_active(true);
}

// Each call waits on its own. Finds at 0 s and 1.5 s start two routines: the first hides the
// button at 2 s, only 0.5 s after the second find, and the second hides it again at 3.5 s.
host::Routine LostFound::TxtUpdate() {
    myButtonInfo->set_active(true);
    co_await host::seconds(2.0);
    myButtonInfo->set_active(false);
}

// Bursts overlap in the same way: finds at 0 s and 3 s switch the object off at 5 s and again at 8
// s. Lost does not touch this object, so a burst outlasts a loss.
host::Routine LostFound::GlitchEffect() {
    AR_Camera_Effects_And_Others->set_active(true);
    co_await host::seconds(5.0);
    AR_Camera_Effects_And_Others->set_active(false);
}

}  // namespace targets
