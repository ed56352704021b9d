#pragma once
// Writes a JSON value into a component's field through the scene files'
// field reader (scenefile/field_value.hpp): a script's `set` accepts what a
// scene file accepts, with the same messages; null clears a reference.

#include <string>

#include "app/session/session_state.hpp"
#include "host/registry.hpp"
#include "scenefile/json_text.hpp"

namespace app {

// Why `value` does not fit the field's type, or empty. References are
// checked for their shape only: what they name is looked up when written.
std::string field_value_problem(const host::FieldInfo& field, const scenefile::Json& value,
                                const host::TypeRegistry& registry);

// Writes `value` (already checked by field_value_problem) into the field;
// returns why a named object, component or asset cannot be found, or empty.
// A reference is written only once it resolves; a list's other elements are
// still written (the run fails there anyway).
std::string write_field(const host::FieldInfo& field, host::Component& component,
                        const scenefile::Json& value, const PlayState& state);

}  // namespace app
