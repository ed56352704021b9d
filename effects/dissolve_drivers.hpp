#pragma once
// Two small drivers beside a dissolve controller.
//
// DemoHelper, on each activation in frame f (at 60 fps): the mesh renderer
// of its object is off from f and on again in f + 60 (1 s); from the first
// every-frame hook on it calls the controller's immediate toggle every
// frame, so one ramp begins at once and the later calls are refused while it
// runs, and it shows the controller's queue length in its label; with
// `TwoSecond` set both stop in f + 120 (2 s), when `OneSec` sets `stop` in
// the routine phase, after that frame's every-frame hook has run.
//
// MeshHack hides the renderer of its object (the skinned one when
// `SkindMeshRenderer` is set) from its activation in frame f until f + 60.

#include "effects/dissolver.hpp"
#include "host/host.hpp"

namespace effects {

class DemoHelper final : public host::Component {
public:
    host::Ref<host::Text> m_text;
    bool autom = true;
    bool TwoSecond = true;
    bool stop = false;

    static void describe(host::Fields<DemoHelper>& f);

private:
    void on_enable() override;
    void update() override;
    void on_disable() override;

    host::Routine MeshMinus();
    host::Routine OneSec();

    // Looked up on every activation; empty when the object has none.
    host::Ref<Dissolver> dissolver;
};

class MeshHack final : public host::Component {
public:
    bool SkindMeshRenderer = false;

    static void describe(host::Fields<MeshHack>& f);

private:
    void on_enable() override;

    host::Routine IEMesh();
};

}  // namespace effects
