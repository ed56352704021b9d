/*
 * Builds JSON Schemas for four kinds of content file as JSON values in memory. schema_kind turns a
 * name into a SchemaKind and content_schema picks the builder for it; each builder goes through
 * `document`, which adds the frame they share. Scenes and prefabs also depend on the registry:
 * component_schema makes one case per registered type, fields_schema describes that type's public
 * fields and value_schema the value of a single field. Objects refer to components, transforms,
 * rects and further objects through "#/$defs/", so they work only inside a document whose root has
 * the definitions scene_schema adds.
 */
#include "app/cli/content_schema.hpp"

#include <limits>
#include <string>

#include "app/cli/components_listing.hpp"
#include "scenefile/field_json.hpp"

namespace app {

namespace {

using Schema = nlohmann::ordered_json;

// Equal bounds fix the length: with a count of 3, arrays of 2 or 4 numbers both fail.
Schema numbers(std::size_t count, const char* description) {
    return {{"type", "array"},
            {"items", {{"type", "number"}}},
            {"minItems", count},
            {"maxItems", count},
            {"description", description}};
}

Schema string_schema(const char* description) {
    return {{"type", "string"}, {"description", description}};
}

// `{"<key>": "..."}` or null.
Schema named_reference(const char* key, const char* what) {
    // Two alternatives, as a reference may be null. An object must hold exactly the one key, so
    // `{}` and an object with a second key both fail.
    return {{"anyOf",
             {{{"type", "null"}},
              {{"type", "object"},
               {"properties", {{key, string_schema(what)}}},
               {"required", {key}},
               {"additionalProperties", false}}}}};
}

Schema value_schema(const host::ValueType& v, const host::TypeRegistry& registry) {
    using K = host::FieldKind;
    switch (v.kind) {
        case K::Bool:
            return {{"type", "boolean"}};
        case K::Int:
            return {{"type", "integer"},
                    {"minimum", std::numeric_limits<std::int32_t>::min()},
                    {"maximum", std::numeric_limits<std::int32_t>::max()}};
        case K::Float:
            return {{"type", "number"}};
        case K::String:
            return {{"type", "string"}};
        case K::Color:
            return numbers(4, "[r, g, b, a], unclamped");
        case K::Vector2:
            return numbers(2, "[x, y]");
        case K::Vector3:
            return numbers(3, "[x, y, z]");
        case K::Rotation:
            return numbers(4, "quaternion [x, y, z, w]");
        case K::Enum: {
            Schema names = Schema::array();
            for (const auto& [name, value] : v.enumeration->values)
                names.push_back(name);
            return {{"enum", names}};
        }
        case K::Object:
            return named_reference("object", "an object path from the scene root");
        case K::Component: {
            const std::string type = v.component_type ? registry.name_of(*v.component_type) : "";
            // The description is a temporary string that lasts until the end of this return
            // statement, long enough because string_schema copies the text.
            return named_reference(
                "component",
                ("\"Object/Path#" + type + "\": a " + type + " on that object").c_str());
        }
        case K::Material:
            return named_reference("material", "a material of materials/");
        case K::Texture:
            return named_reference("texture", "a texture of textures/");
        case K::Mesh:
            return named_reference("mesh", "a mesh of meshes/ or \"builtin:quad\"");
        case K::Sound:
            return named_reference("sound", "a sound of sounds/");
        case K::Binding:
            // Null is not accepted here, unlike for the references above. The pattern asks for two
            // identifiers around one dot: "Menu.Open" passes, "Open" and "Menu.Open.Now" fail.
            return {{"type", "object"},
                    {"properties",
                     {{"object", string_schema("the object carrying the component")},
                      {"call",
                       {{"type", "string"},
                        {"pattern", "^[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*$"},
                        {"description", "\"Type.Operation\""}}}}},
                    {"required", {"object", "call"}},
                    {"additionalProperties", false}};
    }
    return {};
}

// What check warns of at 0 or less: a whole number from 1, a number above 0.
void require_positive(host::FieldKind kind, Schema& value) {
    // For an Int this replaces the lower bound value_schema has set, so the range becomes 1 to
    // 2147483647. A fraction such as 0.5 is above 0, so the other kinds get an exclusive bound
    // instead.
    if (kind == host::FieldKind::Int)
        value["minimum"] = 1;
    else
        value["exclusiveMinimum"] = 0;
}

Schema fields_schema(const host::TypeInfo& type, const host::TypeRegistry& registry) {
    Schema properties = Schema::object();
    const auto instance = type.create();
    for (const host::FieldInfo& f : type.fields) {
        if (!f.is_public) continue;  // the component's own state: never authored
        // The order matters: `positive` bounds a single value and so comes before the list
        // wrapping, while `min_length` counts entries and comes after it. A positive Float list of
        // at least 2 gives items with "exclusiveMinimum" 0 inside an array with "minItems" 2.
        Schema value = value_schema(f.type.value, registry);
        if (f.positive) require_positive(f.type.value.kind, value);
        if (f.type.list) value = {{"type", "array"}, {"items", value}};
        if (f.min_length > 0) value["minItems"] = f.min_length;
        // A small listing entry made only to feed described_field, which reads the description,
        // the type and the rule keys from it.
        Schema rules = {{"description", f.description},
                        {"type", scenefile::field_type_name(f.type, registry)}};
        add_field_rules(f, registry, rules);
        // Set on the outermost schema: for a single Vector2 it replaces "[x, y]", while in a list
        // that text remains on the items.
        value["description"] = described_field(rules);
        value["default"] = Schema::parse(scenefile::field_json(f, *instance).dump());
        properties[f.name] = std::move(value);
    }
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

Schema component_schema(const host::TypeRegistry& registry) {
    Schema names = Schema::array();
    Schema cases = Schema::array();
    for (const auto& type : registry.types()) {
        names.push_back(type->name);
        // Each case narrows "fields" only when "type" has this name. A condition on an absent
        // property counts as met, so without "type" the cases would all apply; "required" below
        // already fails such a component.
        cases.push_back({{"if", {{"properties", {{"type", {{"const", type->name}}}}}}},
                         {"then", {{"properties", {{"fields", fields_schema(*type, registry)}}}}}});
    }
    // "fields" has to be listed here although the cases describe it, because
    // "additionalProperties" looks only at the "properties" beside it and would otherwise reject
    // the key.
    return {{"type", "object"},
            {"properties",
             {{"type", {{"enum", names}, {"description", "a registered component type"}}},
              {"enabled", {{"type", "boolean"}, {"default", true}}},
              {"fields", {{"type", "object"}}}}},
            {"required", {"type"}},
            {"additionalProperties", false},
            {"allOf", cases}};
}

Schema transform_schema() {
    return {{"type", "object"},
            {"properties",
             {{"position", numbers(3, "[x, y, z]")},
              {"rotation", numbers(4, "quaternion [x, y, z, w], normalised on load")},
              {"euler", numbers(3, "degrees [x, y, z], applied z, then x, then y")},
              {"scale", numbers(3, "[x, y, z]")}}},
            {"additionalProperties", false}};
}

Schema rect_schema() {
    // Both the combined "anchor" and the separate pair are allowed, even together: the schema does
    // not choose between them.
    return {{"type", "object"},
            {"properties",
             {{"position", numbers(2, "the pivot's offset from the anchor point, canvas units")},
              {"size", numbers(2, "[w, h], added to the span between the anchors")},
              {"anchorMin", numbers(2, "fraction of the parent rect")},
              {"anchorMax", numbers(2, "fraction of the parent rect")},
              {"anchor", numbers(2, "sets anchorMin and anchorMax")},
              {"pivot", numbers(2, "fraction of this rect")},
              {"safeArea", {{"type", "boolean"}}}}},
            {"additionalProperties", false}};
}

// An object of the tree, or a prefab instance (an object with "prefab").
Schema object_schema() {
    const Schema name = {{"type", "string"},
                         {"minLength", 1},
                         {"pattern", "^[^/#]+$"},
                         {"description", "unique among its siblings; no / or #"}};
    const Schema active = {{"type", "boolean"}, {"default", true}};
    // An instance needs no "required" list: this branch is taken only when "prefab" is present,
    // and its name may be left out. Components, children and a rect are rejected here.
    const Schema instance = {
        {"properties",
         {{"prefab", string_schema("the prefab file, relative to the content folder")},
          {"name", name},
          {"active", active},
          {"transform", {{"$ref", "#/$defs/transform"}}}}},
        {"additionalProperties", false}};
    // "children" refers back to this same definition, so a tree of any depth is covered.
    const Schema plain = {
        {"properties",
         {{"name", name},
          {"active", active},
          {"transform", {{"$ref", "#/$defs/transform"}}},
          {"rect", {{"$ref", "#/$defs/rect"}}},
          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
          {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
        {"required", {"name"}},
        {"additionalProperties", false}};
    // Each branch closes its own properties. A shared "additionalProperties" at this level would
    // see no "properties" beside it and reject every key.
    return {{"type", "object"},
            {"if", {{"required", {"prefab"}}}},
            {"then", instance},
            {"else", plain}};
}

Schema document(const char* title, Schema properties, Schema required) {
    // Needed because unknown keys are refused below: without it, a file that names its schema
    // would fail. `properties` must be a JSON object, as a string key cannot be set on an array.
    properties["$schema"] = string_schema("this schema, for editors; ignored by the loader");
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", title},
            {"type", "object"},
            {"properties", std::move(properties)},
            {"required", std::move(required)},
            {"additionalProperties", false}};
}

Schema scene_schema(bool prefab, const host::TypeRegistry& registry) {
    Schema objects = {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}};
    // A prefab has exactly one root object; a scene may have any number, none included.
    if (prefab) objects["minItems"] = objects["maxItems"] = 1;
    Schema s =
        document(prefab ? "arprint prefab" : "arprint scene", {{"objects", objects}}, {"objects"});
    // The definitions sit at the root because that is where "#/$defs/" points.
    s["$defs"] = {{"object", object_schema()},
                  {"component", component_schema(registry)},
                  {"transform", transform_schema()},
                  {"rect", rect_schema()}};
    return s;
}

Schema material_schema() {
    // A schema as "additionalProperties", in place of false, allows keys of any name and holds
    // each value to it.
    const auto map_of = [](Schema value) {
        return Schema{{"type", "object"}, {"additionalProperties", std::move(value)}};
    };
    // None of the keys is required, so `{}` is a valid material.
    return document("arprint material",
                    {{"shader",
                      {{"type", "string"},
                       {"default", "unlit/texture"},
                       {"description", "shaders/<shader>.vert and .frag, or a built-in"}}},
                     {"renderQueue",
                      {{"type", "integer"},
                       {"default", 2000},
                       {"description", "up to 2500 opaque, above transparent"}}},
                     {"floats", map_of({{"type", "number"}})},
                     {"colors", map_of(numbers(4, "[r, g, b, a], unclamped"))},
                     {"textures", map_of(string_schema("a texture of textures/"))}},
                    Schema::array());
}

Schema build_schema() {
    // At least one scene is demanded, while the lists of targets and screens may be empty or left
    // out.
    const Schema paths = {{"type", "array"}, {"items", {{"type", "string"}}}, {"minItems", 1}};
    const Schema target = {
        {"type", "object"},
        {"properties",
         {{"name", string_schema("unique; ImageTarget.targetName names it")},
          {"image", string_schema("the picture, a file in the folder")},
          {"width", {{"type", "number"}, {"exclusiveMinimum", 0}, {"description", "metres"}}}}},
        {"required", {"name", "image", "width"}},
        {"additionalProperties", false}};
    const Schema screen = {
        {"type", "object"},
        {"properties",
         {{"size", numbers(2, "[w, h] in pixels, 1 to 16384")},
          {"safeArea", numbers(4, "[left, top, right, bottom] insets in pixels")}}},
        {"required", {"size"}},
        {"additionalProperties", false}};
    return document(
        "arprint build",
        {{"packageId", string_schema("the app's package id")},
         {"storeBase", string_schema("https:// base of the store listing")},
         {"timeScale", {{"type", "number"}, {"minimum", 0}, {"maximum", 100}, {"default", 1}}},
         {"assets",
          {{"type", "object"},
           {"properties",
            {{"materials", {{"type", "string"}}},
             {"textures", {{"type", "string"}}},
             {"meshes", {{"type", "string"}}},
             {"sounds", {{"type", "string"}}}}},
           {"additionalProperties", false}}},
         {"scenes", paths},
         {"targets", {{"type", "array"}, {"items", target}}},
         {"screens", {{"type", "array"}, {"items", screen}}}},
        {"packageId", "scenes"});
}

}  // namespace

// Matching is exact and case-sensitive: "Scene" gives nullopt.
std::optional<SchemaKind> schema_kind(std::string_view name) {
    if (name == "scene") return SchemaKind::Scene;
    if (name == "prefab") return SchemaKind::Prefab;
    if (name == "material") return SchemaKind::Material;
    if (name == "build") return SchemaKind::Build;
    return std::nullopt;
}

nlohmann::ordered_json content_schema(SchemaKind kind, const host::TypeRegistry& registry) {
    switch (kind) {
        case SchemaKind::Scene:
            return scene_schema(false, registry);
        case SchemaKind::Prefab:
            return scene_schema(true, registry);
        case SchemaKind::Material:
            return material_schema();
        case SchemaKind::Build:
            return build_schema();
    }
    return {};
}

}  // namespace app
