/*
 * Answers lookups in the component declarations that TypeRegistry::add collected, and runs a
 * declared operation by name on a live component. Such a call goes from the target's runtime to
 * its registry, from the component's dynamic type to a TypeInfo, and from there to the
 * OperationInfo whose closure does the work. A lookup by name, value or type that misses returns
 * null, and one that hits returns a pointer to the stored entry, not a copy.
 */
#include "host/registry.hpp"

#include "host/runtime.hpp"

namespace host {

// The word can differ from the enumerator: Rotation gives "quaternion" and Binding gives
// "operation".
std::string_view kind_name(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Color:
            return "color";
        case FieldKind::Vector2:
            return "vector2";
        case FieldKind::Vector3:
            return "vector3";
        case FieldKind::Rotation:
            return "quaternion";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::Object:
            return "object";
        case FieldKind::Component:
            return "component";
        case FieldKind::Material:
            return "material";
        case FieldKind::Texture:
            return "texture";
        case FieldKind::Mesh:
            return "mesh";
        case FieldKind::Sound:
            return "sound";
        case FieldKind::Binding:
            return "operation";
    }
    return "unknown";
}

const std::string* EnumInfo::name_of(std::int32_t v) const {
    for (const auto& [name, value] : values)
        if (value == v) return &name;
    return nullptr;
}

const std::int32_t* EnumInfo::value_of(std::string_view n) const {
    for (const auto& [name, value] : values)
        if (name == n) return &value;
    return nullptr;
}

void FieldInfo::label(void* value) const {
    const auto set_label = type.value.set_label;
    // Only object and component references have a set_label; other kinds keep no name.
    if (set_label == nullptr) return;
    if (!type.list) {
        set_label(value, name);
        return;
    }
    // With three references in the list, all three get the same field name, without an index. Just
    // the elements present now are covered.
    for (std::size_t i = 0, n = type.size(value); i < n; ++i)
        set_label(type.at(value, i), name);
}

// The pointer goes into the fields vector, so declaring a further field can invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    // The keys are views of each TypeInfo's own name, so that name must stay unchanged once the
    // type is added.
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    const auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::string TypeRegistry::name_of(const std::type_info& type) const {
    if (const TypeInfo* t = find(std::type_index(type))) return t->name;
    return demangled_class_name(type);
}

std::vector<std::string> missing_descriptions(const TypeRegistry& registry) {
    std::vector<std::string> missing;
    for (const auto& type : registry.types()) {
        const std::string& t = type->name;
        if (type->description.empty()) missing.push_back(t);
        for (const FieldInfo& f : type->fields)
            if (f.description.empty()) missing.push_back(t + "." + f.name);
        for (const OperationInfo& o : type->operations)
            if (o.description.empty()) missing.push_back(t + "." + o.name + "()");
        for (const EventInfo& e : type->events)
            if (e.description.empty()) missing.push_back(t + "." + e.name + " (event)");
    }
    return missing;
}

bool call_operation(Component& target, std::string_view operation, OperationResult* result) {
    Runtime& rt = Runtime::of(target);
    const TypeRegistry* registry = rt.registry();
    // Looking up the target's dynamic type makes the entry match its real class, which the
    // static_cast inside op->call relies on.
    const TypeInfo* type = registry != nullptr ? registry->find_of(target) : nullptr;
    const OperationInfo* op = type != nullptr ? type->operation(operation) : nullptr;
    if (op == nullptr) {
        rt.report_failure(target, operation, "no such operation");
        return false;
    }
    return rt.guard(target, operation, [&] {
        // If the operation throws, the assignment is not reached and *result keeps its old value.
        OperationResult r = op->call(target);
        if (result != nullptr) *result = std::move(r);
    });
}

}  // namespace host
