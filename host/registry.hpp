#pragma once
// The one registry of component types. Each type declares its fields,
// operations and events once, in a static `describe`, each with a one-line
// description; the scene loader, `components`, `check` and
// docs/components.md all read the same declarations.
//
//   static void describe(host::Fields<Blinker>& f) {
//       f.about("Toggles an object on a fixed period while active.");
//       f.field("target", &Blinker::target, "The object shown and hidden.")
//           .field("period", &Blinker::period, "Seconds between two toggles.");
//       f.operation("Blink", &Blinker::Blink, "Toggles the target once, now.");
//   }

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "host/assets.hpp"
#include "host/component.hpp"
#include "host/event.hpp"
#include "host/math.hpp"
#include "host/object.hpp"

namespace host {

// A button's (or any authored caller's) binding to a public operation.
struct OperationBinding {
    ComponentRef target;
    std::string operation;
};

// Names for an enum used as a field: specialise with
//   static constexpr std::pair<std::string_view, E> values[] = {{"A", E::A}, ...};
template <class E>
struct EnumNames;

struct EnumInfo {
    std::vector<std::pair<std::string, std::int32_t>> values;
    const std::string* name_of(std::int32_t v) const;
    const std::int32_t* value_of(std::string_view name) const;
};

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Color,
    Vector2,
    Vector3,
    Rotation,
    Enum,
    Object,
    Component,
    Material,
    Texture,
    Mesh,
    Sound,
    Binding
};

std::string_view kind_name(FieldKind kind);

// How one value (a field, or an element of a list field) is stored.
struct ValueType {
    FieldKind kind = FieldKind::Bool;
    // Enum
    const EnumInfo* enumeration = nullptr;
    const std::type_info* enum_type = nullptr;  // names the enum in listings
    std::int32_t (*get_enum)(const void*) = nullptr;
    void (*set_enum)(void*, std::int32_t) = nullptr;
    // Component references: the type required, and type-erased access.
    const std::type_info* component_type = nullptr;
    bool (*accepts)(const Component&) = nullptr;
    void (*set_component)(void* ref, Component* c) = nullptr;
    Component* (*get_component)(const void* ref) = nullptr;
    // Object and component references: names the field in failure messages.
    void (*set_label)(void* ref, std::string_view field) = nullptr;
};

// A component kind an object must carry: its C++ type (named in messages
// through the registry) and a test of a component against it.
struct ComponentNeed {
    const std::type_info* type = nullptr;
    bool (*accepts)(const Component&) = nullptr;
};

namespace detail {
template <class C>
ComponentNeed component_need() {
    static_assert(std::is_base_of_v<Component, C>, "a need is a component kind");
    return {&typeid(C), [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; }};
}
}  // namespace detail

struct FieldType {
    ValueType value;
    bool list = false;
    std::size_t (*size)(const void* list) = nullptr;
    void (*resize)(void* list, std::size_t n) = nullptr;
    void* (*at)(void* list, std::size_t i) = nullptr;
};

struct FieldInfo {
    std::string name;
    FieldType type;
    bool is_public = true;  // false: the component's own state, read-only for content
    // A reference the component always uses: `check` warns when it is left unset.
    bool required = false;
    // A string opened after "mailto:": `check` shows the headers and the
    // further recipients it adds to the mail, which are the author's to add.
    bool mail_address = false;
    // A list the component reads at fixed positions 0 .. min_length - 1:
    // `check` warns when it is shorter. 0: no such use.
    std::size_t min_length = 0;
    // A number that freezes or cuts short what the component animates when
    // it is 0 or less: `check` warns at such a value.
    bool positive = false;
    // The component looks up a component of this kind on each object the
    // reference (or each entry of the list) names: `check` warns when that
    // object carries none. Unset: no such lookup.
    ComponentNeed carrying;
    // Meaning, unit and effect, in one or two sentences.
    std::string description;
    std::function<void*(Component&)> address;
    // Names the reference in failure messages; set on refs as they are filled.
    void label(void* value) const;
};

// What an operation returned: nothing, or a bool, whole number, float or
// string. Tools (a session's `call`) read it; bindings ignore it.
using OperationResult = std::variant<std::monostate, bool, std::int32_t, float, std::string>;

struct OperationInfo {
    std::string name;
    std::string description;
    std::function<OperationResult(Component&)> call;
    // Opens the app's store listing, built from the build's store base:
    // `check` then requires that base to be an absolute https:// address.
    bool opens_store_link = false;
};

// Where a type may be placed, declared in its `describe` and checked by the
// loader (hence `check` too); `components --json` lists them.
struct PlacementRules {
    // The object or an ancestor must carry a Canvas (UI components).
    bool needs_canvas_above = false;
    // At most one component of this kind per object; empty: no limit. Types
    // that share a kind share the limit.
    std::string one_per_object_of_kind;
    // A string field that must name one of the build's targets; empty: none.
    std::string names_build_target;
    // Component kinds the type looks up on its own object.
    std::vector<ComponentNeed> needs_on_object;
    // Tracks the build's targets while running: without one anywhere in the
    // build no target is ever found.
    bool tracks_targets = false;
};

// An event the type raises, which other components subscribe to.
struct EventInfo {
    std::string name;
    std::string description;
};

struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    // The same, in a scene's block storage (Scene::make_component).
    std::function<std::unique_ptr<Component>(detail::BlockStorage&)> create_in;
    // What the component is for, in one or two sentences.
    std::string description;
    // The part of the system it belongs to (its folder), for listings.
    std::string group;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<EventInfo> events;
    PlacementRules placement;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using element = T;
};
template <class T>
struct IsEvent : std::false_type {};
template <class P, class... A>
struct IsEvent<Event<P, A...>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};

template <class E>
const EnumInfo& enum_info() {
    static const EnumInfo info = [] {
        EnumInfo i;
        for (const auto& [name, value] : EnumNames<E>::values)
            i.values.emplace_back(std::string(name), static_cast<std::int32_t>(value));
        return i;
    }();
    return info;
}

template <class M>
ValueType value_type() {
    ValueType v;
    if constexpr (std::is_same_v<M, bool>) {
        v.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<M, std::int32_t>) {
        v.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, float>) {
        v.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, std::string>) {
        v.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Color>) {
        v.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<M, Vec2>) {
        v.kind = FieldKind::Vector2;
    } else if constexpr (std::is_same_v<M, Vec3>) {
        v.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<M, Quat>) {
        v.kind = FieldKind::Rotation;
    } else if constexpr (std::is_enum_v<M>) {
        v.kind = FieldKind::Enum;
        v.enumeration = &enum_info<M>();
        v.enum_type = &typeid(M);
        v.get_enum = [](const void* p) {
            return static_cast<std::int32_t>(*static_cast<const M*>(p));
        };
        v.set_enum = [](void* p, std::int32_t x) { *static_cast<M*>(p) = static_cast<M>(x); };
    } else if constexpr (std::is_same_v<M, ObjectRef>) {
        v.kind = FieldKind::Object;
        v.set_label = [](void* p, std::string_view n) { static_cast<M*>(p)->set_field_name(n); };
    } else if constexpr (IsRef<M>::value) {
        using T = typename IsRef<M>::target;
        static_assert(std::is_base_of_v<Component, T>, "references are to objects or components");
        v.kind = FieldKind::Component;
        v.component_type = &typeid(T);
        v.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        v.set_component = [](void* p, Component* c) {
            static_cast<M*>(p)->reset(c ? dynamic_cast<T*>(c) : nullptr);
        };
        v.get_component = [](const void* p) -> Component* {
            return static_cast<const M*>(p)->get();
        };
        v.set_label = [](void* p, std::string_view n) { static_cast<M*>(p)->set_field_name(n); };
    } else if constexpr (std::is_same_v<M, MaterialPtr>) {
        v.kind = FieldKind::Material;
    } else if constexpr (std::is_same_v<M, TexturePtr>) {
        v.kind = FieldKind::Texture;
    } else if constexpr (std::is_same_v<M, MeshPtr>) {
        v.kind = FieldKind::Mesh;
    } else if constexpr (std::is_same_v<M, SoundClipPtr>) {
        v.kind = FieldKind::Sound;
    } else if constexpr (std::is_same_v<M, OperationBinding>) {
        v.kind = FieldKind::Binding;
    } else {
        static_assert(sizeof(M) == 0, "this field type cannot be authored");
    }
    return v;
}

template <class M>
FieldType field_type() {
    FieldType t;
    if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::element;
        t.value = value_type<E>();
        t.list = true;
        t.size = [](const void* p) { return static_cast<const M*>(p)->size(); };
        t.resize = [](void* p, std::size_t n) { static_cast<M*>(p)->resize(n); };
        t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
    } else {
        t.value = value_type<M>();
    }
    return t;
}

}  // namespace detail

template <class T>
class Fields {
public:
    explicit Fields(TypeInfo& info) : info_(info) {}

    // What the component is for. Every declaration below takes its own
    // description as its last argument; `components` lists what lacks one.
    Fields& about(std::string_view description) {
        info_.description = std::string(description);
        return *this;
    }
    // An authored field.
    template <class M, class B>
    requires std::is_base_of_v<B, T> Fields& field(std::string_view name, M B::*member,
                                                   std::string_view description = {}) {
        return add(name, member, true, description);
    }
    // The component's own state: listed, readable by expectations, not authored.
    template <class M, class B>
    requires std::is_base_of_v<B, T> Fields& state(std::string_view name, M B::*member,
                                                   std::string_view description = {}) {
        return add(name, member, false, description);
    }
    // An event the component raises (its member, so the name cannot drift
    // from a real event).
    template <class E, class B>
    requires(std::is_base_of_v<B, T>&& detail::IsEvent<E>::value) Fields& event(
        std::string_view name, E B::*, std::string_view description = {}) {
        info_.events.push_back(EventInfo{std::string(name), std::string(description)});
        return *this;
    }
    // Marks the field declared last as one the component always uses, so
    // `check` warns when content leaves it unset:
    //   f.field("target", &Blinker::target).required();
    Fields& required() {
        info_.fields.back().required = true;
        return *this;
    }
    // Marks the string field declared last as a mail address (see FieldInfo).
    Fields& mail_address() {
        info_.fields.back().mail_address = true;
        return *this;
    }
    // The list field declared last is read at positions 0 .. n - 1:
    //   f.field("PanelsMenu", &MainUIManager::PanelsMenu).min_length(6);
    Fields& min_length(std::size_t n) {
        if (!info_.fields.back().type.list)
            throw std::logic_error("min_length: \"" + info_.fields.back().name + "\" is no list");
        info_.fields.back().min_length = n;
        return *this;
    }
    // The number field declared last must be greater than 0 to work (a
    // duration that freezes an animation at 0, a divisor).
    Fields& positive() {
        const FieldType& t = info_.fields.back().type;
        if (t.list || (t.value.kind != FieldKind::Float && t.value.kind != FieldKind::Int))
            throw std::logic_error("positive: \"" + info_.fields.back().name + "\" is no number");
        info_.fields.back().positive = true;
        return *this;
    }
    // The object reference (or list of them) declared last must name objects
    // carrying a `C`:
    //   f.field("Cam", &OnOffCamGlitch::Cam).carrying<host::CameraGlitch>();
    template <class C>
    Fields& carrying() {
        if (info_.fields.back().type.value.kind != FieldKind::Object)
            throw std::logic_error("carrying: \"" + info_.fields.back().name +
                                   "\" is no object reference");
        info_.fields.back().carrying = detail::component_need<C>();
        return *this;
    }
    // Marks the operation declared last as one that opens a store link.
    Fields& opens_store_link() {
        info_.operations.back().opens_store_link = true;
        return *this;
    }
    // Placement rules (see PlacementRules):
    //   f.needs_canvas_above();
    //   f.one_per_object_of_kind("MeshRenderer");
    //   f.names_build_target("targetName");
    Fields& needs_canvas_above() {
        info_.placement.needs_canvas_above = true;
        return *this;
    }
    Fields& one_per_object_of_kind(std::string_view kind) {
        info_.placement.one_per_object_of_kind = std::string(kind);
        return *this;
    }
    // The type looks up a `C` on its own object:
    //   f.needs_on_object<host::ImageTarget>();
    template <class C>
    Fields& needs_on_object() {
        info_.placement.needs_on_object.push_back(detail::component_need<C>());
        return *this;
    }
    // The type tracks the build's targets (see PlacementRules).
    Fields& tracks_targets() {
        info_.placement.tracks_targets = true;
        return *this;
    }
    // `field` must already be declared, as a string.
    Fields& names_build_target(std::string_view field) {
        const FieldInfo* f = info_.field(field);
        if (f == nullptr || f->type.list || f->type.value.kind != FieldKind::String)
            throw std::logic_error("names_build_target: no string field \"" + std::string(field) +
                                   "\"");
        info_.placement.names_build_target = std::string(field);
        return *this;
    }
    // A public operation without arguments (a button target).
    template <class R, class B>
    requires std::is_base_of_v<B, T> Fields& operation(std::string_view name, R (B::*op)(),
                                                       std::string_view description = {}) {
        info_.operations.push_back(OperationInfo{
            std::string(name), std::string(description), [op](Component& c) -> OperationResult {
                if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, std::int32_t> ||
                              std::is_same_v<R, float> || std::is_same_v<R, std::string>) {
                    return (static_cast<T&>(c).*op)();
                } else {
                    (static_cast<T&>(c).*op)();
                    return std::monostate{};
                }
            }});
        return *this;
    }

private:
    template <class M, class B>
    Fields& add(std::string_view name, M B::*member, bool is_public, std::string_view description) {
        FieldInfo f;
        f.name = std::string(name);
        f.type = detail::field_type<M>();
        f.is_public = is_public;
        f.description = std::string(description);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    TypeInfo& info_;
};

class TypeRegistry {
public:
    template <class T>
    TypeInfo& add(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = std::type_index(typeid(T));
        // Named as it is made, so attaching it needs no lookup of its type.
        static_assert(alignof(T) <= alignof(std::max_align_t),
                      "components lie in storage aligned for any fundamental type");
        const auto make = [name = std::string_view(info->name)](detail::BlockStorage* storage) {
            std::unique_ptr<Component> c(storage != nullptr ? new (*storage) T() : new T());
            detail::UpdateHook::mark(static_cast<T&>(*c));
            c->type_name_ = name;
            return c;
        };
        info->create = [make] { return make(nullptr); };
        info->create_in = [make](detail::BlockStorage& storage) { return make(&storage); };
        info->group = group_;
        Fields<T> fields(*info);
        T::describe(fields);
        // The first type of a name or class is the one found.
        by_name_.try_emplace(info->name, info.get());
        by_type_.try_emplace(info->type, info.get());
        types_.push_back(std::move(info));
        return *types_.back();
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const TypeInfo* find_of(const Component& c) const { return find(std::type_index(typeid(c))); }
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }
    // The registered name of a C++ component type, or its demangled class name.
    std::string name_of(const std::type_info& type) const;
    // Types added from now on belong to `group` (see TypeInfo::group).
    void set_group(std::string_view group) { group_ = std::string(group); }

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    // Loading looks a type up for each component it places.
    std::unordered_map<std::string_view, const TypeInfo*> by_name_;
    std::unordered_map<std::type_index, const TypeInfo*> by_type_;
    std::string group_;
};

// Every type, field, operation and event declared without a description,
// as "Type", "Type.field", "Type.Operation()" and "Type.event (event)".
std::vector<std::string> missing_descriptions(const TypeRegistry& registry);

// Calls a public operation by its registered name, as the operation's own
// dispatch. Returns false (after logging) when it is unknown or fails;
// `result`, when given, receives what the operation returned.
bool call_operation(Component& target, std::string_view operation,
                    OperationResult* result = nullptr);

}  // namespace host
