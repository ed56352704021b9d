/*
 * Turns a JSON value into a problem text, a stored field, or both, by one path: read() hands the
 * value to the scene files' field reader together with a resolver and a diagnostics list, then
 * reduces that list to its first error. Checking passes neither an address nor a play state;
 * writing passes both, and the resolver looks names up in that state. The lookups use the state
 * without testing it, so a call with an address needs a state too. An empty string means success.
 */
#include "app/session/session_field_write.hpp"

#include "host/object.hpp"
#include "scenefile/field_value.hpp"

namespace app {

namespace {

using scenefile::Json;
using scenefile::ReferenceText;

// Finds what a `set` names in the running scene. Without a scene (when the
// script is checked) values are read for their shape only and nothing here
// is asked.
class SceneReferences final : public scenefile::ReferenceResolver {
public:
    explicit SceneReferences(const PlayState* state) : state_(state) {}

    // Returns a reference, so the empty table used without a state is a member and lives as long
    // as the resolver.
    const host::AssetTable& assets() const override {
        return state_ != nullptr ? state_->runtime.assets() : none_;
    }
    bool null_clears() const override { return true; }

    // `slot` must point at a host::ObjectRef. It is reset only after the lookup succeeded, so a
    // name that is not found leaves the old reference in place.
    std::string object(const ReferenceText& ref, const host::ValueType&, void* slot) override {
        const auto found = state_->object(ref.name);
        if (found.object == nullptr) return found.problem;
        static_cast<host::ObjectRef*>(slot)->reset(found.object);
        return "";
    }
    std::string component(const ReferenceText& ref, const host::ValueType& type,
                          void* slot) override {
        const auto found = state_->component({std::string(ref.name), std::string(ref.qualifier)});
        if (found.component == nullptr) return found.problem;
        // Tested before the slot is touched: a component that exists but has the wrong type must
        // not replace what the field holds.
        if (!type.accepts(*found.component))
            return "the field cannot hold a " + std::string(ref.qualifier);
        type.set_component(slot, found.component);
        return "";
    }
    std::string binding(const ReferenceText&, const host::ValueType&, void*) override {
        return kNoBindings;
    }

    static constexpr const char* kNoBindings = "operation bindings cannot be set by a script";

private:
    const PlayState* state_;
    const host::AssetTable none_;
};

// The first problem the reader found; a list's names its element.
std::string first_problem(const host::FieldInfo& field, const scenefile::Diagnostics& diags) {
    for (const scenefile::Diagnostic& d : diags.items()) {
        if (d.severity != scenefile::Severity::Error) continue;
        if (!field.type.list || d.pointer.empty()) return d.message;
        // The pointer starts with "/" and the element's index: "/2/x" and "/2" both give "2". In
        // the second case find returns npos, and the long count simply takes the rest.
        const std::string element = d.pointer.substr(1, d.pointer.find('/', 1) - 1);
        return "element " + element + ": " + d.message;
    }
    return "";
}

// Reads `value` into the field at `address` (nullptr: only checks it).
std::string read(const host::FieldInfo& field, const Json& value, void* address,
                 const host::TypeRegistry& registry, const PlayState* state) {
    // Refused ahead of the reader, so that a check without a scene reports it as well as a write.
    if (field.type.value.kind == host::FieldKind::Binding) return SceneReferences::kNoBindings;
    scenefile::Diagnostics diags;
    const scenefile::JsonReader reader("", diags);
    SceneReferences references(state);
    scenefile::read_field_value(reader, value, "", field.type, address, registry, references);
    return first_problem(field, diags);
}

}  // namespace

std::string field_value_problem(const host::FieldInfo& field, const Json& value,
                                const host::TypeRegistry& registry) {
    return read(field, value, nullptr, registry, nullptr);
}

std::string write_field(const host::FieldInfo& field, host::Component& component, const Json& value,
                        const PlayState& state) {
    void* address = field.address(component);
    std::string problem = read(field, value, address, state.registry, &state);
    // Runs even after a problem, since a list may have been written in part.
    field.label(address);
    return problem;
}

}  // namespace app
