/*
 * Drives two timed effects from activation hooks and routines. One component blanks its mesh for a
 * second while its per-frame hook keeps asking a neighbouring Dissolver to toggle, until a second
 * timer raises a shared stop flag. The other only blinks a renderer. Both switch renderers through
 * one helper, and each hide is paired with a routine that waits and shows again.
 */
#include "effects/dissolve_drivers.hpp"

#include <string>

namespace effects {

namespace {

// Switches the renderer of the given kind on `o` on or off; a missing one
// is a failure of the calling step.
void show_renderer(const host::Object& o, bool skinned, bool shown) {
    if (skinned) {
        o.require_component<host::SkinnedMeshRenderer>().set_enabled(shown);
    } else {
        o.require_component<host::MeshRenderer>().set_enabled(shown);
    }
}

}  // namespace

void DemoHelper::describe(host::Fields<DemoHelper>& f) {
    f.about(
        "The dissolve driver, beside a Dissolver and a MeshRenderer on one object: each "
        "activation hides the mesh for 1 s and toggles the Dissolver every frame for 2 s, "
        "so one dissolve plays (0 to 1 over its Duration); shows the Dissolver's queue "
        "length in an optional label.");
    f.needs_on_object<Dissolver>().needs_on_object<host::MeshRenderer>();
    f.state("dissolver", &DemoHelper::dissolver,
            "The Dissolver on this object, looked up on every activation.")
        .field("m_text", &DemoHelper::m_text,
               "Optional label showing how many queued toggles wait.")
        .field("autom", &DemoHelper::autom,
               "Automatic: when clear, the Dissolver is never toggled.")
        .field("TwoSecond", &DemoHelper::TwoSecond,
               "Stops toggling 2 s after each activation; when clear, ramps alternate without "
               "end while shown.")
        .field("stop", &DemoHelper::stop,
               "Set 2 s after activation (with TwoSecond): the every-frame work stops.");
}

void DemoHelper::on_enable() {
    start_routine(MeshMinus(), "MeshMinus");
    dissolver = get_component<Dissolver>();
    if (TwoSecond) start_routine(OneSec(), "OneSec");
    stop = false;
}

void DemoHelper::update() {
    if (stop) return;
    if (m_text) m_text->text = std::to_string(dissolver->routineQueue.size());
    // Called every frame without checking the result: a toggle is refused while a ramp runs, and
    // the first call after it ends starts the opposite one. A Duration of 0.5 s thus gives about
    // four ramps in 2 s.
    if (dissolver && autom)
        invoke(*dissolver, &Dissolver::MaterializeDissolve, "MaterializeDissolve");
}

// Stopping the routines also drops a pending OneSec, which could otherwise set stop early in the
// next activation.
void DemoHelper::on_disable() {
    stop = false;
    stop_all_routines();
}

host::Routine DemoHelper::MeshMinus() {
    show_renderer(object(), false, false);
    co_await host::seconds(1.0f);
    // Toggling does not wait for this: with a Duration of 2 s the amount is already near 0.5 when
    // the mesh reappears.
    show_renderer(object(), false, true);
}

host::Routine DemoHelper::OneSec() {
    co_await host::seconds(2.0f);
    // Ends only the calls from update; a ramp already begun runs on in the Dissolver.
    stop = true;
}

void MeshHack::describe(host::Fields<MeshHack>& f) {
    f.about("The mesh blink: hides its object's renderer for 1 s after each activation.");
    f.needs_on_object<host::Renderer>();
    f.field("SkindMeshRenderer", &MeshHack::SkindMeshRenderer,
            "Skinned mesh renderer: blink the SkinnedMeshRenderer instead of the "
            "MeshRenderer.");
}

void MeshHack::on_enable() {
    show_renderer(object(), SkindMeshRenderer, false);
    start_routine(IEMesh(), "IEMesh");
}

host::Routine MeshHack::IEMesh() {
    // The kind is fixed as the blink begins: a flag changed during the
    // second does not leave the other renderer switched on.
    const bool skinned = SkindMeshRenderer;
    co_await host::seconds(1.0f);
    show_renderer(object(), skinned, true);
}

}  // namespace effects
