#pragma once
// What a script's verbs see: before the run, what the script is checked
// against; during it, the runtime and the run's own counters.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/session/session_args.hpp"
#include "host/registry.hpp"
#include "host/runtime.hpp"
#include "host/ui.hpp"
#include "scenefile/object_path.hpp"

namespace app {

// Checks made when the script is read, before anything runs.
class Validation {
public:
    Validation(const host::TypeRegistry& registry, const std::vector<std::string>* targets,
               std::vector<ScriptError>& errors)
        : registry_(registry), targets_(targets), errors_(errors) {}

    const host::TypeRegistry& registry() const { return registry_; }
    void set_line(int line) { line_ = line; }
    void fail(std::string message) { errors_.push_back({line_, std::move(message)}); }

    // The registered type, or null after an error with a did-you-mean.
    const host::TypeInfo* type(std::string_view name);
    const host::FieldInfo* field(const host::TypeInfo& type, std::string_view name);
    // A target of the build; unchecked when the build is not known.
    void target(std::string_view name);

private:
    const host::TypeRegistry& registry_;
    const std::vector<std::string>* targets_;
    std::vector<ScriptError>& errors_;
    int line_ = 0;
};

// Only what expectations ask about is counted, so memory stays flat.
struct Watches {
    std::map<std::string, std::uint64_t, std::less<>> log_lines, log_prefixes, urls;
};

struct ActiveDrag {
    host::Ref<host::DragSurface> surface;
    std::string path;
    host::Vec2 step;
    int remaining = 0;
};

class PlayState {
public:
    PlayState(host::Runtime& rt, const host::TypeRegistry& types)
        : runtime(rt), registry(types), errors_before(rt.log().errors_written()) {}

    host::Runtime& runtime;
    const host::TypeRegistry& registry;
    Watches watched;
    std::vector<ActiveDrag> drags;
    // What the last `call` returned (null for an operation without a
    // result); empty before any call.
    std::optional<scenefile::Json> returned;
    // Errors an `expect errors` line has accounted for, and the first error
    // logged beyond them (for --strict).
    std::uint64_t errors_expected = 0;
    std::string first_unexpected_error;
    // A scripted input that cannot happen: fails the run at its line.
    std::function<void(std::string)> refuse;
    // A scripted event, for the narration and the trace.
    std::function<void(std::string)> note;

    // Error lines logged since the run began.
    std::uint64_t errors() const { return runtime.log().errors_written() - errors_before; }
    // What an `expect errors N` line expected is expected from then on,
    // held or not, so --strict reports only errors no line spoke of.
    void account_for_errors(std::uint64_t n);
    // Called for each error line as it is logged.
    void error_logged(const host::LogLine& line);

    // One step of a drag; a surface gone or inactive meanwhile ends the
    // drag with a warning (the scene did that, not the script).
    void step_drag(ActiveDrag& d);
    // Steps every drag under way (each frame, before the script's events).
    void continue_drags();

    scenefile::ObjectLookup object(std::string_view path) const;
    scenefile::ComponentLookup component(const ComponentPath& target) const;
    // The active object's T for an input verb; otherwise refuses "cannot
    // <verb> PATH: why" and gives null.
    template <class T>
    T* input_target(std::string_view verb, const std::string& path, std::string_view type);

private:
    std::uint64_t errors_before;
};

template <class T>
T* PlayState::input_target(std::string_view verb, const std::string& path, std::string_view type) {
    const auto cannot = [&](const std::string& why) -> T* {
        refuse("cannot " + std::string(verb) + " " + path + ": " + why);
        return nullptr;
    };
    const scenefile::ObjectLookup found = object(path);
    if (found.object == nullptr) return cannot(found.problem);
    if (!found.object->active_in_hierarchy()) return cannot("the object is inactive");
    T* target = found.object->get_component<T>();
    if (target == nullptr) return cannot("there is no " + std::string(type) + " on it");
    return target;
}

}  // namespace app
