#pragma once
// A loaded scene and the manager that switches scenes by build index.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/detail/block_storage.hpp"
#include "host/detail/update_list.hpp"
#include "host/fwd.hpp"
#include "host/object.hpp"

namespace host {

class Scene {
public:
    Scene(Runtime& runtime, int build_index, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Object& create_root(std::string name, bool active = true);
    // A new component of `type` for an object of this scene, in its block
    // storage while the scene is built.
    std::unique_ptr<Component> make_component(const TypeInfo& type);
    std::size_t root_count() const { return roots_.size(); }
    Object& root(std::size_t i) const { return *roots_[i]; }
    // Object by slash-separated path from the scene root ("Canvas/Panel_1").
    Object* find(std::string_view path) const;

    // Every T in the scene, depth-first in child order; `include_inactive`
    // false keeps only those on objects active in the hierarchy.
    template <class T>
    void find_components(std::vector<T*>& out, bool include_inactive) const {
        for (const auto& r : roots_) {
            if (!include_inactive && !r->active_in_hierarchy()) continue;
            r->get_components(out, true, include_inactive);
        }
    }

    // Runs the creation and activation hooks of the whole tree; before this,
    // nothing in the scene is active in the hierarchy.
    void go_live();
    bool live() const { return live_; }

    int build_index() const { return build_index_; }
    const std::string& name() const { return name_; }
    RuntimeServices runtime() const;

    void structure_changed() { order_dirty_ = true; }

private:
    friend class Runtime;
    friend class SceneManager;
    friend class Object;
    friend class Component;
    void tear_down();
    void remove_root(Object& root);
    // A new object of this scene, in its block storage while it is built.
    std::unique_ptr<Object> make_object(Object* parent, std::string name, bool active);

    // The components whose update hook runs (see detail::UpdateList).
    detail::UpdateList& updates() { return updates_; }
    // Re-ranks them in scene order if the tree changed since; not while
    // frozen (the runtime is walking them).
    detail::UpdateList& ranked_updates();
    void freeze_updates(bool frozen) { order_frozen_ = frozen; }

    Runtime* runtime_;
    int build_index_;
    std::string name_;
    bool live_ = false;
    bool tearing_down_ = false;
    bool order_dirty_ = true;
    bool order_frozen_ = false;
    // Before the objects, so that it outlives every one of them.
    detail::BlockStorage storage_;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Component*> order_;  // scratch for re-ranking
    detail::UpdateList updates_;
};

// Fills a fresh scene with objects and components. Throwing refuses the load.
using SceneBuilder = std::function<void(Scene&)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

// Loading is deferred: a request takes effect at the end of the frame, and
// the last request of a frame wins, so at most one switch happens per frame.
class SceneManager {
public:
    explicit SceneManager(Runtime& runtime) : runtime_(runtime) {}

    void set_build(std::vector<SceneEntry> scenes) { build_ = std::move(scenes); }
    int scene_count() const { return static_cast<int>(build_.size()); }

    // Requests the scene of that build index; an index not in the build is
    // a logged error and changes nothing.
    bool load(int build_index);

    Scene* active() const { return active_.get(); }
    int active_index() const { return active_ ? active_->build_index() : -1; }
    int pending_index() const { return pending_; }
    std::uint64_t switches() const { return switches_; }

private:
    friend class Runtime;
    // Loads at once: the first scene of a run, before frame 0.
    bool load_now(int build_index);
    // Called by the runtime at the end of each frame.
    void apply_pending();
    void unload();

    Runtime& runtime_;
    std::vector<SceneEntry> build_;
    std::unique_ptr<Scene> active_;
    int pending_ = -1;
    std::uint64_t switches_ = 0;
};

}  // namespace host
