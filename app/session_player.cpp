/*
 * Plays a parsed script by hooking into the runtime's frame loop: the input source callback
 * performs the events that have come due, and the frame-end callback checks the due expectations
 * and closes the trace line. Both walk the same command list, each with its own cursor, and skip
 * the kinds the other handles, so the list must be sorted by time. Log and link handlers set in
 * the constructor keep the counts that later expectations read. An event that cannot happen
 * becomes a warning in the log, while an expectation that does not hold is counted and written to
 * the failure stream.
 */
#include "app/session_player.hpp"

#include <algorithm>
#include <cmath>

#include "host/object.hpp"
#include "scenefile/field_json.hpp"
#include "scenefile/object_path.hpp"
#include "scenefile/suggest.hpp"

namespace app {

namespace {

// A frame's time is a product of doubles and may land a hair below the decimal time in the script.
// Without this slack such a command would slip to the next frame.
constexpr double kTimeTolerance = 1e-9;

// The replace handler puts a substitute character where a string holds invalid UTF-8; the
// library's default handler would throw in the middle of a run.
std::string dump(const scenefile::Json& j) {
    return j.dump(-1, ' ', false, scenefile::Json::error_handler_t::replace);
}

// Has to use the same tolerance as due(), so that the frame that ends the run is also one in which
// the commands of the last time are due.
bool reached(double time, double last) {
    return time >= last - kTimeTolerance;
}

}  // namespace

// Estimates the frame by multiplication, then corrects it with the very test run() stops on. At
// 100 fps a last time of 0.07 multiplies to slightly more than 7, so the estimate is 8; frame 7
// already reaches 0.07, k drops to 7, and the result is 8 frames, 0 to 7. A last time of 0 gives
// one frame. `fps` must be positive.
std::uint64_t frames_to_run(double last_time, int fps) {
    // Frame k's time is k times the step, as the fixed clock computes it.
    const double step = 1.0 / fps;
    const double estimate = std::ceil(last_time * fps);
    auto k = static_cast<std::uint64_t>(std::max(0.0, estimate));
    // k is unsigned, so the test for 0 must come first or k - 1 would wrap around.
    while (k > 0 && reached(static_cast<double>(k - 1) * step, last_time))
        --k;
    while (!reached(static_cast<double>(k) * step, last_time))
        ++k;
    return k + 1;
}

// Gathers the errors of the whole script instead of stopping at the first. seen_if_failed() looks
// up field types without a null check and so depends on this having passed.
std::vector<ScriptError> validate_script(const SessionScript& script,
                                         const host::TypeRegistry& registry) {
    std::vector<ScriptError> errors;
    std::vector<std::string_view> type_names;
    for (const auto& t : registry.types())
        type_names.push_back(t->name);
    for (const ScriptCommand& c : script.commands) {
        if (c.type.empty()) continue;  // only expectations on a component name a type
        const host::TypeInfo* type = registry.find(c.type);
        if (type == nullptr) {
            errors.push_back({c.line, "expected a registered component type, found \"" + c.type +
                                          "\"" + scenefile::did_you_mean(c.type, type_names)});
            // Without a type there are no fields to look in, so a wrong type name yields one
            // error, not two.
            continue;
        }
        if (c.kind == CommandKind::ExpectField && type->field(c.field) == nullptr) {
            std::vector<std::string_view> fields;
            for (const auto& f : type->fields)
                fields.push_back(f.name);
            errors.push_back({c.line, "expected a field of " + c.type + ", found \"" + c.field +
                                          "\"" + scenefile::did_you_mean(c.field, fields)});
        }
    }
    return errors;
}

// Holds references to the runtime, registry and script, which must outlive the player. The hooks
// are set here, before run() loads the first scene, so that what is logged or opened during
// loading is counted too.
SessionPlayer::SessionPlayer(host::Runtime& runtime, const host::TypeRegistry& registry,
                             const SessionScript& script, std::string script_name,
                             std::ostream& failures, TraceWriter* trace, std::ostream* narration)
    : runtime_(runtime),
      registry_(registry),
      script_(script),
      script_name_(std::move(script_name)),
      failures_out_(failures),
      trace_(trace),
      narration_(narration) {
    // Every expected text gets a counter at 0 up front, which lets seen_if_failed() use find()
    // without testing for a miss. Two expectations on the same text share one counter, since
    // emplace leaves an existing entry alone.
    for (const ScriptCommand& c : script_.commands) {
        if (c.kind == CommandKind::ExpectLog) log_counts_.emplace(c.text, 0);
        if (c.kind == CommandKind::ExpectUrl) url_counts_.emplace(c.text, 0);
    }
    log_sink_ = runtime_.log().add_sink([this](const host::LogLine& line) {
        // The whole line has to equal the expected text; a line that merely contains it is not
        // counted.
        if (auto it = log_counts_.find(line.text); it != log_counts_.end()) ++it->second;
        if (trace_ != nullptr) trace_->log_line(line.text);
    });
    runtime_.urls().keep_history(false);
    runtime_.urls().set_handler([this](const std::string& url) {
        if (auto it = url_counts_.find(url); it != url_counts_.end()) ++it->second;
        if (trace_ != nullptr) trace_->url(url);
        narrate("open " + url);
    });
    runtime_.set_input_source([this] { deliver_events(); });
    runtime_.set_frame_end([this] { check_expectations(); });
    if (trace_ != nullptr) runtime_.set_listener(trace_);
}

// The callbacks hold `this`, so they must be taken out before the members they use go away. The
// runtime outlives the player and could otherwise call into a destroyed object.
SessionPlayer::~SessionPlayer() {
    runtime_.set_listener(nullptr);
    runtime_.set_input_source({});
    runtime_.set_frame_end({});
    runtime_.urls().set_handler({});
    runtime_.log().remove_sink(log_sink_);
}

// Meant to be called once per player: the cursors and the totals in result_ are not reset. If the
// first scene does not load, no frame runs and the counts stay 0.
SessionPlayer::Result SessionPlayer::run() {
    result_.started = runtime_.begin(0) && runtime_.scenes().active() != nullptr;
    if (!result_.started) return result_;
    const double last = script_.last_time();
    // The time is tested after the step, so frame 0 runs even for an empty script, whose last time
    // is 0.
    do {
        runtime_.step();
        ++result_.frames;
    } while (!reached(runtime_.clock().unscaled_time(), last) &&
             (trace_ == nullptr || !trace_->failed()));
    return result_;
}

bool SessionPlayer::due(const ScriptCommand& c) const {
    return runtime_.clock().unscaled_time() >= c.time - kTimeTolerance;
}

void SessionPlayer::deliver_events() {
    // Running drags go first. begin_drag() makes a new drag's first step itself, so if this came
    // after the loop, a drag begun now would move twice in one frame.
    continue_drags();
    const auto& commands = script_.commands;
    while (next_event_ < commands.size() && due(commands[next_event_])) {
        // The cursor moves past expectations as well; check_expectations() meets them with its own
        // cursor. The loop stops at the first command not yet due, which is right only because the
        // parser refuses times that go backwards.
        const ScriptCommand& c = commands[next_event_++];
        if (!is_expectation(c.kind)) perform(c);
    }
}

void SessionPlayer::check_expectations() {
    // narrated_scene_ starts at -1, so the first scene is announced at the end of frame 0, and
    // later ones only when the index changes.
    if (const int scene = runtime_.scenes().active_index(); scene != narrated_scene_) {
        narrated_scene_ = scene;
        narrate("scene " + std::to_string(scene) + " is running");
    }
    const auto& commands = script_.commands;
    while (next_expectation_ < commands.size() && due(commands[next_expectation_])) {
        const ScriptCommand& c = commands[next_expectation_++];
        if (is_expectation(c.kind)) check(c);
    }
    // Done last, so the line is written after this frame's events and checks, with the scene that
    // is active now.
    if (trace_ != nullptr) {
        trace_->end_frame(runtime_.clock().frame(), runtime_.clock().unscaled_time(),
                          runtime_.scenes().active_index());
    }
}

// The narration must read the text first, because the second step may move it away.
void SessionPlayer::note_event(std::string text) {
    narrate(text);
    if (trace_ != nullptr) trace_->event(std::move(text));
}

void SessionPlayer::narrate(const std::string& text) {
    if (narration_ == nullptr) return;
    *narration_ << host::stamped_line(runtime_.clock().frame(), runtime_.clock().unscaled_time(),
                                      text);
}

// Goes through the runtime's log like any other line, so the sink set in the constructor sees it.
// It does not touch result_.failures: an impossible event alone does not fail a run.
void SessionPlayer::warn(const std::string& text) {
    runtime_.log().info("warning: " + text);
}

// Each event is noted before it takes effect, so whatever it sets off is recorded after its cause.
void SessionPlayer::perform(const ScriptCommand& c) {
    switch (c.kind) {
        case CommandKind::Click:
            click(c);
            break;
        case CommandKind::Found:
        case CommandKind::Lost:
            note_event(describe(c));
            runtime_.ar().set_in_view(c.path, c.kind == CommandKind::Found);
            break;
        case CommandKind::Key:
            note_event(describe(c));
            // For a key command, `path` holds the key's name.
            runtime_.input().set_key(c.path, c.down);
            break;
        case CommandKind::Drag:
            begin_drag(c);
            break;
        default:
            break;
    }
}

// The tests run from the scene down to the component, and the first that fails gives the reason in
// the warning. Whether the component itself is enabled is not tested here; click() learns that
// from the button's own answer.
template <class T>
T* SessionPlayer::live_target(const ScriptCommand& c, std::string_view verb,
                              std::string_view type) {
    const auto refuse = [&](const std::string& why) {
        warn(std::string(verb) + " " + c.path + ": " + why);
        return nullptr;
    };
    const host::Scene* scene = runtime_.scenes().active();
    if (scene == nullptr) return refuse("no scene is loaded");
    const scenefile::ObjectLookup found = scenefile::find_object(*scene, c.path);
    if (found.object == nullptr) return refuse(found.problem);
    if (!found.object->active_in_hierarchy()) return refuse("the object is inactive");
    T* target = found.object->get_component<T>();
    if (target == nullptr) return refuse("there is no " + std::string(type) + " on it");
    return target;
}

void SessionPlayer::click(const ScriptCommand& c) {
    note_event(describe(c));
    host::Button* button = live_target<host::Button>(c, "click", "Button");
    if (button != nullptr && !button->click())
        warn("click " + c.path + ": the button is disabled or not interactable");
}

void SessionPlayer::begin_drag(const ScriptCommand& c) {
    note_event(describe(c));
    host::DragSurface* surface = live_target<host::DragSurface>(c, "drag", "DragSurface");
    if (surface == nullptr) return;
    // The distance is shared evenly: 100 pixels over 4 frames makes 25 per step. The parser
    // guarantees at least one frame, so this does not divide by zero.
    const host::Vec2 step{c.dx / static_cast<float>(c.frames), c.dy / static_cast<float>(c.frames)};
    surface->begin_drag.raise(host::Vec2{0.0f, 0.0f});
    // The first of the N drag steps comes in the same frame as the begin.
    ActiveDrag drag{host::Ref<host::DragSurface>(surface), c.path, step, c.frames};
    step_drag(drag);
    // A drag over one frame is already complete here and is never stored. One over 4 frames is
    // stored with 3 steps left and ends three frames later.
    if (drag.remaining > 0) drags_.push_back(std::move(drag));
}

void SessionPlayer::continue_drags() {
    for (ActiveDrag& d : drags_)
        step_drag(d);
    // Finished drags are removed after the loop, as erasing inside it would invalidate the
    // iteration.
    std::erase_if(drags_, [](const ActiveDrag& d) { return d.remaining <= 0; });
}

void SessionPlayer::step_drag(ActiveDrag& d) {
    --d.remaining;
    // Looked up again at each step, since a scene switch or a handler may have removed the surface
    // since the last frame.
    host::DragSurface* surface = d.surface.get();
    if (surface == nullptr || !surface->active_and_enabled()) {
        warn("drag " + d.path + ": the drag surface is gone or inactive; the drag ends");
        // Zero steps left is the sign both callers go by: begin_drag() then does not store the
        // drag, and continue_drags() erases it.
        d.remaining = 0;
        return;
    }
    note_event("drag " + d.path + " " + dump(scenefile::float_json(d.step.x)) + " " +
               dump(scenefile::float_json(d.step.y)));
    surface->drag.raise(d.step);
}

// An empty answer means the expectation holds, so seen_if_failed() must return some text for every
// failure. A failed one reads like "door.txt:12: expected active Door, saw inactive".
void SessionPlayer::check(const ScriptCommand& c) {
    ++result_.expectations;
    const std::string seen = seen_if_failed(c);
    if (seen.empty()) return;
    ++result_.failures;
    std::string expected = describe(c);
    // describe() begins an expectation with "expect ", which would double up with the "expected"
    // of the message.
    expected.erase(0, std::string_view("expect ").size());
    failures_out_ << script_name_ << ":" << c.line << ": expected " << expected << ", saw " << seen
                  << '\n';
}

std::string SessionPlayer::seen_if_failed(const ScriptCommand& c) const {
    const host::Scene* scene = runtime_.scenes().active();
    const auto lookup = [&](const std::string& path) {
        return scene == nullptr ? scenefile::ObjectLookup{nullptr, "no scene loaded"}
                                : scenefile::find_object(*scene, path);
    };
    switch (c.kind) {
        case CommandKind::ExpectActive:
        case CommandKind::ExpectInactive: {
            const auto found = lookup(c.path);
            // A missing object fails "inactive" just as it fails "active"; being absent does not
            // count as being inactive.
            if (found.object == nullptr) return found.problem;
            const bool active = found.object->active_in_hierarchy();
            if (active == (c.kind == CommandKind::ExpectActive)) return {};
            return active ? "active" : "inactive";
        }
        case CommandKind::ExpectEnabled:
        case CommandKind::ExpectDisabled: {
            const auto found = lookup(c.path);
            if (found.object == nullptr) return found.problem;
            const auto component = scenefile::find_component(*found.object, c.type, registry_);
            // As with objects, a missing component satisfies neither "enabled" nor "disabled".
            if (component.component == nullptr) return component.problem;
            const bool enabled = component.component->enabled();
            if (enabled == (c.kind == CommandKind::ExpectEnabled)) return {};
            return enabled ? "enabled" : "disabled";
        }
        case CommandKind::ExpectField: {
            const auto found = lookup(c.path);
            if (found.object == nullptr) return found.problem;
            const auto component = scenefile::find_component(*found.object, c.type, registry_);
            if (component.component == nullptr) return component.problem;
            const host::FieldInfo* field =
                registry_.find(c.type)->field(c.field);  // checked before the run
            if (field == nullptr) return "no field " + c.field + " on " + c.type;
            const scenefile::Json actual = scenefile::field_json(*field, *component.component);
            // A dump is never empty, as even an empty string becomes a pair of quotes, so a
            // mismatch cannot be mistaken for a pass.
            return scenefile::json_matches(c.value, actual) ? std::string{} : dump(actual);
        }
        case CommandKind::ExpectLog: {
            // Compares the exact number of matching lines since the start of the run, not since
            // the last check. With "count 0", one earlier match fails it and "count 1" is
            // reported. The constructor made the entry, so find() succeeds.
            const std::uint64_t n = log_counts_.find(c.text)->second;
            return n == static_cast<std::uint64_t>(c.count) ? std::string{}
                                                            : "count " + std::to_string(n);
        }
        case CommandKind::ExpectUrl:
            // One opening at any earlier time is enough, and further ones do no harm.
            return url_counts_.find(c.text)->second > 0 ? std::string{} : "it not opened";
        case CommandKind::ExpectScene: {
            const int index = runtime_.scenes().active_index();
            return index == c.count ? std::string{} : "scene " + std::to_string(index);
        }
        default:
            return {};
    }
}

}  // namespace app
