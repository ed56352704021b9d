#pragma once
// Writes a JSON value into a component's field, in the notation scene files
// use (numbers, [r,g,b,a], [x,y,z], enum names, {"object": path},
// {"component": "path#Type"}, {"material": name}, null for no reference).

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
// A single value is written only once it resolves; a list stops at the
// first element that does not (the run fails there anyway).
std::string write_field(const host::FieldInfo& field, host::Component& component,
                        const scenefile::Json& value, const PlayState& state);

}  // namespace app
