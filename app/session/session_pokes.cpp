// The test pokes: what no user can do but a test needs (set a field, flip
// an object's or a component's flag, call an operation, change the time
// scale, stage a long frame). Each is applied in the frame's event phase,
// before the every-frame hooks, like a click; `frametime` before the
// frame's clock advances.

#include <cmath>

#include "app/session/session_field_write.hpp"
#include "app/session/session_verbs.hpp"
#include "host/object.hpp"
#include "scenefile/field_json.hpp"
#include "scenefile/suggest.hpp"

namespace app {

namespace {

// An operation that returns nothing gives a JSON null. Call::perform keeps that apart from a
// failed call, which leaves no value at all. Floats go through float_json, and the other types
// convert directly.
scenefile::Json result_json(const host::OperationResult& r) {
    return std::visit(
        [](const auto& v) -> scenefile::Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<V, float>) {
                return scenefile::float_json(v);
            } else {
                return v;
            }
        },
        r);
}

}  // namespace

// Works from left to right: the argument count, then the target and its field, then the JSON
// value. The first step that fails ends the parse.
std::optional<Set> Set::parse(Args& a) {
    if (!a.count(2, "set PATH#Type.field VALUE")) return std::nullopt;
    auto m = a.member(0, "field");
    if (!m) return std::nullopt;
    auto value = a.json(1, a[0]);
    if (!value) return std::nullopt;
    return Set{std::move(m->first), std::move(m->second), std::move(*value)};
}

std::string Set::describe() const {
    return "set " + target.describe() + "." + field + " " + dump(value);
}

// Each lookup needs the one before it, so an unknown type or field ends the check. The object's
// path is not looked at, as there is no scene to search at this point.
void Set::validate(Validation& v) const {
    const host::TypeInfo* type = v.type(target.type);
    if (type == nullptr) return;
    const host::FieldInfo* f = v.field(*type, field);
    if (f == nullptr) return;
    if (std::string p = field_value_problem(*f, value, v.registry()); !p.empty())
        v.fail(target.type + "." + field + ": " + p);
}

void Set::perform(PlayState& s) const {
    s.note(describe());
    const auto found = s.component(target);
    if (found.component == nullptr)
        return s.refuse("cannot set " + target.describe() + "." + field + ": " + found.problem);
    const host::TypeInfo* type = s.registry.find(target.type);
    const host::FieldInfo* f = type == nullptr ? nullptr : type->field(field);
    if (f == nullptr)  // refused when the script is read; here for players run unchecked
        return s.refuse("cannot set " + target.describe() + "." + field + ": no such field");
    // Can fail for a value that passed validate: the check saw only the shape of a reference, and
    // what it names is looked up now.
    if (std::string p = write_field(*f, *found.component, value, s); !p.empty())
        s.refuse("cannot set " + target.describe() + "." + field + ": " + p);
}

std::optional<Activate> Activate::parse(Args& a) {
    // The word decides the direction, and with it the usage text and the flag that perform hands
    // to set_active.
    const bool on = a.word() == "activate";
    if (!a.count(1, on ? "activate PATH" : "deactivate PATH")) return std::nullopt;
    return Activate{a[0], on};
}

// The note precedes the lookup, so the attempt is told as an event even when the object is not
// found and the poke is refused.
void Activate::perform(PlayState& s) const {
    s.note(describe());
    const auto found = s.object(path);
    if (found.object == nullptr)
        return s.refuse("cannot " + std::string(active ? "activate " : "deactivate ") + path +
                        ": " + found.problem);
    found.object->set_active(active);
}

std::optional<Enable> Enable::parse(Args& a) {
    const bool on = a.word() == "enable";
    if (!a.count(1, on ? "enable PATH#Type" : "disable PATH#Type")) return std::nullopt;
    // Takes a whole PATH#Type with no member after it, unlike `set` and `call`, which split a last
    // name off their first argument.
    auto c = a.component(0);
    if (!c) return std::nullopt;
    return Enable{std::move(*c), on};
}

void Enable::perform(PlayState& s) const {
    s.note(describe());
    const auto found = s.component(target);
    if (found.component == nullptr)
        return s.refuse("cannot " + std::string(enabled ? "enable " : "disable ") +
                        target.describe() + ": " + found.problem);
    found.component->set_enabled(enabled);
}

std::optional<Call> Call::parse(Args& a) {
    if (!a.count(1, "call PATH#Type.Operation")) return std::nullopt;
    auto m = a.member(0, "Operation");
    if (!m) return std::nullopt;
    return Call{std::move(m->first), std::move(m->second)};
}

// Says nothing when the type lookup fails or when the operation exists. The list of names is built
// only for the failure message, to suggest a close match.
void Call::validate(Validation& v) const {
    const host::TypeInfo* type = v.type(target.type);
    if (type == nullptr || type->operation(operation) != nullptr) return;
    // The views point into the type's own operation list, which is why the loop takes each entry
    // by reference and not as a copy that would be gone after its turn.
    std::vector<std::string_view> names;
    for (const auto& o : type->operations)
        names.push_back(o.name);
    v.fail("expected a public operation of " + type->name + ", found \"" + operation + "\"" +
           scenefile::did_you_mean(operation, names));
}

void Call::perform(PlayState& s) const {
    s.note(describe());
    const auto found = s.component(target);
    if (found.component == nullptr)
        return s.refuse("cannot call " + describe().substr(5) + ": " + found.problem);
    // As a button's binding calls it: the target's own dispatch, whatever its state.
    host::OperationResult result;
    // `returned` holds the outcome of the latest call that reached its component. Success replaces
    // the value and failure clears it, so a value from an earlier call cannot pass for this one's.
    if (host::call_operation(*found.component, operation, &result)) {
        s.returned = result_json(result);
    } else {
        s.returned.reset();  // it failed (logged): nothing was returned
    }
}

std::optional<TimeScale> TimeScale::parse(Args& a) {
    if (!a.count(1, "timescale S")) return std::nullopt;
    const auto v = a.number<float>(0);
    // The finite test is needed for NaN, which would slip through the comparison because NaN < 0
    // is false. Zero is allowed.
    if (!v || !std::isfinite(*v) || *v < 0.0f) {
        a.fail("expected a time scale of at least 0, found " + quoted_text(a[0]));
        return std::nullopt;
    }
    return TimeScale{*v};
}

std::string TimeScale::describe() const {
    return "timescale " + dump(scenefile::float_json(scale));
}

void TimeScale::perform(PlayState& s) const {
    s.note(describe());
    // Like a component writing it: this frame's delta is already fixed, the
    // next frame's is the first to use it.
    s.runtime.clock().set_time_scale(scale);
}

std::optional<FrameTime> FrameTime::parse(Args& a) {
    if (!a.count(1, "frametime DT")) return std::nullopt;
    const auto v = a.number<double>(0);
    // Both ends are included: 0 and 3600 are accepted. As with the time scale, NaN would pass the
    // comparisons and is caught by the finite test.
    if (!v || !std::isfinite(*v) || *v < 0.0 || *v > 3600.0) {
        a.fail("expected a frame time in seconds from 0 to 3600, found " + quoted_text(a[0]));
        return std::nullopt;
    }
    return FrameTime{*v};
}

// Unlike the other pokes this makes no note. It runs before the step, while the clock still shows
// the frame before, so a note would be told under that frame's number.
void FrameTime::perform(PlayState& s) const {
    s.runtime.clock().set_next_step(seconds);
}

}  // namespace app
