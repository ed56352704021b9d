#include "sequences/cloud_sequence.hpp"

// Frame arithmetic at 60 fps, a pass begun in frame f: Cloud (and C_A)
// shows in f + 90, the pass ends in f + 270 and the next begins in that same
// frame, so pass p ends in frame s + 270·(p + 1) for a start hook in frame s.
// The ramp writes 0/255 … 70/255 in frames f + 271 … f + 341 (one step per
// frame, whatever the frame rate) and m1 settles at 70 in f + 342.

namespace sequences {

namespace {

constexpr float kRampEnd = 71.0f;   // m1 at or past this ends a ramp
constexpr float kRampRest = 70.0f;  // where m1 stays between ramps
constexpr float kWhite = 255.0f;    // written as is: colours are unclamped

}  // namespace

void CloudTimer::describe(host::Fields<CloudTimer>& f) {
    f.about(
        "The cloud sequence, from its first start: endless 4.5 s passes, the cloud hidden "
        "1.5 s, shown 3 s, then moved back to its start position, made transparent and "
        "faded up to 70/255 over 71 frames (logging \"Переместил\", \"moved\", per pass). "
        "Put it beside the cloud, not on it: hiding the cloud would stop it.");
    f.field("Clouds_All", &CloudTimer::Clouds_All,
            "All clouds: also shows C_A 1.5 s into every pass.")
        .field("C_A", &CloudTimer::C_A,
               "Clouds all: the object shown with Clouds_All (never hidden again).");
    f.field("Cloud", &CloudTimer::Cloud, "The cloud shown, hidden and moved back.").required();
    f.field("StartPos", &CloudTimer::StartPos,
            "The start position (world), taken from TP when the component is created.");
    f.field("MatCloud", &CloudTimer::MatCloud,
            "The shared material whose main colour is faded (white at 255, alpha m1 / 255).")
        .required();
    f.field("m1", &CloudTimer::m1,
            "Fade step, one per frame: alpha m1 / 255, from 0 to 70 after every pass.");
    f.field("TP", &CloudTimer::TP, "Transform point: the object marking the start position.")
        .required();
    f.field("color_start", &CloudTimer::color_start,
            "While set, the fade runs; set at each pass's end, cleared when the fade completes.");
    f.operation("Start", &CloudTimer::Start,
                "Begin one more pass beside any running (also what every pass's end does).");
}

void CloudTimer::on_create() {
    StartPos = TP->transform().position();
}

void CloudTimer::start() {
    Start();
}

void CloudTimer::Start() {
    if (Clouds_All) start_routine(C_all_a(), "C_all_a");
    start_routine(DesCl(), "DesCl");
    m1 = 0.0f;
}

void CloudTimer::update() {
    if (m1 >= kRampEnd) {
        color_start = false;
        m1 = kRampRest;
        return;
    }
    if (!color_start) return;
    cloud_material().set_color(host::Color{kWhite, kWhite, kWhite, m1 / 255.0f});
    m1 += 1.0f;
    if (m1 >= kRampEnd) color_start = false;
}

host::Material& CloudTimer::cloud_material() const {
    if (!MatCloud) throw host::MissingReference("missing reference 'MatCloud': not set");
    return *MatCloud;
}

host::Routine CloudTimer::DesCl() {
    co_await host::seconds(1.5f);
    Cloud->set_active(true);
    co_await host::seconds(3.0f);
    cloud_material().set_color(host::Color{kWhite, kWhite, kWhite, 0.0f});
    color_start = true;
    Cloud->transform().set_position(StartPos);
    log("Переместил");
    // The next pass starts before the cloud hides: a component sitting on
    // the cloud (or below it) stops its own new pass here.
    Start();
    Cloud->set_active(false);
}

host::Routine CloudTimer::C_all_a() {
    co_await host::seconds(1.5f);
    C_A->set_active(true);
}

}  // namespace sequences
