#include "scenefile/field_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "host/object.hpp"

namespace scenefile {

std::string value_type_name(const host::ValueType& type, const host::TypeRegistry& registry) {
    std::string name(host::kind_name(type.kind));
    if (type.kind == host::FieldKind::Enum && type.enum_type != nullptr) {
        name += "<" + host::demangled_class_name(*type.enum_type) + ">";
    } else if (type.kind == host::FieldKind::Component && type.component_type != nullptr) {
        name += "<" + registry.name_of(*type.component_type) + ">";
    }
    return name;
}

std::string field_type_name(const host::FieldType& type, const host::TypeRegistry& registry) {
    const std::string value = value_type_name(type.value, registry);
    return type.list ? "list<" + value + ">" : value;
}

Json float_json(float v) {
    if (!std::isfinite(v)) return nullptr;  // JSON has no NaN or infinity
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

namespace {

Json floats(std::initializer_list<float> values) {
    Json a = Json::array();
    for (float v : values)
        a.push_back(float_json(v));
    return a;
}

template <class T>
Json asset_json(const char* kind, const void* value) {
    const auto& ptr = *static_cast<const std::shared_ptr<T>*>(value);
    if (!ptr) return nullptr;
    if constexpr (std::is_same_v<T, host::Material>) {
        return Json{{kind, ptr->name()}};
    } else {
        return Json{{kind, ptr->name}};
    }
}

Json component_json(const host::Component* c) {
    if (c == nullptr || !c->attached()) return nullptr;
    return Json{{"component", c->object().path() + "#" + std::string(c->type_name())}};
}

}  // namespace

Json value_json(const host::ValueType& type, const void* value) {
    using K = host::FieldKind;
    switch (type.kind) {
        case K::Bool:
            return *static_cast<const bool*>(value);
        case K::Int:
            return *static_cast<const std::int32_t*>(value);
        case K::Float:
            return float_json(*static_cast<const float*>(value));
        case K::String:
            return *static_cast<const std::string*>(value);
        case K::Color: {
            const auto& c = *static_cast<const host::Color*>(value);
            return floats({c.r, c.g, c.b, c.a});
        }
        case K::Vector2: {
            const auto& v = *static_cast<const host::Vec2*>(value);
            return floats({v.x, v.y});
        }
        case K::Vector3: {
            const auto& v = *static_cast<const host::Vec3*>(value);
            return floats({v.x, v.y, v.z});
        }
        case K::Rotation: {
            const auto& q = *static_cast<const host::Quat*>(value);
            return floats({q.x, q.y, q.z, q.w});
        }
        case K::Enum: {
            const std::int32_t v = type.get_enum(value);
            if (const std::string* name = type.enumeration->name_of(v)) return *name;
            return v;
        }
        case K::Object: {
            const host::Object* o = static_cast<const host::ObjectRef*>(value)->get();
            return o == nullptr ? Json(nullptr) : Json{{"object", o->path()}};
        }
        case K::Component:
            return component_json(type.get_component(value));
        case K::Material:
            return asset_json<host::Material>("material", value);
        case K::Texture:
            return asset_json<host::Texture>("texture", value);
        case K::Mesh:
            return asset_json<host::Mesh>("mesh", value);
        case K::Sound:
            return asset_json<host::SoundClip>("sound", value);
        case K::Binding: {
            const auto& b = *static_cast<const host::OperationBinding*>(value);
            const host::Component* target = b.target.get();
            if (target == nullptr) return nullptr;
            return Json{{"object", target->object().path()},
                        {"call", std::string(target->type_name()) + "." + b.operation}};
        }
    }
    return nullptr;
}

Json field_json(const host::FieldInfo& field, host::Component& component) {
    void* address = field.address(component);
    if (!field.type.list) return value_json(field.type.value, address);
    Json a = Json::array();
    for (std::size_t i = 0, n = field.type.size(address); i < n; ++i) {
        a.push_back(value_json(field.type.value, field.type.at(address, i)));
    }
    return a;
}

bool json_matches(const Json& expected, const Json& actual) {
    if (expected.is_number() && actual.is_number()) {
        if (!expected.is_number_float() && !actual.is_number_float()) return expected == actual;
        const double e = expected.get<double>();
        const double a = actual.get<double>();
        const double diff = std::fabs(e - a);
        return diff <= 1e-5 || diff <= 1e-5 * std::max(std::fabs(e), std::fabs(a));
    }
    if (expected.type() != actual.type()) return false;
    if (expected.is_array()) {
        if (expected.size() != actual.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!json_matches(expected[i], actual[i])) return false;
        }
        return true;
    }
    if (expected.is_object()) {
        if (expected.size() != actual.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            auto other = actual.find(it.key());
            if (other == actual.end() || !json_matches(*it, *other)) return false;
        }
        return true;
    }
    return expected == actual;
}

}  // namespace scenefile
