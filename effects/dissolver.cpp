#include "effects/dissolver.hpp"

namespace host {

template <>
struct EnumNames<effects::MeshesDetection> {
    using E = effects::MeshesDetection;
    static constexpr std::pair<std::string_view, E> values[] = {
        {"GetComponents", E::GetComponents},
        {"GetComponentsInChildren", E::GetComponentsInChildren},
        {"GetComponentsInParents", E::GetComponentsInParents},
    };
};

template <>
struct EnumNames<effects::MeshRenderType> {
    using E = effects::MeshRenderType;
    static constexpr std::pair<std::string_view, E> values[] = {
        {"MeshRenderer", E::MeshRenderer},
        {"SkinnedMeshRenderer", E::SkinnedMeshRenderer},
    };
};

}  // namespace host

namespace effects {

namespace {

constexpr const char* kDissolveAmount = "_DissolveAmount";

}  // namespace

void Dissolver::describe(host::Fields<Dissolver>& f) {
    f.about(
        "The dissolve controller: toggles meshes between materialised and dissolved by "
        "ramping the float \"_DissolveAmount\" (0 materialised, 1 dissolved) of its "
        "renderers' own material copies over Duration seconds, one write per frame. "
        "Renderers are collected once, at its first start; deactivation resets it to "
        "materialised and idle.");
    f.state("meshRenderers", &Dissolver::meshRenderers,
            "The MeshRenderers collected at start (with meshRenderType MeshRenderer).")
        .state("skinnedMeshRenderers", &Dissolver::skinnedMeshRenderers,
               "The SkinnedMeshRenderers collected at start.")
        .state("materials", &Dissolver::materials,
               "Every slot of every collected renderer, as that renderer's own copy.")
        .field("Duration", &Dissolver::Duration,
               "Seconds of one ramp, read when a toggle is made (0 or less: no ramp).")
        .positive()
        .field("meshesDetection", &Dissolver::meshesDetection,
               "Where renderers are collected: GetComponents on this object, "
               "GetComponentsInChildren also on its descendants active at start, "
               "GetComponentsInParents also on its ancestors.")
        .field("meshRenderType", &Dissolver::meshRenderType,
               "Which renderers are collected: MeshRenderer or SkinnedMeshRenderer.")
        .state("m_Materialized", &Dissolver::m_Materialized,
               "The last ramp begun materialises (exactly one of this and m_Dissolved is set).")
        .state("m_Dissolved", &Dissolver::m_Dissolved, "The last ramp begun dissolves.")
        .state("m_DissolveAmount", &Dissolver::m_DissolveAmount, "The value last written, 0 to 1.")
        .state("m_Finished", &Dissolver::m_Finished,
               "No immediate ramp is running, so MaterializeDissolve is accepted.")
        .state("routineQueue", &Dissolver::routineQueue,
               "Queued toggles waiting, as their ramp seconds; worked off one by one until the "
               "first deactivation, only growing after it.");
    f.operation("MaterializeDissolve", &Dissolver::MaterializeDissolve,
                "Toggle now: dissolve if materialised, materialise if dissolved; returns false "
                "and does nothing while an immediate ramp is running.")
        .operation("QueueMaterializeDissolve", &Dissolver::QueueMaterializeDissolve,
                   "Queue a toggle with the current Duration; its direction is decided when it "
                   "begins.");
}

bool Dissolver::MaterializeDissolve() {
    if (!m_Finished) return false;
    m_Finished = false;
    // Duration is read now, not when the ramp steps.
    const float fadeDuration = Duration;
    host::RoutineId started{};
    if (m_Dissolved) {
        started = start_routine(Materialize(fadeDuration), "Materialize");
    } else if (m_Materialized) {
        started = start_routine(Dissolve(fadeDuration), "Dissolve");
    }
    if (!started && !m_Finished) {
        // The host started nothing (the object is inactive): no ramp will
        // ever set the flag again, so the toggle did not happen. A ramp that
        // ended inside its first step has set it already.
        m_Finished = true;
        return false;
    }
    return true;
}

void Dissolver::QueueMaterializeDissolve() {
    routineQueue.push_back(Duration);
}

void Dissolver::start() {
    collect_materials();
    // A ramp begun before this hook has already set the direction flags;
    // setting m_Materialized then would leave both flags set.
    if (!m_Dissolved) m_Materialized = true;
    start_routine(RoutineCoordinator(), "RoutineCoordinator");
}

void Dissolver::on_disable() {
    stop_all_routines();
    m_DissolveAmount = 0.0f;
    m_Materialized = true;
    m_Dissolved = false;
    m_Finished = true;
}

void Dissolver::collect_materials() {
    materials.clear();
    const auto append_copies = [this](host::Renderer& r) {
        for (const host::MaterialPtr& m : r.materials())
            materials.push_back(m);
    };
    if (meshRenderType == MeshRenderType::MeshRenderer) {
        collect_renderers(meshRenderers);
        for (const auto& r : meshRenderers)
            append_copies(*r);
    } else {
        collect_renderers(skinnedMeshRenderers);
        for (const auto& r : skinnedMeshRenderers)
            append_copies(*r);
    }
}

template <class R>
void Dissolver::collect_renderers(std::vector<host::Ref<R>>& out) {
    // Renderers count whether they are switched on or off; descendants
    // only while active now.
    std::vector<R*> found;
    switch (meshesDetection) {
        case MeshesDetection::GetComponents:
            object().get_components(found);
            break;
        case MeshesDetection::GetComponentsInChildren:
            object().get_components(found, true, false);
            break;
        case MeshesDetection::GetComponentsInParents:
            for (const host::Object* o = &object(); o != nullptr; o = o->parent())
                o->get_components(found);
            break;
    }
    out.assign(found.begin(), found.end());
}

host::Routine Dissolver::RoutineCoordinator() {
    for (;;) {
        if (routineQueue.empty()) {
            co_await host::next_frame();
            continue;
        }
        const float fadeDuration = routineQueue.front();
        routineQueue.erase(routineQueue.begin());
        // A toggle that ends inside its own start (a fade of 0) is over when
        // start_routine returns, and the wait goes on at once: the loop
        // drains such entries one after another at constant stack depth.
        const host::RoutineId toggle =
            start_routine(QueueMaterializeDissolve(fadeDuration), "QueueMaterializeDissolve");
        co_await host::ended(toggle);
    }
}

host::Routine Dissolver::Materialize(float fadeDuration) {
    return ramp(fadeDuration, Direction::Materialize);
}

host::Routine Dissolver::Dissolve(float fadeDuration) {
    return ramp(fadeDuration, Direction::Dissolve);
}

host::Routine Dissolver::QueueMaterializeDissolve(float fadeDuration) {
    return ramp(fadeDuration, Direction::Toggle);
}

host::Routine Dissolver::ramp(float fadeDuration, Direction direction) {
    float elapsed = 0.0f;
    // A queued toggle takes the direction opposite to the flags as it begins.
    if (direction == Direction::Toggle)
        direction = m_Dissolved ? Direction::Materialize : Direction::Dissolve;
    const bool dissolving = direction == Direction::Dissolve;
    m_Materialized = !dissolving;
    m_Dissolved = dissolving;
    for (;;) {
        // Written as "not less than" so that a NaN duration ends at once too.
        if (!(elapsed < fadeDuration)) {
            m_Finished = true;
            co_return;
        }
        elapsed += delta_time();
        const float r = elapsed / fadeDuration;
        const float c = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
        m_DissolveAmount = dissolving ? c : 1.0f - c;
        write_amount();
        co_await host::next_frame();
    }
}

void Dissolver::write_amount() {
    for (const host::MaterialPtr& m : materials)
        if (m) m->set_float(kDissolveAmount, m_DissolveAmount);
}

}  // namespace effects
