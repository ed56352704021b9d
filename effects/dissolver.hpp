#pragma once
// The dissolve controller: ramps the float property "_DissolveAmount" of the
// own material copies of a set of renderers between 0 (materialised) and 1
// (dissolved), one step per frame over `Duration` seconds.
//
// Two ways to toggle:
// - `MaterializeDissolve()` starts a ramp at once, refused (false) while an
//   earlier immediate ramp is still running;
// - `QueueMaterializeDissolve()` appends a toggle to `routineQueue`, which
//   `RoutineCoordinator` works off one at a time, each entry beginning once
//   the one before has ended; the direction is chosen when it begins.
//
// Ramp timing, d = fadeDuration, steady frame time t: the first step runs
// inside the toggling call and already adds that frame's frame time, so it
// writes t/d; one write per frame follows, the last (exactly 1, or 0) in the
// step where the elapsed time first reaches d; the ramp ends one frame later.
// The elapsed time is a float sum of frame times, so at 60 fps 162 steps of
// 1/60 fall just short of 2.7: a 2.7 s ramp begun in frame f writes in
// f .. f + 162 (1 in the last) and ends in f + 163. At 4 fps (0.25 s, exact)
// a 2 s ramp writes in f .. f + 7 and ends in f + 8. A ramp of d <= 0 (or
// NaN) sets its flags and ends inside its first step, writing nothing.
//
// Rules of this implementation where the plain recipe goes wrong:
// - The renderers and their own material copies are collected before
//   `RoutineCoordinator` is started, so a toggle queued before the start
//   hook already drives the materials, and the start hook's reset of the
//   direction flag never contradicts a ramp begun before it.
// - An immediate toggle that the host refuses to start (the object is
//   inactive) restores `m_Finished` and returns false, instead of leaving
//   every later toggle refused.
// - A queued toggle is only its fade duration: the queue holds the numbers
//   and the coordinator makes each routine when it begins. After the first
//   deactivation the coordinator is gone for good, so the queue only grows
//   (four bytes per entry, freed with the component).
// - `materials` holds the copies themselves: one whose renderer later gets
//   another material or is destroyed still takes the writes, unseen.

#include <cstdint>
#include <vector>

#include "host/host.hpp"

namespace effects {

enum class MeshesDetection : std::int32_t {
    GetComponents = 0,
    GetComponentsInChildren = 1,
    GetComponentsInParents = 2,
};

enum class MeshRenderType : std::int32_t {
    MeshRenderer = 0,
    SkinnedMeshRenderer = 1,
};

class Dissolver final : public host::Component {
public:
    float Duration = 2.7f;
    MeshesDetection meshesDetection = MeshesDetection::GetComponents;
    MeshRenderType meshRenderType = MeshRenderType::MeshRenderer;
    // The fade durations of the queued toggles, oldest first; others read
    // only its length.
    std::vector<float> routineQueue;

    static void describe(host::Fields<Dissolver>& f);

    bool MaterializeDissolve();
    void QueueMaterializeDissolve();

private:
    enum class Direction { Materialize, Dissolve, Toggle };

    void start() override;
    void on_disable() override;

    void collect_materials();
    template <class R>
    void collect_renderers(std::vector<host::Ref<R>>& out);

    host::Routine RoutineCoordinator();
    host::Routine Materialize(float fadeDuration);
    host::Routine Dissolve(float fadeDuration);
    host::Routine QueueMaterializeDissolve(float fadeDuration);
    // The body the three ramps share.
    host::Routine ramp(float fadeDuration, Direction direction);
    void write_amount();

    std::vector<host::Ref<host::MeshRenderer>> meshRenderers;
    std::vector<host::Ref<host::SkinnedMeshRenderer>> skinnedMeshRenderers;
    std::vector<host::MaterialPtr> materials;
    bool m_Materialized = true;
    bool m_Dissolved = false;
    float m_DissolveAmount = 0.0f;
    bool m_Finished = true;
};

}  // namespace effects
