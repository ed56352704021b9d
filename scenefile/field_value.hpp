#pragma once
// Field values as JSON, both ways, in the notation scene files use:
// numbers, [r,g,b,a], [x,y,z], enum names, {"object": path},
// {"component": "path#Type"}, {"material": name}, {"object": path,
// "call": "Type.Operation"} and null for no reference. The scene loader and
// a session script's `set` read values through here, so one rule decides
// what a field accepts; this is the one place that tells the kinds apart.

#include <span>
#include <string>

#include "host/assets.hpp"
#include "host/registry.hpp"
#include "scenefile/json_reader.hpp"
#include "scenefile/json_text.hpp"

namespace scenefile {

// A reference whose shape was read: what it names is for the caller to find.
// The texts are views into the value read, valid while its document lives.
struct ReferenceText {
    std::string_view name;       // object path
    std::string_view qualifier;  // component type, or "Type.Operation" for a binding
    JsonPath pointer;            // where the reference is reported once resolved
    JsonPath name_pointer;       // where `name` is
};

// Asset names by kind, sorted, to suggest one when a name is not found.
struct AssetNames {
    std::span<const std::string> materials;
    std::span<const std::string> textures;
    std::span<const std::string> meshes;
    std::span<const std::string> sounds;
};

// Finds what references name: the loader once every object exists, a
// script in the running scene. Each call writes the reference into `slot`
// (never null), or returns why it cannot be found; the reader reports that
// at `ref.name_pointer`.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The assets material, texture and mesh references are looked up in.
    virtual const host::AssetTable& assets() const = 0;
    virtual AssetNames asset_names() const { return {}; }
    // Whether null clears a reference (a script) or leaves it as it is (a
    // file, where null is the same as leaving the field out).
    virtual bool null_clears() const = 0;

    virtual std::string object(const ReferenceText& ref, const host::ValueType& type,
                               void* slot) = 0;
    virtual std::string component(const ReferenceText& ref, const host::ValueType& type,
                                  void* slot) = 0;
    virtual std::string binding(const ReferenceText& ref, const host::ValueType& type,
                                void* slot) = 0;
};

// Reads `j` as a value of `type` (a list field as an array) into the field
// at `address`. Every problem becomes one diagnostic through `r`; a value
// that does not fit is left as it was. With `address` null the value is
// only checked, and references for their shape only.
void read_field_value(const JsonReader& r, JsonView j, const JsonPath& pointer,
                      const host::FieldType& type, void* address,
                      const host::TypeRegistry& registry, ReferenceResolver& references);
// The same for a value a script holds.
void read_field_value(const JsonReader& r, const Json& j, const JsonPath& pointer,
                      const host::FieldType& type, void* address,
                      const host::TypeRegistry& registry, ReferenceResolver& references);

// One value; references as {"object": path}, {"component": "path#Type"},
// {"material": name}, …; unset or destroyed references as null.
Json value_json(const host::ValueType& type, const void* value);

}  // namespace scenefile
