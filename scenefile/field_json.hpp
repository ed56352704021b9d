#pragma once
// Field types and values as JSON, in the same notation scene files use:
// listings (`arprint components`) and session expectations read fields
// through here.

#include <string>

#include "host/registry.hpp"
#include "scenefile/field_value.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// "float", "list<object>", "component<Image>", "enum<FillMethod>".
std::string field_type_name(const host::FieldType& type, const host::TypeRegistry& registry);
std::string value_type_name(const host::ValueType& type, const host::TypeRegistry& registry);

// A float as the shortest decimal that reads back as the same float (2.7f
// is 2.7, not 2.700000047683716).
Json float_json(float v);

// A whole field (a list field as an array).
Json field_json(const host::FieldInfo& field, host::Component& component);

// Equality for expectations: numbers within 1e-5 (absolute or relative)
// when either side is not an integer, everything else exactly.
bool json_matches(const Json& expected, const Json& actual);

}  // namespace scenefile
