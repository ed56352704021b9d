#pragma once
// JSON Schemas (draft 2020-12) of the content files, made from the
// component registry: a scene file or a prefab (objects, their components
// with each type's fields, enum values and descriptions), a material, and
// build.json. An editor given one completes names and flags mistakes as
// you type; `arprint check` stays the judge (paths, references, placement).

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "host/registry.hpp"

namespace app {

enum class SchemaKind { Scene, Prefab, Material, Build };

std::optional<SchemaKind> schema_kind(std::string_view name);  // "scene", "prefab", ...

nlohmann::ordered_json content_schema(SchemaKind kind, const host::TypeRegistry& registry);

}  // namespace app
