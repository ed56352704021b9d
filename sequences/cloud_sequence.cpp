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
    f.field("Clouds_All", &CloudTimer::Clouds_All).field("C_A", &CloudTimer::C_A);
    f.field("Cloud", &CloudTimer::Cloud).required();
    f.field("StartPos", &CloudTimer::StartPos);
    f.field("MatCloud", &CloudTimer::MatCloud).required();
    f.field("m1", &CloudTimer::m1);
    f.field("TP", &CloudTimer::TP).required();
    f.field("color_start", &CloudTimer::color_start);
    f.operation("Start", &CloudTimer::Start);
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
