/*
 * Drives a run frame by frame and turns failures in component code into log lines. step() advances
 * the clock, delivers outside events, then runs the start, update, routine and destroy phases
 * before a pending scene switch. Starts and destroys are only queued when asked for and carried
 * out in their phase. in_frame_ marks the span in which begin(), end() and a nested step() are
 * refused; dispatch_ and the scheduler's running routine decide whom a refusal is logged against.
 */
#include "host/runtime.hpp"

#include <memory>

#include "host/registry.hpp"

namespace host {

// Members are built in declaration order, so clock_ is ready when scheduler_ is given its nominal
// step.
Runtime::Runtime(RuntimeOptions options)
    : options_(options),
      clock_(options.fixed_step),
      random_(options.seed),
      scheduler_(*this, clock_.nominal_step()),
      scenes_(*this) {
    if (options_.log_to_stderr) log_.add_sink(stderr_sink());
}

Runtime& Runtime::of(const Component& c) {
    if (c.object_ == nullptr) throw std::logic_error("component is not attached to an object");
    return of(*c.object_);
}

Runtime& Runtime::of(const Object& o) {
    return of(*o.scene_);
}

Runtime& Runtime::of(const Scene& s) {
    return *s.runtime_;
}

Runtime::~Runtime() {
    // Dropped first, so the teardown notifies no listener. Unloading in the body lets teardown
    // hooks run while all members are still alive.
    listener_ = nullptr;
    scenes_.unload();
    pending_destroy_.clear();
}

bool Runtime::refused_in_frame(std::string_view call) {
    if (!in_frame_) return false;
    log_.error("error: " + std::string(call) + " called during a frame");
    return true;
}

bool Runtime::begin(int first_scene) {
    // Replacing the scene mid-frame would free the objects the frame is walking.
    if (refused_in_frame("begin()")) return false;
    // Also true when the scene's builder throws a std::exception: that is logged and an empty
    // scene goes live instead.
    return scenes_.load_now(first_scene);
}

bool Runtime::end() {
    if (refused_in_frame("end()")) return false;
    scenes_.unload();
    return true;
}

bool Runtime::open_url(std::string_view url) {
    const std::string_view why = UrlOpener::refusal(url);
    if (why.empty()) return urls_.open(url, log_);
    report_refusal(std::string("open_url refused: ") + std::string(why));
    return false;
}

void Runtime::report_refusal(std::string_view message) {
    // dispatch_->routine is the slot that was running when the guarded call began. If a hook
    // entered outside any routine starts one in slot 3, the slots differ and the routine is named;
    // if routine 3 itself makes a guarded call, both are 3 and the call is named.
    if (const Component* routine_owner = scheduler_.running_owner();
        routine_owner != nullptr &&
        (dispatch_ == nullptr || scheduler_.running_slot() != dispatch_->routine)) {
        report_failure(*routine_owner, scheduler_.running_name(), message);
    } else if (dispatch_ != nullptr) {
        report_failure(*dispatch_->owner, dispatch_->what, message);
    } else {
        log_.error("error: " + std::string(message));
    }
}

void Runtime::post(std::function<void()> event) {
    std::lock_guard<std::mutex> lock(posted_mutex_);
    posted_.push_back(std::move(event));
}

void Runtime::deliver_posted() {
    {
        // Only the swap holds the lock, so an event may call post() without deadlock; what it
        // posts lands in posted_ and waits for the next frame.
        std::lock_guard<std::mutex> lock(posted_mutex_);
        posted_swap_.swap(posted_);
    }
    for (auto& event : posted_swap_)
        guard_host_work(event);
    posted_swap_.clear();
}

void Runtime::step() {
    if (refused_in_frame("step()")) return;
    in_frame_ = true;
    // frame_end_ and draw_ run unguarded; should one throw, this still clears the flag, or every
    // later step() would be refused.
    struct FrameGuard {
        bool& flag;
        ~FrameGuard() { flag = false; }
    } frame_guard{in_frame_};
    clock_.advance();
    log_.set_clock(clock_.frame(), clock_.unscaled_time());
    scheduler_.begin_frame(clock_.time());

    deliver_posted();
    if (input_source_) guard_host_work(input_source_);
    guard_host_work([this] { ar_.update(); });

    run_start_phase();
    run_update_phase();
    scheduler_.run_phase();
    run_destroy_phase();
    guard_host_work([this] { scenes_.apply_pending(); });

    if (frame_end_) frame_end_();
    if (draw_) draw_();
}

void Runtime::queue_start(Component& c) {
    if (c.start_queued_ || c.started_) return;
    c.start_queued_ = true;
    // Queued by handle, because the component may be destroyed before the start phase reaches it.
    pending_start_.push_back(c.handle());
}

void Runtime::run_start_phase() {
    // Starts queued by these start hooks run in this same phase.
    for (std::size_t i = 0; i < pending_start_.size(); ++i) {
        const Handle h = pending_start_[i];
        if (!handles_.alive(h)) continue;
        auto* c = static_cast<Component*>(handles_.get(h));
        // Cleared before the check below, so a component skipped as not live can be queued again.
        c->start_queued_ = false;
        if (c->started_ || !c->live_) continue;  // requeued by its next on_enable
        // Set before the hook runs, so a start() that throws is not retried.
        c->started_ = true;
        c->object_->scene().updates().relist(*c);
        guard(*c, "start", [c] { c->start(); });
    }
    pending_start_.clear();
}

void Runtime::run_update_phase() {
    Scene* scene = scenes_.active();
    if (scene == nullptr) return;
    // Ranks are frozen for the walk: hooks that add objects change the next
    // frame's order, not this one. A component enabled during the walk runs
    // in this frame when its place is after the hook running now; destroyed
    // objects stay allocated until the end of the frame, so every listed
    // pointer stays valid.
    detail::UpdateList& updates = scene->ranked_updates();
    scene->freeze_updates(true);
    updates.walk([this](Component& c) { guard(c, "update", [&c] { c.update(); }); });
    // Reached even when hooks fail, since guard() swallows their exceptions.
    scene->freeze_updates(false);
}

void Runtime::queue_destroy(Object& o) {
    pending_destroy_.push_back(&o);
}

void Runtime::drop_pending_destroys(const Scene& scene) {
    // Must run while the scene's objects still exist: the test reads through each queued pointer,
    // and any left behind would dangle.
    std::erase_if(pending_destroy_, [&scene](Object* o) { return &o->scene() == &scene; });
}

void Runtime::run_destroy_phase() {
    // Destroy hooks may destroy more; those are handled in the same phase.
    for (std::size_t i = 0; i < pending_destroy_.size(); ++i) {
        Object* o = pending_destroy_[i];
        guard_host_work([o] { o->run_teardown_hooks(); });
        // Erasing the owning pointer frees o, so the hooks had to run first; if they throw, the
        // object is still removed.
        if (Object* parent = o->parent()) {
            std::erase_if(parent->children_,
                          [o](const std::unique_ptr<Object>& c) { return c.get() == o; });
        } else {
            o->scene().remove_root(*o);
        }
    }
    pending_destroy_.clear();
}

void Runtime::report_failure(const Component& owner, std::string_view what,
                             std::string_view message) noexcept {
    try {
        std::string line = "error: ";
        line += owner.attached() ? owner.object().path() : std::string("<detached>");
        line += ' ';
        line += owner.type_name();
        line += '.';
        line += what;
        line += ": ";
        line += message;
        log_.error(line);
    } catch (...) {
        // Out of memory while reporting: nothing more can be said.
    }
}

std::string_view Runtime::type_name_of(const Component& c) const {
    if (options_.registry != nullptr) {
        if (const TypeInfo* t = options_.registry->find_of(c)) return t->name;
    }
    const std::type_index type(typeid(c));
    auto it = unregistered_names_.find(type);
    if (it == unregistered_names_.end()) {
        // Map nodes do not move, so a returned view stays valid as later types are added.
        it = unregistered_names_.emplace(type, demangled_class_name(typeid(c))).first;
    }
    return it->second;
}

void Runtime::routine_started(Component& owner, std::string_view name, RoutineId id) {
    if (listener_ != nullptr) listener_->routine_started(owner, name, id);
}

void Runtime::routine_ended(Component& owner, std::string_view name, RoutineId id,
                            const std::exception_ptr& failure) {
    // Rethrown only to read the message.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            report_failure(owner, name, e.what());
        } catch (...) {
            report_failure(owner, name, "unknown failure");
        }
    }
    if (listener_ != nullptr) listener_->routine_ended(owner, name, id);
}

void Runtime::routine_refused(Component& owner, std::string_view name) {
    report_failure(owner, name, "routine not started: the object is inactive");
}

}  // namespace host
