#include "host/scene.hpp"

#include <algorithm>

#include "host/detail/runtime_access.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace host {

Scene::Scene(Runtime& runtime, int build_index, std::string name)
    : runtime_(&runtime), build_index_(build_index), name_(std::move(name)) {}

RuntimeServices Scene::runtime() const {
    return RuntimeServices(*runtime_);
}

Scene::~Scene() {
    tear_down();
}

Object& Scene::create_root(std::string name, bool active) {
    roots_.push_back(make_object(nullptr, std::move(name), active));
    Object& root = *roots_.back();
    structure_changed();
    if (tearing_down_) {
        root.mark_destroying();
        return root;
    }
    root.refresh_activity();
    return root;
}

std::unique_ptr<Object> Scene::make_object(Object* parent, std::string name, bool active) {
    static_assert(alignof(Object) <= detail::BlockStorage::kAlignment);
    // Objects made once the scene runs (and destroyed as it runs) take heap
    // memory, which their removal gives back.
    if (live_) return std::unique_ptr<Object>(new Object(*this, parent, std::move(name), active));
    return std::unique_ptr<Object>(new (storage_) Object(*this, parent, std::move(name), active));
}

std::unique_ptr<Component> Scene::make_component(const TypeInfo& type) {
    if (live_ || !type.create_in) return type.create();
    return type.create_in(storage_);
}

Object* Scene::find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name() != head) continue;
        return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
    }
    return nullptr;
}

void Scene::go_live() {
    if (live_) return;
    live_ = true;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        Object& root = *roots_[i];
        detail::RuntimeAccess::guard_host_work(*runtime_, [&] { root.refresh_activity(); });
    }
}

detail::UpdateList& Scene::ranked_updates() {
    if (!order_dirty_ || order_frozen_) return updates_;
    order_.clear();
    struct Walk {
        std::vector<Component*>& out;
        void operator()(const Object& o) const {
            if (o.destroyed()) return;
            for (std::size_t i = 0; i < o.component_count(); ++i)
                out.push_back(&o.component(i));
            for (std::size_t i = 0; i < o.child_count(); ++i)
                (*this)(o.child(i));
        }
    };
    for (const auto& r : roots_)
        Walk{order_}(*r);
    updates_.rebuild(order_);
    order_.clear();
    order_dirty_ = false;
    return updates_;
}

void Scene::tear_down() {
    if (roots_.empty()) return;
    // Not live from here on, so nothing made by a teardown hook activates;
    // roots made now are born destroyed (see create_root).
    live_ = false;
    tearing_down_ = true;
    // The whole scene goes inactive first, while every object and reference
    // is still in place: a deactivation hook that restores another object of
    // the scene finds it, as it would at any other deactivation. Nothing can
    // come active again, since the scene is no longer live.
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        Object& root = *roots_[i];
        detail::RuntimeAccess::guard_host_work(*runtime_, [&] { root.refresh_activity(); });
    }
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (!roots_[i]->destroyed()) roots_[i]->mark_destroying();
    }
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        Object& root = *roots_[i];
        detail::RuntimeAccess::guard_host_work(*runtime_, [&] { root.run_teardown_hooks(); });
    }
    detail::RuntimeAccess::drop_pending_destroys(*runtime_, *this);
    roots_.clear();
    tearing_down_ = false;
}

void Scene::remove_root(Object& root) {
    std::erase_if(roots_, [&](const std::unique_ptr<Object>& r) { return r.get() == &root; });
    structure_changed();
}

bool SceneManager::load(int build_index) {
    if (build_index < 0 || build_index >= scene_count()) {
        runtime_.report_refusal("scene " + std::to_string(build_index) + " is not in the build (" +
                                std::to_string(scene_count()) +
                                (scene_count() == 1 ? " scene)" : " scenes)"));
        return false;
    }
    pending_ = build_index;
    return true;
}

bool SceneManager::load_now(int build_index) {
    if (!load(build_index)) return false;
    apply_pending();
    return true;
}

void SceneManager::apply_pending() {
    if (pending_ < 0) return;
    const int index = pending_;
    unload();
    // What the outgoing scene asked for while being torn down is dropped: it
    // is gone. Requests from the incoming scene's hooks below still count.
    pending_ = -1;
    auto scene =
        std::make_unique<Scene>(runtime_, index, build_[static_cast<std::size_t>(index)].name);
    try {
        build_[static_cast<std::size_t>(index)].build(*scene);
    } catch (const std::exception& e) {
        runtime_.log().error("error: scene " + std::to_string(index) +
                             " failed to load: " + e.what());
        scene =
            std::make_unique<Scene>(runtime_, index, build_[static_cast<std::size_t>(index)].name);
    }
    active_ = std::move(scene);
    ++switches_;
    if (RuntimeListener* l = runtime_.listener()) l->scene_loaded(*active_);
    active_->go_live();
}

void SceneManager::unload() {
    if (!active_) return;
    // Unlink first, so that hooks running during the teardown see no scene
    // rather than a half-destroyed one.
    std::unique_ptr<Scene> old = std::move(active_);
    old->tear_down();
}

}  // namespace host
