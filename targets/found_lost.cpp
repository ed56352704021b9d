#include "targets/found_lost.hpp"

namespace targets {

void LostFound::describe(host::Fields<LostFound>& f) {
    // Found and Lost use these on every found and lost (myObject unless OneTime).
    f.field("myObject", &LostFound::myObject)
        .required()
        .field("myButtonInfo", &LostFound::myButtonInfo)
        .required()
        .field("AR_Camera_Effects_And_Others", &LostFound::AR_Camera_Effects_And_Others)
        .field("PanelInfo_SCAN", &LostFound::PanelInfo_SCAN)
        .required()
        .field("need_ACEAO", &LostFound::need_ACEAO)
        .field("OneTime", &LostFound::OneTime)
        .field("TryToScan", &LostFound::TryToScan)
        .field("doeh", &LostFound::doeh);
    f.operation("Found", &LostFound::Found).operation("Lost", &LostFound::Lost);
}

void LostFound::on_create() {
    // A missing event source fails here, before anything is subscribed: the
    // reaction then runs only when the menu controller forces it lost.
    doeh = &object().require_component<host::ImageTarget>();
    found_ = doeh->found.subscribe(*this, "Found", [this] { Found(); });
    lost_ = doeh->lost.subscribe(*this, "Lost", [this] { Lost(); });
}

void LostFound::Found() {
    PanelInfo_SCAN->set_active(false);
    TryToScan = true;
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
    if (TryToScan) myObject->set_active(true);
}

host::Routine LostFound::TxtUpdate() {
    myButtonInfo->set_active(true);
    co_await host::seconds(2.0);
    myButtonInfo->set_active(false);
}

host::Routine LostFound::GlitchEffect() {
    AR_Camera_Effects_And_Others->set_active(true);
    co_await host::seconds(5.0);
    AR_Camera_Effects_And_Others->set_active(false);
}

}  // namespace targets
