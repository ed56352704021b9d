#pragma once
// The drag-controlled machine (`TouchController`): sits on a UI drag surface
// and raises or lowers the moving part `MUpDown` while a finger drags
// vertically over it, with two travel gauges moved in step.
//
// Every frame: yMax ← (world y of CubeMax ≥ 2500), yMin ← (world y of
// CubeMin > 30). A NaN height leaves yMax as it was and clears yMin.
// Each drag event (dx, dy), with s = 1200 × the scaled frame time of the
// frame it arrives in (20 units per event at 60 fps, 0 in frame 0 and at a
// time scale of 0):
//   |dx| > |dy|          nothing (the diagonal counts as vertical);
//   dy > 0, yMin clear   MUpDown +s, log "1", CubeMax −s, CubeMin +s;
//   dy < 0, yMax clear   CubeMax +s, CubeMin −s, MUpDown −s;
//   otherwise            nothing.
// Moves are along each object's own up axis in world units (its rotation
// applied, its scale not). Drag events arrive in the frame's event phase,
// before every-frame hooks, so they see the flags of the previous frame (the
// authored ones before the first step) and the travel can pass a limit by one
// step. Events reach the machine while it is active and enabled, as the UI
// layer delivers them to live handlers only.

#include "host/host.hpp"

namespace spatial {

class TouchController final : public host::Component {
public:
    host::ObjectRef Maschine;  // held for the content; not read
    host::ObjectRef MUpDown;
    host::ObjectRef CubeMax;
    host::ObjectRef CubeMin;
    bool yMax = false;
    bool yMin = false;

    static void describe(host::Fields<TouchController>& f);

    static constexpr float kSpeed = 1200.0f;  // world units per scaled second
    static constexpr float kMaxHeight = 2500.0f;
    static constexpr float kMinHeight = 30.0f;

private:
    void on_create() override;
    void update() override;

    void OnBeginDrag(host::Vec2 delta);
    void OnDrag(host::Vec2 delta);

    host::Connection begin_drag_;
    host::Connection drag_;
};

}  // namespace spatial
