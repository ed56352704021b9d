#include "scenefile/scene_loader.hpp"

#include <algorithm>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <unordered_map>

#include "host/ar.hpp"
#include "host/renderer.hpp"
#include "host/ui.hpp"
#include "scenefile/field_json.hpp"
#include "scenefile/json_reader.hpp"
#include "scenefile/object_path.hpp"
#include "scenefile/suggest.hpp"

namespace scenefile {

namespace {

using host::FieldKind;

// A reference read from the file, resolved once every object exists.
struct PendingReference {
    std::string pointer;
    FieldKind kind;
    const host::ValueType* type;
    void* slot;
    std::string path;       // object path; below the prefab root when `relative`
    std::string qualifier;  // component type, or "Type.Operation" for bindings
    const host::Object* owner;
    std::int32_t site;  // the prefab instance it was read in, or kInScene
    bool relative = false;
};

constexpr std::int32_t kInScene = -1;

// A prefab instance: where it is written, which file it instantiates and
// the object its root became. Sites form a tree through `parent`.
struct Site {
    std::string instance_file;
    std::string instance_pointer;
    std::string prefab_file;
    const host::Object* object = nullptr;
    std::int32_t parent = kInScene;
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

void apply(const TransformValues& v, host::Transform& t) {
    if (v.position) t.local_position = *v.position;
    if (v.rotation) t.local_rotation = *v.rotation;
    if (v.scale) t.local_scale = *v.scale;
}

void merge_over(const InstanceOverride& outer, InstanceOverride& inner) {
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

bool is_prefab_relative(std::string_view path) {
    return path == "." || path.starts_with("./");
}

// The key a reference uses in a scene file: the kind's own name.
const char* reference_key(FieldKind kind) {
    switch (kind) {
        case FieldKind::Object:
        case FieldKind::Component:
        case FieldKind::Material:
        case FieldKind::Texture:
        case FieldKind::Mesh:
            return host::kind_name(kind).data();
        default:
            return nullptr;
    }
}

std::string reference_expectation(FieldKind kind) {
    switch (kind) {
        case FieldKind::Object:
            return "an object reference {\"object\": \"path\"} or null";
        case FieldKind::Component:
            return "a component reference {\"component\": \"path#Type\"} or null";
        case FieldKind::Material:
            return "a material reference {\"material\": \"name\"} or null";
        case FieldKind::Texture:
            return "a texture reference {\"texture\": \"name\"} or null";
        case FieldKind::Mesh:
            return "a mesh reference {\"mesh\": \"name\"} or null";
        default:
            return "an operation binding {\"object\": \"path\", \"call\": \"Type.Operation\"}";
    }
}

// "a material reference" when `j` looks like a reference of some kind.
std::string describe_reference(const Json& j) {
    if (j.is_object() && j.size() == 1) {
        for (const char* key : {"object", "component", "material", "texture", "mesh"}) {
            if (j.contains(key))
                return std::string(key == std::string_view("object") ? "an " : "a ") + key +
                       " reference";
        }
    }
    return describe_json(j);
}

bool is_ui_component(const host::Component& c) {
    return dynamic_cast<const host::Image*>(&c) || dynamic_cast<const host::Text*>(&c) ||
           dynamic_cast<const host::RawImage*>(&c) || dynamic_cast<const host::Button*>(&c) ||
           dynamic_cast<const host::DragSurface*>(&c);
}

bool under_canvas(const host::Object& o) {
    for (const host::Object* at = &o; at != nullptr; at = at->parent()) {
        if (at->get_component<host::Canvas>() != nullptr) return true;
    }
    return false;
}

class Instantiator {
public:
    Instantiator(const std::string& file, const SceneContext& context, host::Scene& scene,
                 Diagnostics& diags)
        : r_(file, diags), context_(context), scene_(scene), scene_file_(file) {
        for (const auto& t : context.registry.types())
            type_names_.push_back(t->name);
        r_.set_annotation([this](Diagnostic& d) { annotate(d); });
    }

    void run(const Json& doc) {
        if (!r_.is_object(doc, "", "a scene object {\"objects\": [...]}")) return;
        r_.known_keys(doc, "", "a scene", {"objects"});
        if (!doc.contains("objects")) {
            r_.error("", "expected \"objects\" (the scene's root objects), found none");
            return;
        }
        const Json& roots = doc["objects"];
        if (!r_.is_array(roots, "/objects", "an array of objects")) return;
        for (std::size_t i = 0; i < roots.size(); ++i)
            build_object(roots[i], child_pointer("/objects", i), nullptr, 1, nullptr);
        ObjectIndex index(scene_);
        for (const PendingReference& p : pending_)
            resolve(p, index);
        fold_consequences();
    }

    SceneCounts counts;

private:
    // ---- objects ------------------------------------------------------------

    // `instance` is set for a prefab's root: what its instance overrides.
    void build_object(const Json& j, const std::string& ptr, host::Object* parent, int depth,
                      const InstanceOverride* instance) {
        if (!r_.is_object(j, ptr, "an object {\"name\": ...}")) return;
        if (depth > kMaxObjectDepth) {
            r_.error(ptr, "expected objects nested at most " + std::to_string(kMaxObjectDepth) +
                              " deep, found deeper");
            return;
        }
        if (counts.objects >= kMaxSceneObjects) {
            if (!too_many_reported_) {
                r_.error(ptr, "expected at most " + std::to_string(kMaxSceneObjects) +
                                  " objects in a scene (prefab instances included), found more");
            }
            too_many_reported_ = true;
            return;
        }
        if (j.contains("prefab")) {
            instantiate_prefab(j, ptr, parent, depth, instance);
            return;
        }
        r_.known_keys(j, ptr, "an object",
                      {"name", "active", "transform", "rect", "components", "children", "prefab"});
        std::string name;
        if (!instance || !instance->name || j.contains("name")) name = read_name(j, ptr);
        if (instance && instance->name) name = *instance->name;
        bool active = true;
        if (j.contains("active")) active = r_.boolean(j["active"], ptr + "/active").value_or(true);
        if (instance && instance->active) active = *instance->active;
        host::Object& o = parent != nullptr ? parent->create_child(std::move(name), active)
                                            : scene_.create_root(std::move(name), active);
        ++counts.objects;
        // Every instance whose root this is became this object.
        for (std::int32_t s = site_; instance && s != kInScene && !sites_[s].object;
             s = sites_[s].parent)
            sites_[s].object = &o;
        const host::Object* outer = current_;
        current_ = &o;
        if (j.contains("transform")) read_transform(j["transform"], ptr + "/transform", o);
        if (instance) apply(instance->transform, o.transform());
        if (j.contains("rect")) read_rect(j["rect"], ptr + "/rect", o);
        if (j.contains("components")) build_components(j["components"], ptr + "/components", o);
        if (j.contains("children")) {
            const Json& children = j["children"];
            const std::string cp = ptr + "/children";
            if (r_.is_array(children, cp, "an array of objects")) {
                for (std::size_t i = 0; i < children.size(); ++i) {
                    build_object(children[i], child_pointer(cp, i), &o, depth + 1, nullptr);
                }
            }
        }
        current_ = outer;
    }

    // ---- prefabs ------------------------------------------------------------

    void instantiate_prefab(const Json& j, const std::string& ptr, host::Object* parent, int depth,
                            const InstanceOverride* outer) {
        r_.known_keys(j, ptr, "a prefab instance", {"prefab", "name", "active", "transform"});
        const auto authored = r_.string(j["prefab"], ptr + "/prefab");
        InstanceOverride own;
        if (j.contains("name")) {
            std::string name = read_name(j, ptr);
            if (!name.empty()) own.name = std::move(name);
        }
        if (j.contains("active")) own.active = r_.boolean(j["active"], ptr + "/active");
        if (j.contains("transform"))
            own.transform = read_transform_values(j["transform"], ptr + "/transform");
        if (outer) merge_over(*outer, own);
        if (!authored) return;
        const PrefabLibrary::Found found = context_.prefabs
                                               ? context_.prefabs->find(*authored)
                                               : PrefabLibrary::Found{nullptr, "no such file"};
        if (found.prefab == nullptr) {
            r_.error(ptr + "/prefab", "expected a prefab file inside the content folder, found \"" +
                                          *authored + "\": " + found.refusal);
            return;
        }
        const PrefabFile& prefab = *found.prefab;
        std::vector<std::string> files;  // outermost first
        for (std::int32_t s = site_; s != kInScene; s = sites_[s].parent)
            files.insert(files.begin(), sites_[s].instance_file);
        files.push_back(r_.file());
        const bool cycle = std::find(files.begin(), files.end(), prefab.file) != files.end();
        files.push_back(prefab.file);
        std::string chain;
        for (const std::string& f : files)
            chain += (chain.empty() ? "" : " → ") + f;
        if (cycle) {
            r_.error(ptr + "/prefab",
                     "expected a prefab that does not contain itself, found the "
                     "cycle " +
                         chain);
            return;
        }
        if (files.size() - 1 > kMaxPrefabDepth) {
            r_.error(ptr + "/prefab", "expected prefabs nested at most " +
                                          std::to_string(kMaxPrefabDepth) +
                                          " deep, found deeper: " + chain);
            return;
        }
        sites_.push_back({r_.file(), ptr, prefab.file, nullptr, site_});
        const std::int32_t outer_site = site_;
        site_ = static_cast<std::int32_t>(sites_.size() - 1);
        const std::string outer_file = r_.file();
        r_.set_file(prefab.file);
        // A prefab that could not be parsed was reported when it was read.
        if (const Json* root = prefab.doc ? prefab_root(*prefab.doc) : nullptr)
            build_object(*root, "/objects/0", parent, depth, &own);
        r_.set_file(outer_file);
        site_ = outer_site;
    }

    // The single root object of a prefab file, after checking the shape.
    const Json* prefab_root(const Json& doc) {
        if (!r_.is_object(doc, "", "a prefab {\"objects\": [one object]}")) return nullptr;
        r_.known_keys(doc, "", "a prefab", {"objects"});
        const auto it = doc.find("objects");
        if (it == doc.end()) {
            r_.error("", "expected \"objects\" (the prefab's one root object), found none");
            return nullptr;
        }
        if (!r_.is_array(*it, "/objects", "an array of one object")) return nullptr;
        if (it->size() != 1) {
            r_.error("/objects", "expected exactly one root object in a prefab, found " +
                                     std::to_string(it->size()));
            return nullptr;
        }
        return &(*it)[0];
    }

    // Names the object being read and the prefab instances that led to it.
    void annotate(Diagnostic& d) const {
        if (current_ != nullptr) d.object = current_->path();
        for (std::int32_t s = site_; s != kInScene; s = sites_[s].parent) {
            const Site& site = sites_[s];
            d.chain.push_back({site.instance_file, site.instance_pointer,
                               site.object ? site.object->path() : std::string()});
        }
    }

    std::string read_name(const Json& j, const std::string& ptr) {
        if (!j.contains("name")) {
            r_.error(ptr, "expected an object with a \"name\", found none");
            return {};
        }
        auto name = r_.string(j["name"], ptr + "/name");
        if (!name) return {};
        if (name->empty() || name->find_first_of("/#") != std::string::npos) {
            r_.mismatch(j["name"], ptr + "/name", "a non-empty name without '/' or '#'");
        }
        return *name;
    }

    void read_transform(const Json& j, const std::string& ptr, host::Object& o) {
        apply(read_transform_values(j, ptr), o.transform());
    }

    TransformValues read_transform_values(const Json& j, const std::string& ptr) {
        TransformValues t;
        if (!r_.is_object(j, ptr, "a transform object")) return t;
        r_.known_keys(j, ptr, "a transform", {"position", "rotation", "euler", "scale"});
        if (j.contains("position")) {
            if (auto v = r_.floats<3>(j["position"], ptr + "/position", "a position [x,y,z]")) {
                t.position = host::Vec3{(*v)[0], (*v)[1], (*v)[2]};
            }
        }
        if (j.contains("rotation") && j.contains("euler")) {
            r_.error(ptr, "expected either \"rotation\" or \"euler\", found both");
        } else if (j.contains("rotation")) {
            if (auto q = r_.floats<4>(j["rotation"], ptr + "/rotation",
                                      "a rotation quaternion [x,y,z,w]")) {
                const host::Quat rotation((*q)[3], (*q)[0], (*q)[1], (*q)[2]);
                const float length = glm::length(rotation);
                if (!(length > 1e-6f) || !std::isfinite(length)) {
                    r_.mismatch(j["rotation"], ptr + "/rotation",
                                "a quaternion of non-zero length");
                } else {
                    t.rotation = rotation / length;
                }
            }
        } else if (j.contains("euler")) {
            if (auto e =
                    r_.floats<3>(j["euler"], ptr + "/euler", "Euler angles [x,y,z] in degrees")) {
                // z first, then x, then y, as the runtime's own Euler rotations.
                const auto axis = [](float degrees, host::Vec3 a) {
                    return glm::angleAxis(glm::radians(degrees), a);
                };
                t.rotation =
                    axis((*e)[1], {0, 1, 0}) * axis((*e)[0], {1, 0, 0}) * axis((*e)[2], {0, 0, 1});
            }
        }
        if (j.contains("scale")) {
            if (auto v = r_.floats<3>(j["scale"], ptr + "/scale", "a scale [x,y,z]")) {
                t.scale = host::Vec3{(*v)[0], (*v)[1], (*v)[2]};
            }
        }
        return t;
    }

    void read_rect(const Json& j, const std::string& ptr, host::Object& o) {
        if (!r_.is_object(j, ptr, "a rect object")) return;
        r_.known_keys(j, ptr, "a rect", {"position", "size"});
        if (j.contains("position")) {
            if (auto v =
                    r_.floats<2>(j["position"], ptr + "/position", "a position [x,y] in pixels")) {
                o.rect().anchored_position = {(*v)[0], (*v)[1]};
            }
        }
        if (j.contains("size")) {
            if (auto v = r_.floats<2>(j["size"], ptr + "/size", "a size [w,h] in pixels")) {
                o.rect().size = {(*v)[0], (*v)[1]};
            }
        }
    }

    // ---- components ---------------------------------------------------------

    void build_components(const Json& j, const std::string& ptr, host::Object& o) {
        if (!r_.is_array(j, ptr, "an array of components")) return;
        std::vector<std::pair<host::Component*, std::string>> built;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string cp = child_pointer(ptr, i);
            if (host::Component* c = build_component(j[i], cp, o)) built.emplace_back(c, cp);
        }
        check_placement(built, ptr, o);
    }

    host::Component* build_component(const Json& j, const std::string& ptr, host::Object& o) {
        if (!r_.is_object(j, ptr, "a component {\"type\": ...}")) return nullptr;
        r_.known_keys(j, ptr, "a component", {"type", "enabled", "fields"});
        if (!j.contains("type")) {
            r_.error(ptr, "expected a component with a \"type\", found none");
            return nullptr;
        }
        auto type_name = r_.string(j["type"], ptr + "/type");
        if (!type_name) return nullptr;
        const host::TypeInfo* type = context_.registry.find(*type_name);
        if (type == nullptr) {
            const std::size_t index = r_.diagnostics().size();
            RefusedComponent refused{
                *type_name,
                closest_name(*type_name, type_names_),
                {index, "expected a registered component type, found \"" + *type_name + "\"",
                 did_you_mean(*type_name, type_names_)}};
            r_.error(ptr + "/type", refused.consequences.message + refused.consequences.hint);
            if (r_.diagnostics().size() > index) refused_[&o].push_back(std::move(refused));
            return nullptr;
        }
        std::unique_ptr<host::Component> created = type->create();
        if (j.contains("enabled"))
            created->set_enabled(r_.boolean(j["enabled"], ptr + "/enabled").value_or(true));
        host::Component& c = o.attach(std::move(created));
        ++counts.components;
        if (j.contains("fields")) read_fields(j["fields"], ptr + "/fields", *type, c);
        warn_unset_required(j, ptr, *type);
        note_store_link_opener(ptr, *type);
        label_references(*type, c);
        check_target_name(j, ptr, c);
        return &c;
    }

    void read_fields(const Json& j, const std::string& ptr, const host::TypeInfo& type,
                     host::Component& c) {
        if (!r_.is_object(j, ptr, "an object of field values")) return;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string fp = child_pointer(ptr, it.key());
            const host::FieldInfo* field = type.field(it.key());
            if (field == nullptr) {
                std::vector<std::string_view> names;
                for (const auto& f : type.fields) {
                    if (f.is_public) names.push_back(f.name);
                }
                r_.error(fp, "expected a field of " + type.name + ", found unknown field \"" +
                                 it.key() + "\"" + did_you_mean(it.key(), names));
                continue;
            }
            if (!field->is_public) {
                r_.error(fp, "expected a public field of " + type.name + ", found \"" +
                                 field->name + "\", the component's own state (not authorable)");
                continue;
            }
            read_field(*it, fp, *field, c);
        }
    }

    void read_field(const Json& j, const std::string& ptr, const host::FieldInfo& field,
                    host::Component& c) {
        void* address = field.address(c);
        const host::FieldType& type = field.type;
        if (type.list) {
            if (!j.is_array()) {
                r_.mismatch(j, ptr,
                            "a list (array) of " + value_type_name(type.value, context_.registry));
                return;
            }
            type.resize(address, j.size());
            for (std::size_t i = 0; i < j.size(); ++i)
                read_value(j[i], child_pointer(ptr, i), type.value, type.at(address, i));
        } else {
            read_value(j, ptr, type.value, address);
        }
    }

    // A reference the type always uses, left unset (absent, null or an
    // empty list), fails each time it is used: say so before it runs.
    void warn_unset_required(const Json& j, const std::string& ptr, const host::TypeInfo& type) {
        const Json* fields =
            j.contains("fields") && j["fields"].is_object() ? &j["fields"] : nullptr;
        for (const host::FieldInfo& field : type.fields) {
            if (!field.required) continue;
            const Json* value = nullptr;
            if (fields != nullptr) {
                const auto it = fields->find(field.name);
                if (it != fields->end()) value = &*it;
            }
            if (value != nullptr && !value->is_null() && !(value->is_array() && value->empty()))
                continue;
            r_.warning(value != nullptr ? child_pointer(ptr + "/fields", field.name) : ptr,
                       "expected \"" + field.name + "\" of " + type.name +
                           " to be set, found it unset: " + type.name +
                           " always uses it, and each use will fail");
        }
    }

    // Where the first component that opens store links is, for the build's check.
    void note_store_link_opener(const std::string& ptr, const host::TypeInfo& type) {
        if (counts.store_link_opener) return;
        for (const host::OperationInfo& op : type.operations) {
            if (!op.opens_store_link) continue;
            Diagnostic d;
            d.file = r_.file();
            d.pointer = ptr;
            d.message = type.name + "." + op.name;
            annotate(d);
            counts.store_link_opener = std::move(d);
            return;
        }
    }

    // Failures name the field: every reference field, authored or not.
    static void label_references(const host::TypeInfo& type, host::Component& c) {
        for (const host::FieldInfo& field : type.fields) {
            void* address = field.address(c);
            field.label(address);
            if (field.type.value.kind != FieldKind::Binding) continue;
            const auto label = [&field](void* b) {
                static_cast<host::OperationBinding*>(b)->target.set_field_name(field.name);
            };
            if (!field.type.list) {
                label(address);
            } else {
                for (std::size_t i = 0, n = field.type.size(address); i < n; ++i)
                    label(field.type.at(address, i));
            }
        }
    }

    void read_value(const Json& j, const std::string& ptr, const host::ValueType& type,
                    void* slot) {
        switch (type.kind) {
            case FieldKind::Bool:
                assign(r_.boolean(j, ptr), slot);
                break;
            case FieldKind::Int:
                assign(r_.int32(j, ptr), slot);
                break;
            case FieldKind::Float:
                assign(r_.number(j, ptr), slot);
                break;
            case FieldKind::String:
                assign(r_.string(j, ptr), slot);
                break;
            case FieldKind::Color:
                if (auto v = r_.floats<4>(j, ptr, "a colour [r,g,b,a]")) {
                    *static_cast<host::Color*>(slot) = {(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
                }
                break;
            case FieldKind::Vec2:
                if (auto v = r_.floats<2>(j, ptr, "a vector [x,y]"))
                    *static_cast<host::Vec2*>(slot) = {(*v)[0], (*v)[1]};
                break;
            case FieldKind::Vec3:
                if (auto v = r_.floats<3>(j, ptr, "a vector [x,y,z]")) {
                    *static_cast<host::Vec3*>(slot) = {(*v)[0], (*v)[1], (*v)[2]};
                }
                break;
            case FieldKind::Quat:
                if (auto v = r_.floats<4>(j, ptr, "a quaternion [x,y,z,w]")) {
                    *static_cast<host::Quat*>(slot) =
                        host::Quat((*v)[3], (*v)[0], (*v)[1], (*v)[2]);
                }
                break;
            case FieldKind::Enum:
                read_enum(j, ptr, type, slot);
                break;
            case FieldKind::Material:
            case FieldKind::Texture:
            case FieldKind::Mesh:
                read_asset(j, ptr, type.kind, slot);
                break;
            case FieldKind::Object:
            case FieldKind::Component:
            case FieldKind::Binding:
                read_reference(j, ptr, type, slot);
                break;
        }
    }

    template <class T>
    static void assign(std::optional<T> v, void* slot) {
        if (v) *static_cast<T*>(slot) = std::move(*v);
    }

    void read_enum(const Json& j, const std::string& ptr, const host::ValueType& type, void* slot) {
        std::vector<std::string_view> names;
        for (const auto& [name, value] : type.enumeration->values)
            names.push_back(name);
        std::string expected =
            "one of the names of " + value_type_name(type, context_.registry) + " (";
        for (std::size_t i = 0; i < names.size(); ++i)
            expected += (i ? ", " : "") + std::string(names[i]);
        expected += ")";
        if (!j.is_string()) {
            r_.mismatch(j, ptr, expected);
            return;
        }
        const std::string& name = j.get_ref<const std::string&>();
        if (const std::int32_t* v = type.enumeration->value_of(name)) {
            type.set_enum(slot, *v);
        } else {
            r_.error(ptr, "expected " + expected + ", found \"" + name + "\"" +
                              did_you_mean(name, names));
        }
    }

    // The name inside {"<kind>": "name"}, after checking the shape.
    std::optional<std::string> reference_name(const Json& j, const std::string& ptr,
                                              FieldKind kind) {
        const char* key = reference_key(kind);
        if (!j.is_object() || j.size() != 1 || !j.contains(key)) {
            r_.error(ptr, "expected " + reference_expectation(kind) + ", found " +
                              describe_reference(j));
            return std::nullopt;
        }
        return r_.string(j[key], child_pointer(ptr, key));
    }

    void read_asset(const Json& j, const std::string& ptr, FieldKind kind, void* slot) {
        if (j.is_null()) return;  // unset
        auto name = reference_name(j, ptr, kind);
        if (!name) return;
        const Assets& a = context_.assets;
        bool found = false;
        const std::vector<std::string>* names = nullptr;
        if (kind == FieldKind::Material) {
            auto m = a.table.material(*name);
            found = m != nullptr;
            *static_cast<host::MaterialPtr*>(slot) = std::move(m);
            names = &a.materials;
        } else if (kind == FieldKind::Texture) {
            auto t = a.table.texture(*name);
            found = t != nullptr;
            *static_cast<host::TexturePtr*>(slot) = std::move(t);
            names = &a.textures;
        } else {
            auto m = a.table.mesh(*name);
            found = m != nullptr;
            *static_cast<host::MeshPtr*>(slot) = std::move(m);
            names = &a.meshes;
        }
        if (!found) {
            r_.error(child_pointer(ptr, reference_key(kind)),
                     std::string("expected the name of a ") + reference_key(kind) +
                         " of the build, found \"" + *name + "\"" +
                         did_you_mean(*name, name_views(*names)));
        }
    }

    void read_reference(const Json& j, const std::string& ptr, const host::ValueType& type,
                        void* slot) {
        if (j.is_null()) return;  // unset
        PendingReference p{ptr, type.kind, &type, slot, {}, {}, current_, site_};
        if (type.kind == FieldKind::Binding) {
            if (!j.is_object() || !j.contains("object") || !j.contains("call")) {
                r_.error(ptr, "expected " + reference_expectation(type.kind) + ", found " +
                                  describe_reference(j));
                return;
            }
            if (!r_.known_keys(j, ptr, "an operation binding", {"object", "call"})) return;
            auto path = r_.string(j["object"], ptr + "/object");
            auto call = r_.string(j["call"], ptr + "/call");
            if (!path || !call) return;
            if (call->find('.') == std::string::npos) {
                r_.mismatch(j["call"], ptr + "/call", "\"Type.Operation\"");
                return;
            }
            p.qualifier = *call;
            if (!set_path(p, *path, ptr + "/object")) return;
        } else if (type.kind == FieldKind::Component) {
            auto text = reference_name(j, ptr, type.kind);
            if (!text) return;
            std::string_view path, component_type;
            if (!split_component_path(*text, path, component_type) || component_type.empty()) {
                r_.mismatch(j["component"], ptr + "/component", "\"path#Type\"");
                return;
            }
            p.pointer = ptr + "/component";
            p.qualifier = std::string(component_type);
            if (!set_path(p, path, p.pointer)) return;
        } else {
            auto path = reference_name(j, ptr, type.kind);
            if (!path) return;
            p.pointer = ptr + "/object";
            if (!set_path(p, *path, p.pointer)) return;
        }
        pending_.push_back(std::move(p));
    }

    // "./…" is relative to the prefab root, and only inside a prefab.
    bool set_path(PendingReference& p, std::string_view path, const std::string& ptr) {
        if (!is_prefab_relative(path)) {
            p.path = std::string(path);
            return true;
        }
        if (site_ == kInScene) {
            r_.error(ptr, "expected an object path from the scene root, found \"" +
                              std::string(path) +
                              "\" (a path starting with ./ is relative to a prefab's root, "
                              "and only inside a prefab)");
            return false;
        }
        p.path = std::string(path.substr(1));  // "" or "/rest"
        p.relative = true;
        return true;
    }

    // ---- resolution ---------------------------------------------------------

    // Diagnostics of a reference name where it was read.
    void enter(const PendingReference& p) {
        current_ = p.owner;
        site_ = p.site;
        r_.set_file(p.site == kInScene ? scene_file_ : sites_[p.site].prefab_file);
    }

    void resolve(const PendingReference& p, ObjectIndex& index) {
        std::string full;
        if (p.relative) {
            const host::Object* root = sites_[p.site].object;
            if (root == nullptr) return;  // the root itself failed, and said so
            full = root->path() + p.path;
        }
        const std::string& path = p.relative ? full : p.path;
        const ObjectLookup target = index.find(path);
        if (target.object == nullptr) {
            if (const auto it = missing_.find(path); it != missing_.end()) {
                ++(p.kind == FieldKind::Binding ? it->second.bindings : it->second.references);
                return;
            }
            enter(p);
            const std::size_t at = r_.diagnostics().size();
            std::string problem = target.problem;
            std::string hint = p.relative ? std::string() : root_hint(p, path, index);
            // A full path meant is a better suggestion than a similar root name.
            if (hint.ends_with("\"?)")) problem = problem.substr(0, problem.find(", did you mean"));
            Consequences first{
                at, "expected an object at \"" + path + "\", found " + problem + hint, {}};
            r_.error(p.pointer, first.message);
            if (r_.diagnostics().size() > at) missing_.emplace(path, std::move(first));
            return;
        }
        if (p.kind == FieldKind::Object) {
            static_cast<host::ObjectRef*>(p.slot)->reset(target.object);
            return;
        }
        if (p.kind == FieldKind::Component) {
            resolve_component(p, *target.object, path);
            return;
        }
        resolve_binding(p, *target.object, path);
    }

    void resolve_component(const PendingReference& p, host::Object& o, const std::string& path) {
        const ComponentLookup found = find_component(o, p.qualifier, context_.registry);
        if (found.component == nullptr) {
            if (fold_into_refused(o, p.qualifier, false)) return;
            enter(p);
            r_.error(p.pointer,
                     "expected a " + p.qualifier + " on \"" + path + "\", found " + found.problem);
            return;
        }
        if (!p.type->accepts(*found.component)) {
            enter(p);
            r_.error(p.pointer, "expected a component of type " +
                                    value_type_name(*p.type, context_.registry) + ", found " +
                                    p.qualifier + " on \"" + path + "\"");
            return;
        }
        p.type->set_component(p.slot, found.component);
    }

    void resolve_binding(const PendingReference& p, host::Object& o, const std::string& path) {
        const std::size_t dot = p.qualifier.find('.');
        const std::string type_name = p.qualifier.substr(0, dot);
        const std::string operation = p.qualifier.substr(dot + 1);
        const std::string ptr = p.pointer + "/call";
        const ComponentLookup found = find_component(o, type_name, context_.registry);
        if (found.component == nullptr) {
            if (fold_into_refused(o, type_name, true)) return;
            enter(p);
            r_.error(ptr,
                     "expected a " + type_name + " on \"" + path + "\", found " + found.problem);
            return;
        }
        const host::TypeInfo* info = context_.registry.find(type_name);
        if (info->operation(operation) == nullptr) {
            std::vector<std::string_view> names;
            for (const auto& op : info->operations)
                names.push_back(op.name);
            std::string message =
                "expected a public operation of " + type_name + ", found \"" + operation + "\"";
            std::string hint = did_you_mean(operation, names);
            if (hint.empty()) {
                hint = names.empty() ? " (" + type_name + " has no operations)" : " (operations:";
                for (std::string_view n : names)
                    hint += " " + std::string(n);
                if (!names.empty()) hint += ")";
            }
            enter(p);
            r_.error(ptr, message + hint);
            return;
        }
        auto& binding = *static_cast<host::OperationBinding*>(p.slot);
        binding.target.reset(found.component);
        binding.operation = operation;
    }

    // For a path that does not start with a root's name: paths start at the
    // scene root, with the full path when the author seems to have meant one
    // relative to the referring object, one of its ancestors, or the prefab
    // root; without such a path, only for a path of several names.
    std::string root_hint(const PendingReference& p, const std::string& path, ObjectIndex& index) {
        const std::string first = path.substr(0, path.find('/'));
        if (index.find(first).object != nullptr) return {};
        const host::Object* prefab_root = p.site == kInScene ? nullptr : sites_[p.site].object;
        const std::string inside =
            prefab_root ? "; inside a prefab, \"./\" starts at the prefab's root" : "";
        if (prefab_root && index.find(prefab_root->path() + "/" + path).object)
            return " (object paths start at the scene root" + inside + ": did you mean \"./" +
                   path + "\"?)";
        for (const host::Object* a = p.owner; a != nullptr; a = a->parent()) {
            const std::string candidate = a->path() + "/" + path;
            if (index.find(candidate).object)
                return " (object paths start at the scene root" + inside + ": did you mean \"" +
                       candidate + "\"?)";
        }
        // A single name is more likely a misspelt root, which the lookup's
        // own suggestion covers.
        if (path.find('/') == std::string::npos) return {};
        return " (object paths start at the scene root" + inside + ")";
    }

    // A reference to `type` on `o` fails because that component was refused
    // as an unknown type (written the same, or meant to be `type`).
    bool fold_into_refused(const host::Object& o, std::string_view type, bool binding) {
        const auto it = refused_.find(&o);
        if (it == refused_.end()) return false;
        for (RefusedComponent& r : it->second) {
            if (r.authored != type && r.suggested != type) continue;
            ++(binding ? r.consequences.bindings : r.consequences.references);
            return true;
        }
        return false;
    }

    // Says in each first diagnostic how many others it caused.
    void fold_consequences() {
        const auto amend = [this](const Consequences& c) {
            if (c.bindings + c.references > 0) r_.diagnostics().set_message(c.diag, c.folded());
        };
        for (const auto& [object, list] : refused_) {
            for (const RefusedComponent& r : list)
                amend(r.consequences);
        }
        for (const auto& [path, c] : missing_)
            amend(c);
    }

    // ---- placement rules ----------------------------------------------------

    void check_placement(const std::vector<std::pair<host::Component*, std::string>>& built,
                         const std::string& ptr, const host::Object& o) {
        std::vector<std::string_view> renderers;
        for (const auto& [c, cp] : built) {
            if (dynamic_cast<const host::Renderer*>(c) != nullptr)
                renderers.push_back(c->type_name());
            if (is_ui_component(*c) && !under_canvas(o)) {
                r_.error(cp, "expected a Canvas on \"" + o.path() +
                                 "\" or an ancestor for the UI component " +
                                 std::string(c->type_name()) + ", found none");
            }
        }
        if (renderers.size() > 1) {
            std::string found;
            for (std::string_view n : renderers)
                found += (found.empty() ? "" : ", ") + std::string(n);
            r_.error(ptr, "expected at most one renderer on an object, found " +
                              std::to_string(renderers.size()) + " (" + found + ")");
        }
    }

    void check_target_name(const Json& j, const std::string& ptr, host::Component& c) {
        const auto* target = dynamic_cast<const host::ImageTarget*>(&c);
        if (target == nullptr) return;
        const auto& names = context_.target_names;
        if (std::find(names.begin(), names.end(), target->targetName) != names.end()) return;
        const bool given =
            j.contains("fields") && j["fields"].is_object() && j["fields"].contains("targetName");
        std::string expected = "one of the build's targets (";
        for (std::size_t i = 0; i < names.size(); ++i)
            expected += (i ? ", " : "") + names[i];
        expected += ")";
        r_.error(given ? ptr + "/fields/targetName" : ptr,
                 "expected " + expected + ", found \"" + target->targetName + "\"" +
                     did_you_mean(target->targetName, name_views(names)));
    }

    JsonReader r_;
    const SceneContext& context_;
    host::Scene& scene_;
    std::vector<std::string_view> type_names_;
    std::vector<PendingReference> pending_;
    const std::string scene_file_;
    std::vector<Site> sites_;
    std::int32_t site_ = kInScene;           // the innermost instance being read
    const host::Object* current_ = nullptr;  // the object being read
    bool too_many_reported_ = false;
    std::unordered_map<const host::Object*, std::vector<RefusedComponent>> refused_;
    std::unordered_map<std::string, Consequences> missing_;  // by object path
};

}  // namespace

bool instantiate_scene(const Json& doc, const std::string& file, const SceneContext& context,
                       host::Scene& scene, Diagnostics& diags, SceneCounts* counts) {
    const std::size_t before = diags.errors();
    const std::size_t first = diags.size();
    Instantiator instantiator(file, context, scene, diags);
    instantiator.run(doc);
    diags.fold_instance_repeats(first);
    if (counts != nullptr) *counts = instantiator.counts;
    return diags.errors() == before;
}

}  // namespace scenefile
