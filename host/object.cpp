#include "host/object.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "host/detail/block_storage.hpp"
#include "host/detail/runtime_access.hpp"
#include "host/runtime.hpp"
#include "host/scene.hpp"

namespace host {

std::string demangled_class_name(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw != nullptr) ? raw : type.name();
    std::free(raw);
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Object::Object(Scene& scene, Object* parent, std::string name, bool active)
    : scene_(&scene),
      parent_(parent),
      name_(std::move(name)),
      active_self_(active),
      transform_(*this) {
    handle_ = Runtime::of(scene).handles().acquire(this);
}

Object::~Object() {
    // Children and components go first; handles are released here, doomed
    // or not.
    children_.clear();
    HandleTable& table = Runtime::of(*this).handles();
    for (auto& c : components_) {
        scene_->updates().forget(*c);
        Runtime::of(*this).scheduler().stop_all(*c);
        table.release(c->handle_);
    }
    components_.clear();
    table.release(handle_);
}

RuntimeServices Object::runtime() const {
    return RuntimeServices(Runtime::of(*this));
}

const HandleTable& Object::handle_table() const {
    return Runtime::of(*this).handles();
}

std::string Object::path() const {
    // Filled from the end, names and their separators, in one allocation.
    std::string out(path_length(), '/');
    std::size_t end = out.size();
    for (const Object* o = this; o != nullptr; o = o->parent_) {
        end -= o->name_.size();
        out.replace(end, o->name_.size(), o->name_);
        if (end > 0) --end;
    }
    return out;
}

std::string Object::path_prefix(std::size_t max_bytes) const {
    std::vector<const Object*> chain;
    for (const Object* o = this; o != nullptr; o = o->parent_)
        chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) out += '/';
        const std::string& name = (*it)->name_;
        if (out.size() + name.size() > max_bytes) {
            std::size_t keep = max_bytes > out.size() ? max_bytes - out.size() : 0;
            while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80)
                --keep;  // not inside a character
            out.append(name, 0, keep);
            out += "…";
            return out;
        }
        out += name;
    }
    return out;
}

std::size_t Object::path_length() const {
    std::size_t n = name_.size();
    for (const Object* o = parent_; o != nullptr; o = o->parent_)
        n += o->name_.size() + 1;
    return n;
}

Object* Object::find_child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Object* Object::find(std::string_view relative_path) const {
    const Object* at = this;
    while (!relative_path.empty()) {
        const std::size_t slash = relative_path.find('/');
        const std::string_view head = relative_path.substr(0, slash);
        at = at->find_child(head);
        if (at == nullptr) return nullptr;
        relative_path =
            slash == std::string_view::npos ? std::string_view{} : relative_path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

Object& Object::create_child(std::string name, bool active) {
    children_.push_back(scene_->make_object(this, std::move(name), active));
    Object& child = *children_.back();
    scene_->structure_changed();
    // Under an object on its way out the child is born destroyed: its
    // references read as empty, it runs no hooks and it is freed with its
    // parent, so it must never be queued on its own.
    if (destroying_) {
        child.mark_destroying();
        return child;
    }
    child.refresh_activity();
    return child;
}

void Object::reserve(std::size_t children, std::size_t components) {
    children_.reserve(children);
    components_.reserve(components);
}

Component& Object::attach(std::unique_ptr<Component> component) {
    if (component == nullptr) throw std::invalid_argument("attach: null component");
    if (component->object_ != nullptr) throw std::logic_error("attach: component already attached");
    Component& c = *component;
    c.object_ = this;
    if (c.type_name_.empty()) c.type_name_ = Runtime::of(*this).type_name_of(c);
    // On an object on its way out the component never gets a live handle:
    // references to it read as empty, and it runs no hooks.
    if (!destroying_) c.handle_ = Runtime::of(*this).handles().acquire(&c);
    components_.push_back(std::move(component));
    scene_->structure_changed();
    if (destroying_) return c;
    c.sync();
    return c;
}

bool Object::wanted_activity() const {
    if (destroying_ || !active_self_) return false;
    return parent_ != nullptr ? parent_->active_in_hierarchy_ : scene_->live();
}

void Object::set_active(bool active) {
    if (destroying_ || active_self_ == active) return;
    // Counts changes started from inside the hooks of other changes, not the
    // depth of the tree: a hook that keeps toggling its own object fails
    // cleanly instead of exhausting the stack.
    Runtime& rt = Runtime::of(*this);
    int& depth = detail::RuntimeAccess::activation_depth(rt);
    if (depth >= detail::RuntimeAccess::kMaxActivationDepth) {
        throw std::runtime_error("activation changes nested too deeply at " + path());
    }
    ++depth;
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{depth};
    active_self_ = active;
    refresh_activity();
}

void Object::refresh_activity() {
    const bool target = wanted_activity();
    if (target == active_in_hierarchy_) return;
    Runtime& rt = Runtime::of(*this);
    active_in_hierarchy_ = target;
    if (RuntimeListener* l = rt.listener()) {
        target ? l->object_activated(*this) : l->object_deactivated(*this);
    }
    // Index loops throughout: hooks, and the destructors of stopped
    // routines' locals, may add components and children while we walk.
    if (!target) {
        for (std::size_t i = 0; i < components_.size(); ++i)
            rt.scheduler().stop_all(*components_[i]);
    }
    // If a hook changes this object's activity, its own walk has taken over.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (active_in_hierarchy_ != target) return;
        components_[i]->sync();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (active_in_hierarchy_ != target) return;
        children_[i]->refresh_activity();
    }
}

void Object::destroy() {
    if (destroying_) return;
    mark_destroying();
    detail::RuntimeAccess::queue_destroy(Runtime::of(*this), *this);
}

void Object::mark_destroying() {
    destroying_ = true;
    Runtime& rt = Runtime::of(*this);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        scene_->updates().forget(*components_[i]);
        rt.scheduler().stop_all(*components_[i]);
        rt.handles().doom(components_[i]->handle_);
    }
    rt.handles().doom(handle_);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (!children_[i]->destroying_) children_[i]->mark_destroying();
    }
    scene_->structure_changed();
}

void Object::run_teardown_hooks() {
    set_tearing(true);
    struct Close {
        Object& o;
        ~Close() { o.set_tearing(false); }
    } close{*this};
    run_destroy_hooks();
}

void Object::set_tearing(bool tearing) {
    // What is born during the hooks (destroyed from birth) was doomed
    // without ever being reachable, and stays so: only what was there
    // before they began is opened.
    HandleTable& table = Runtime::of(*this).handles();
    for (std::size_t i = 0; i < components_.size(); ++i)
        table.doom(components_[i]->handle_, tearing);
    table.doom(handle_, tearing);
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->set_tearing(tearing);
}

void Object::run_destroy_hooks() {
    // Deactivation hooks for whatever was live, then destruction hooks, in
    // tree order; then the memory goes with the owner. Hooks may add
    // components or children here (born destroyed), hence the index loops.
    refresh_activity();
    Runtime& rt = Runtime::of(*this);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.created_) rt.guard(c, "on_destroy", [&c] { c.on_destroy(); });
    }
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->run_destroy_hooks();
}

}  // namespace host
