#pragma once
// The runtime owns everything of one run: clock, scenes, scheduler, log,
// services, assets, input and AR state. No singletons: tests create as many
// runtimes as they like.
//
// This is the tools' header (the loader, the renderer, the tracker feed, the
// app and tests): components see the runtime only through RuntimeServices
// (host/runtime_services.hpp), and the layering test keeps this header out
// of their folders.
//
// One frame, in order:
//   advance the clock (due waits are collected here)
//   deliver queued events: posted from other threads, then tool input
//     (clicks, keys, drags), then AR tracking statuses
//   start hooks of newly active components
//   every-frame hooks, in scene order
//   routine phase
//   deferred destroys
//   pending scene switch (at most one per frame: the last request wins)
//   frame-end listeners, then the draw callback

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "host/ar.hpp"
#include "host/assets.hpp"
#include "host/clock.hpp"
#include "host/component.hpp"
#include "host/detail/frame_pool.hpp"
#include "host/detail/scheduler.hpp"
#include "host/handle.hpp"
#include "host/log.hpp"
#include "host/object.hpp"
#include "host/scene.hpp"
#include "host/services.hpp"

namespace host {

class TypeRegistry;
namespace detail {
class RuntimeAccess;
}

struct RuntimeOptions {
    double fixed_step = 1.0 / 60.0;  // 0: real clock
    std::uint64_t seed = 1;
    bool log_to_stderr = true;
    const TypeRegistry* registry = nullptr;
};

// What tools (trace, tests) may watch. All calls come on the main thread.
class RuntimeListener {
public:
    virtual ~RuntimeListener() = default;
    virtual void object_activated(const Object&) {}
    virtual void object_deactivated(const Object&) {}
    virtual void routine_started(const Component&, std::string_view, RoutineId) {}
    virtual void routine_ended(const Component&, std::string_view, RoutineId) {}
    virtual void scene_loaded(const Scene&) {}
};

class Runtime final : private RoutineObserver {
public:
    explicit Runtime(RuntimeOptions options = {});
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime() override;

    // The runtime an attached component, an object or a scene belongs to.
    static Runtime& of(const Component& c);
    static Runtime& of(const Object& o);
    static Runtime& of(const Scene& s);

    // Loads the scene of build index `first_scene` at once, replacing any
    // scene (its start hooks run in the next frame). Only between frames.
    bool begin(int first_scene = 0);
    // Runs one frame.
    void step();
    // Unloads the scene (its deactivation and destruction hooks run now,
    // not in the destructor), so a run can count what they log. Only
    // between frames.
    bool end();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Log& log() { return log_; }
    const Log& log() const { return log_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Audio& audio() { return audio_; }
    Application& application() { return application_; }
    UrlOpener& urls() { return urls_; }
    SceneManager& scenes() { return scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    AssetTable& assets() { return assets_; }
    ArSession& ar() { return ar_; }
    HandleTable& handles() { return handles_; }
    const HandleTable& handles() const { return handles_; }
    FramePool& frame_pool() { return pool_; }
    const TypeRegistry* registry() const { return options_.registry; }

    // Opens an outward link. A refused address is logged against the
    // component whose hook or operation asked, in the guard's form
    // ("error: Canvas MainUIManager.RateUs: open_url refused: ...").
    bool open_url(std::string_view url);

    // Logs a request the host refused against whoever asked: the running
    // routine, else the hook or operation under way, in the guard's form;
    // plain "error: <message>" when no component asked.
    void report_refusal(std::string_view message);

    // Thread-safe: queues `event` to run on the main thread at the start of
    // the next frame, in the order posted.
    void post(std::function<void()> event);

    // Tool input delivered each frame after posted events (scripted clicks, keys).
    void set_input_source(std::function<void()> source) { input_source_ = std::move(source); }
    void set_frame_end(std::function<void()> callback) { frame_end_ = std::move(callback); }
    void set_draw(std::function<void()> draw) { draw_ = std::move(draw); }
    void set_listener(RuntimeListener* listener) { listener_ = listener; }
    RuntimeListener* listener() const { return listener_; }

    // Runs `fn` as a dispatch of `owner`: any exception is logged as
    // "error: <object path> <Component>.<what>: <message>" and swallowed.
    template <class F>
    bool guard(Component& owner, std::string_view what, F&& fn) noexcept {
        const Dispatch here{&owner, what, scheduler_.running_slot(), dispatch_};
        dispatch_ = &here;
        bool ok = true;
        try {
            fn();
        } catch (const std::exception& e) {
            report_failure(owner, what, e.what());
            ok = false;
        } catch (...) {
            report_failure(owner, what, "unknown failure");
            ok = false;
        }
        dispatch_ = here.outer;
        return ok;
    }
    void report_failure(const Component& owner, std::string_view what,
                        std::string_view message) noexcept;

    std::string_view type_name_of(const Component& c) const;

private:
    // Logs and refuses a call that may only come between frames.
    bool refused_in_frame(std::string_view call);
    friend class detail::RuntimeAccess;

    // Bookkeeping for objects, components and scenes (host/detail/).
    template <class F>
    void guard_host_work(F&& fn) noexcept {
        try {
            fn();
        } catch (const std::exception& e) {
            log_.error(std::string("error: ") + e.what());
        } catch (...) {
            log_.error("error: unknown failure");
        }
    }
    void queue_start(Component& c);
    void queue_destroy(Object& o);
    void drop_pending_destroys(const Scene& scene);
    static constexpr int kMaxActivationDepth = 64;

    void routine_started(Component& owner, std::string_view name, RoutineId id) override;
    void routine_ended(Component& owner, std::string_view name, RoutineId id,
                       const std::exception_ptr& failure) override;
    void routine_refused(Component& owner, std::string_view name) override;

    void deliver_posted();
    void run_start_phase();
    void run_update_phase();
    void run_destroy_phase();

    // The guarded hook or operation running now, so services can name who
    // asked; a routine step begun inside it (a different running slot) is
    // nearer, and the scheduler names that one.
    struct Dispatch {
        const Component* owner = nullptr;
        std::string_view what;
        std::uint32_t routine = Scheduler::kNoRoutine;
        const Dispatch* outer = nullptr;
    };
    const Dispatch* dispatch_ = nullptr;

    RuntimeOptions options_;
    HandleTable handles_;
    FramePool pool_;
    Clock clock_;
    Log log_;
    Random random_;
    Input input_;
    Audio audio_;
    Application application_;
    UrlOpener urls_;
    AssetTable assets_;
    Scheduler scheduler_;
    ArSession ar_;
    SceneManager scenes_;

    std::vector<Handle> pending_start_;
    std::vector<Object*> pending_destroy_;
    mutable std::map<std::type_index, std::string> unregistered_names_;
    int activation_depth_ = 0;
    bool in_frame_ = false;

    std::mutex posted_mutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> posted_swap_;

    std::function<void()> input_source_;
    std::function<void()> frame_end_;
    std::function<void()> draw_;
    RuntimeListener* listener_ = nullptr;
};

}  // namespace host
