#pragma once
// The scene loader's builder, shared by its three parts: objects, components
// and fields (scene_loader.cpp), prefab instances (prefab_instances.cpp) and
// reference resolution (reference_resolution.cpp). Not for use elsewhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/ui.hpp"
#include "scenefile/declared_rules.hpp"
#include "scenefile/field_value.hpp"
#include "scenefile/json_reader.hpp"
#include "scenefile/object_path.hpp"
#include "scenefile/scene_loader.hpp"

namespace scenefile::detail {

using host::FieldKind;

// A reference read from the file, resolved once every object exists.
struct PendingReference {
    KeptPaths::Id pointer;
    FieldKind kind;
    const host::ValueType* type;
    void* slot;
    // Views into the scene's or a prefab's document, which outlive resolution.
    std::string_view path;       // object path; below the prefab root when `relative`
    std::string_view qualifier;  // component type, or "Type.Operation" for bindings
    const host::Object* owner;
    std::int32_t site;  // the prefab instance it was read in, or kInScene
    bool relative = false;
};

inline constexpr std::int32_t kInScene = -1;

// A prefab instance: where it is written, which file it instantiates and
// the object its root became. Sites form a tree through `parent`.
struct Site {
    std::string instance_file;
    std::string instance_pointer;
    std::string prefab_file;
    host::Object* object = nullptr;
    std::int32_t parent = kInScene;
    // Whether the root's own path finds it, once a reference asks.
    std::optional<bool> root_found;
};

// What an instance sets on its prefab's root; outer instances win.
struct TransformValues {
    std::optional<host::Vec3> position;
    std::optional<host::Quat> rotation;
    std::optional<host::Vec3> scale;
};
struct InstanceOverride {
    std::optional<std::string> name;
    std::optional<bool> active;
    TransformValues transform;
};

inline void apply(const TransformValues& v, host::Transform& t) {
    if (v.position) t.local_position = *v.position;
    if (v.rotation) t.local_rotation = *v.rotation;
    if (v.scale) t.local_scale = *v.scale;
}

inline void merge_over(const InstanceOverride& outer, InstanceOverride& inner) {
    if (outer.name) inner.name = outer.name;
    if (outer.active) inner.active = outer.active;
    if (outer.transform.position) inner.transform.position = outer.transform.position;
    if (outer.transform.rotation) inner.transform.rotation = outer.transform.rotation;
    if (outer.transform.scale) inner.transform.scale = outer.transform.scale;
}

// One mistake, one message: what a first diagnostic caused elsewhere is
// counted into it instead of being reported again.
struct Consequences {
    std::size_t diag;     // index in the diagnostics
    std::string message;  // before the count
    std::string hint;     // after the count ("did you mean")
    std::size_t bindings = 0;
    std::size_t references = 0;

    std::string folded() const {
        std::string m = message;
        const auto part = [](std::size_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        if (bindings > 0)
            m += ", and " + part(bindings, "binding that calls it", "bindings that call it");
        if (references > 0)
            m += std::string(bindings > 0 ? " and " : ", and ") +
                 part(references, "reference to it", "references to it");
        return m + hint;
    }
};

// A component whose type is not registered, and what needed it.
struct RefusedComponent {
    std::string authored;   // the type as written
    std::string suggested;  // the registered type it is probably meant to be
    Consequences consequences;
};

inline bool is_prefab_relative(std::string_view path) {
    return path == "." || path.starts_with("./");
}

// What a type asks of the loader once its fields are read, found once per
// type so that components of types that ask nothing cost nothing more.
struct TypeNeeds {
    bool rules = false;         // declared rules, checked once the scene is built
    bool required = false;      // references it always uses
    bool mail_address = false;  // mail addresses, whose additions are shown
    bool store_link = false;    // an operation that opens store links
    bool references = false;    // references, labelled with their field
};

class Instantiator final : private ReferenceResolver {
public:
    Instantiator(const std::string& file, const SceneContext& context, host::Scene& scene,
                 Diagnostics& diags)
        : r_(file, diags), context_(context), scene_(scene), scene_file_(file) {
        r_.set_annotation([this](Diagnostic& d) { annotate(d); });
    }

    void run(JsonView doc);

    SceneCounts counts;

private:
    // ---- objects ------------------------------------------------------------

    // `instance` is set for a prefab's root: what its instance overrides.
    void build_object(JsonView j, const JsonPath& ptr, host::Object* parent, int depth,
                      const InstanceOverride* instance);

    // ---- prefabs ------------------------------------------------------------

    void instantiate_prefab(JsonView j, const JsonPath& ptr, host::Object* parent, int depth,
                            const InstanceOverride* outer);

    // The single root object of a prefab file, after checking the shape.
    JsonView prefab_root(JsonView doc);

    // Names the object being read and the prefab instances that led to it.
    void annotate(Diagnostic& d) const;
    // The same for `object`, read in the instance `innermost`.
    void annotate(Diagnostic& d, const host::Object* object, std::int32_t innermost) const;

    // Every registered type's name, for suggestions.
    std::vector<std::string_view> type_names() const;

    // The "name" of the object at `ptr` (`value`, absent when not written).
    std::string read_name(JsonView value, const JsonPath& ptr);

    void read_transform(JsonView j, const JsonPath& ptr, host::Object& o);

    TransformValues read_transform_values(JsonView j, const JsonPath& ptr);

    void read_rect(JsonView j, const JsonPath& ptr, host::Object& o);

    // ---- components ---------------------------------------------------------

    void build_components(JsonView j, const JsonPath& ptr, host::Object& o);

    // The type of the component built, or nothing when it was refused.
    const host::TypeInfo* build_component(JsonView j, const JsonPath& ptr, host::Object& o);

    void read_fields(JsonView j, const JsonPath& ptr, const host::TypeInfo& type,
                     host::Component& c);

    void read_field(JsonView j, const JsonPath& ptr, const host::FieldInfo& field,
                    host::Component& c);

    // A reference the type always uses, left unset (absent, null or an
    // empty list), fails each time it is used: say so before it runs.
    void warn_unset_required(JsonView j, const JsonPath& ptr, const host::TypeInfo& type);

    // A mail address that adds headers or recipients to the mail: shown, as
    // the author's visible choice.
    void warn_mail_additions(JsonView j, const JsonPath& ptr, const host::TypeInfo& type);

    // Where the first component that opens store links is, for the build's check.
    void note_store_link_opener(const JsonPath& ptr, const host::TypeInfo& type);

    // Failures name the field: every reference field, authored or not.
    static void label_references(const host::TypeInfo& type, host::Component& c);

    const TypeNeeds& needs_of(const host::TypeInfo& type);

    // ---- references, as the field reader hands them over -------------------

    const host::AssetTable& assets() const override { return context_.assets.table; }
    AssetNames asset_names() const override;
    bool null_clears() const override { return false; }
    std::string object(const ReferenceText& ref, const host::ValueType& type, void* slot) override;
    std::string component(const ReferenceText& ref, const host::ValueType& type,
                          void* slot) override;
    std::string binding(const ReferenceText& ref, const host::ValueType& type, void* slot) override;
    // Keeps a reference to resolve once every object exists.
    std::string defer(const ReferenceText& ref, FieldKind kind, const host::ValueType& type,
                      void* slot);

    // "./…" is relative to the prefab root, and only inside a prefab; says
    // why when the path is not allowed here.
    std::string set_path(PendingReference& p, std::string_view path);

    // ---- resolution ---------------------------------------------------------

    // Diagnostics of a reference name where it was read.
    void enter(const PendingReference& p);

    void resolve(const PendingReference& p, ObjectIndex& index);

    void resolve_component(const PendingReference& p, host::Object& o, std::string_view path);

    void resolve_binding(const PendingReference& p, host::Object& o, std::string_view path);

    // For a path that does not start with a root's name: paths start at the
    // scene root, with the full path when the author seems to have meant one
    // relative to the referring object, one of its ancestors, or the prefab
    // root; without such a path, only for a path of several names.
    std::string root_hint(const PendingReference& p, std::string_view path, ObjectIndex& index);

    // A reference to `type` on `o` fails because that component was refused
    // as an unknown type (written the same, or meant to be `type`).
    bool fold_into_refused(const host::Object& o, std::string_view type, bool binding);

    // Says in each first diagnostic how many others it caused.
    void fold_consequences();

    // ---- placement rules ----------------------------------------------------

    // Of the components of `o` just built (`built_`).
    void check_placement(const JsonPath& ptr, const host::Object& o);
    // Whether the object being built or an ancestor carries a Canvas.
    bool under_canvas();

    void check_target_name(JsonView j, const JsonPath& ptr, const host::TypeInfo& type,
                           host::Component& c);

    JsonReader r_;
    const SceneContext& context_;
    host::Scene& scene_;
    std::vector<PendingReference> pending_;
    const std::string scene_file_;
    // Sites are numbered from 0 as they are pushed; kInScene (-1) names none
    // and is tested for before any lookup.
    Site& site_at(std::int32_t s) { return sites_[static_cast<std::size_t>(s)]; }
    const Site& site_at(std::int32_t s) const { return sites_[static_cast<std::size_t>(s)]; }
    std::vector<Site> sites_;
    std::int32_t site_ = kInScene;           // the innermost instance being read
    const host::Object* current_ = nullptr;  // the object being read
    // The objects being built, outermost first, each with whether it
    // carries a Canvas (-1 until asked; asked once all its components are).
    std::vector<std::pair<const host::Object*, std::int8_t>> building_;
    bool too_many_reported_ = false;
    std::unordered_map<const host::Object*, std::vector<RefusedComponent>> refused_;
    std::unordered_map<std::string, Consequences> missing_;  // by object path
    std::vector<PlacedComponent> placed_;  // for the rules checked after resolution
    std::unordered_map<const host::TypeInfo*, TypeNeeds> needs_;
    KeptPaths kept_;  // the pointers of pending references and placed components
    // Scratch of one object's placement check: its components built (type
    // and index), and how many of each kind limited to one per object.
    std::vector<std::pair<const host::TypeInfo*, std::size_t>> built_;
    std::vector<std::pair<std::string_view, int>> per_kind_;
};

}  // namespace scenefile::detail
