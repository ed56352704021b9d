/*
 * Names field types, writes whole fields as JSON and compares JSON values with a tolerance for
 * floats. field_json finds the field inside the component and hands each value to value_json,
 * which comes back to float_json for its floats. json_matches is independent of the types and
 * works on any two JSON values.
 */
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
    // Without a precision, to_chars gives the shortest text that reads back as the same float; it
    // writes no terminator, so one is added for strtod. 32 bytes hold the longest such text with
    // room for it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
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
    // Numbers are compared before the type check below, so 1 and 1.0 match although their JSON
    // types differ.
    if (expected.is_number() && actual.is_number()) {
        if (!expected.is_number_float() && !actual.is_number_float()) return expected == actual;
        const double e = expected.get<double>();
        const double a = actual.get<double>();
        const double diff = std::fabs(e - a);
        // The absolute bound serves values near 0, the relative one large values: 1000 and
        // 1000.005 differ by 0.005, within 1e-5 * 1000 = 0.01.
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
        // Equal sizes plus every expected key found means the key sets are the same, so an extra
        // key in `actual` fails as well.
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
