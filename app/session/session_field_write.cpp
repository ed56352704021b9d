#include "app/session/session_field_write.hpp"

#include <cmath>
#include <limits>

#include "host/object.hpp"
#include "scenefile/field_json.hpp"
#include "scenefile/json_reader.hpp"
#include "scenefile/object_path.hpp"

namespace app {

namespace {

using host::FieldKind;
using scenefile::Json;

std::string expected(std::string_view what, const Json& j) {
    return "expected " + std::string(what) + ", found " + scenefile::describe_json(j);
}

bool floats_of(const Json& j, std::size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (const Json& v : j)
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    return true;
}

// Whether a value fits the type; references by their shape only.
std::string value_problem(const host::ValueType& type, const Json& j,
                          const host::TypeRegistry& registry) {
    switch (type.kind) {
        case FieldKind::Bool:
            return j.is_boolean() ? "" : expected("true or false", j);
        case FieldKind::Int: {
            const bool ok = j.is_number_integer() &&
                            j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                            j.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
            return ok ? "" : expected("a whole number (32 bits)", j);
        }
        case FieldKind::Float:
            return j.is_number() && std::isfinite(j.get<double>()) ? "" : expected("a number", j);
        case FieldKind::String:
            return j.is_string() ? "" : expected("a string", j);
        case FieldKind::Color:
            return floats_of(j, 4) ? "" : expected("a colour [r,g,b,a]", j);
        case FieldKind::Vector2:
            return floats_of(j, 2) ? "" : expected("a vector [x,y]", j);
        case FieldKind::Vector3:
            return floats_of(j, 3) ? "" : expected("a vector [x,y,z]", j);
        case FieldKind::Rotation:
            return floats_of(j, 4) ? "" : expected("a quaternion [x,y,z,w]", j);
        case FieldKind::Enum:
            if (j.is_string() && type.enumeration->value_of(j.get_ref<const std::string&>()))
                return "";
            return expected("one of the names of " + scenefile::value_type_name(type, registry), j);
        case FieldKind::Binding:
            return "operation bindings cannot be set by a script";
        default: {
            // A reference is written {"<kind>": "name"}, under its kind's listed name.
            const std::string key(host::kind_name(type.kind));
            if (j.is_null()) return "";
            if (j.is_object() && j.size() == 1 && j.contains(key) && j[key].is_string()) return "";
            return expected("null or {\"" + key + "\": \"…\"}", j);
        }
    }
}

float f(const Json& j) {
    return static_cast<float>(j.get<double>());
}

// Resolves and writes one checked value; returns why a name does not resolve.
std::string write_value(const host::ValueType& type, const Json& j, void* slot,
                        const PlayState& s) {
    switch (type.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(slot) = j.get<bool>();
            return "";
        case FieldKind::Int:
            *static_cast<std::int32_t*>(slot) = static_cast<std::int32_t>(j.get<std::int64_t>());
            return "";
        case FieldKind::Float:
            *static_cast<float*>(slot) = f(j);
            return "";
        case FieldKind::String:
            *static_cast<std::string*>(slot) = j.get<std::string>();
            return "";
        case FieldKind::Color:
            *static_cast<host::Color*>(slot) = {f(j[0]), f(j[1]), f(j[2]), f(j[3])};
            return "";
        case FieldKind::Vector2:
            *static_cast<host::Vec2*>(slot) = {f(j[0]), f(j[1])};
            return "";
        case FieldKind::Vector3:
            *static_cast<host::Vec3*>(slot) = {f(j[0]), f(j[1]), f(j[2])};
            return "";
        case FieldKind::Rotation:
            *static_cast<host::Quat*>(slot) = host::Quat(f(j[3]), f(j[0]), f(j[1]), f(j[2]));
            return "";
        case FieldKind::Enum:
            type.set_enum(slot, *type.enumeration->value_of(j.get_ref<const std::string&>()));
            return "";
        case FieldKind::Object: {
            host::Object* o = nullptr;
            if (!j.is_null()) {
                const auto found = s.object(j["object"].get_ref<const std::string&>());
                if (found.object == nullptr) return found.problem;
                o = found.object;
            }
            static_cast<host::ObjectRef*>(slot)->reset(o);
            return "";
        }
        case FieldKind::Component: {
            host::Component* c = nullptr;
            if (!j.is_null()) {
                std::string_view path, type_name;
                const std::string& text = j["component"].get_ref<const std::string&>();
                if (!scenefile::split_component_path(text, path, type_name))
                    return "expected \"path#Type\", found \"" + text + "\"";
                const auto found = s.component({std::string(path), std::string(type_name)});
                if (found.component == nullptr) return found.problem;
                if (!type.accepts(*found.component))
                    return "the field cannot hold a " + std::string(type_name);
                c = found.component;
            }
            type.set_component(slot, c);
            return "";
        }
        case FieldKind::Material:
        case FieldKind::Texture:
        case FieldKind::Mesh:
        case FieldKind::Sound: {
            const std::string key(host::kind_name(type.kind));
            const std::string name = j.is_null() ? "" : j[key].get<std::string>();
            const host::AssetTable& assets = s.runtime.assets();
            const auto none = [&] { return "no " + key + " \"" + name + "\""; };
            if (type.kind == FieldKind::Material) {
                auto m = name.empty() ? nullptr : assets.material(name);
                if (!name.empty() && !m) return none();
                *static_cast<host::MaterialPtr*>(slot) = std::move(m);
            } else if (type.kind == FieldKind::Texture) {
                auto t = name.empty() ? nullptr : assets.texture(name);
                if (!name.empty() && !t) return none();
                *static_cast<host::TexturePtr*>(slot) = std::move(t);
            } else if (type.kind == FieldKind::Sound) {
                auto c = name.empty() ? nullptr : assets.sound(name);
                if (!name.empty() && !c) return none();
                *static_cast<host::SoundClipPtr*>(slot) = std::move(c);
            } else {
                auto m = name.empty() ? nullptr : assets.mesh(name);
                if (!name.empty() && !m) return none();
                *static_cast<host::MeshPtr*>(slot) = std::move(m);
            }
            return "";
        }
        case FieldKind::Binding:
            break;
    }
    return "operation bindings cannot be set by a script";
}

}  // namespace

std::string field_value_problem(const host::FieldInfo& field, const Json& value,
                                const host::TypeRegistry& registry) {
    if (!field.type.list) return value_problem(field.type.value, value, registry);
    if (!value.is_array()) return expected("a list (array)", value);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (std::string p = value_problem(field.type.value, value[i], registry); !p.empty())
            return "element " + std::to_string(i) + ": " + p;
    }
    return "";
}

std::string write_field(const host::FieldInfo& field, host::Component& component, const Json& value,
                        const PlayState& state) {
    void* address = field.address(component);
    std::string problem;
    if (!field.type.list) {
        problem = write_value(field.type.value, value, address, state);
    } else {
        field.type.resize(address, value.size());
        for (std::size_t i = 0; i < value.size() && problem.empty(); ++i)
            problem = write_value(field.type.value, value[i], field.type.at(address, i), state);
    }
    field.label(address);
    return problem;
}

}  // namespace app
