/*
 * Converts between authored JSON and the typed memory of component fields, in both directions.
 * read_field_value splits lists into elements and ValueReader stores each one through an untyped
 * slot, chosen by the kind of its type. References go through the ReferenceResolver, which
 * supplies assets and handles object, component and binding links. Problems are reported on the
 * JsonReader at the element's pointer, and reading goes on with the next one. value_json is the
 * way back and writes the notation the reader takes.
 */
#include "scenefile/field_value.hpp"

#include "host/object.hpp"
#include "scenefile/field_json.hpp"
#include "scenefile/object_path.hpp"
#include "scenefile/suggest.hpp"

namespace scenefile {

namespace {

using host::FieldKind;

// Looks at the first letter without a test, so the noun must not be empty; the callers pass kind
// names and fixed keys. "object" gives "an ", "mesh" gives "a ".
const char* article(std::string_view noun) {
    return std::string_view("aeiou").find(noun.front()) != std::string_view::npos ? "an " : "a ";
}

// "a material reference" when `j` looks like a reference of some kind.
std::string describe_reference(JsonView j) {
    // Only a one-key object counts as a reference, so a message can say "found a material
    // reference" where a texture was wanted. Anything else is described by its JSON type.
    if (j.is_object() && j.size() == 1) {
        for (const char* key : {"object", "component", "material", "texture", "mesh", "sound"}) {
            if (j.contains(key)) return article(key) + std::string(key) + " reference";
        }
    }
    return describe_json(j);
}

// Reads single values, never lists. A null slot means check only: shapes and enum names are still
// checked, but nothing is stored and no asset, object, component or binding is looked up.
class ValueReader {
public:
    ValueReader(const JsonReader& r, const host::TypeRegistry& registry, ReferenceResolver& refs)
        : r_(r), registry_(registry), refs_(refs) {}

    void read(JsonView j, const JsonPath& ptr, const host::ValueType& type, void* slot);

private:
    // An empty optional means the value did not read, and the slot then keeps what it held. T must
    // be exactly the type behind the slot, since the cast cannot be checked.
    template <class T>
    static void put(std::optional<T> v, void* slot) {
        if (v && slot != nullptr) *static_cast<T*>(slot) = std::move(*v);
    }
    // N is how many numbers the array must have; `make` turns them into the host type, so
    // component order is settled by the caller.
    template <class T, std::size_t N, class Make>
    void put_floats(JsonView j, const JsonPath& ptr, std::string_view what, void* slot, Make make) {
        if (auto v = r_.floats<N>(j, ptr, what); v && slot != nullptr)
            *static_cast<T*>(slot) = make(*v);
    }

    void read_enum(JsonView j, const JsonPath& ptr, const host::ValueType& type, void* slot);
    // The name inside {"<kind>": "name"}, after checking the shape; `what`
    // is what the name is ("path", "name").
    std::optional<std::string_view> named(JsonView j, const JsonPath& ptr, FieldKind kind,
                                          std::string_view what);
    template <class T>
    void read_asset(JsonView j, const JsonPath& ptr, FieldKind kind, void* slot,
                    std::shared_ptr<T> (host::AssetTable::*find)(std::string_view) const,
                    std::span<const std::string> names);
    void read_object(JsonView j, const JsonPath& ptr, const host::ValueType& type, void* slot);
    void read_component(JsonView j, const JsonPath& ptr, const host::ValueType& type, void* slot);
    void read_binding(JsonView j, const JsonPath& ptr, const host::ValueType& type, void* slot);
    // Whether a null reference was read (and cleared when nulls clear).
    template <class Clear>
    bool null_reference(JsonView j, void* slot, Clear clear) {
        if (!j.is_null()) return false;
        // Null is accepted either way, but whether it empties the field is the resolver's choice.
        // When nulls do not clear, the old reference stays.
        if (slot != nullptr && refs_.null_clears()) clear();
        return true;
    }
    // The resolver answers with a problem text, empty on success, and it is reported at the name
    // inside the reference, not at the whole value.
    void report(const JsonPath& name_pointer, const std::string& problem) {
        if (!problem.empty()) r_.error(name_pointer, problem);
    }

    const JsonReader& r_;
    const host::TypeRegistry& registry_;
    ReferenceResolver& refs_;
};

void ValueReader::read(JsonView j, const JsonPath& ptr, const host::ValueType& type, void* slot) {
    using F = std::array<float, 4>;
    switch (type.kind) {
        case FieldKind::Bool:
            return put(r_.boolean(j, ptr), slot);
        case FieldKind::Int:
            return put(r_.int32(j, ptr), slot);
        case FieldKind::Float:
            return put(r_.number(j, ptr), slot);
        case FieldKind::String:
            return put(r_.string(j, ptr), slot);
        case FieldKind::Color:
            return put_floats<host::Color, 4>(j, ptr, "a colour [r,g,b,a]", slot, [](const F& v) {
                return host::Color{v[0], v[1], v[2], v[3]};
            });
        case FieldKind::Vector2:
            return put_floats<host::Vec2, 2>(j, ptr, "a vector [x,y]", slot, [](const auto& v) {
                return host::Vec2{v[0], v[1]};
            });
        case FieldKind::Vector3:
            return put_floats<host::Vec3, 3>(j, ptr, "a vector [x,y,z]", slot, [](const auto& v) {
                return host::Vec3{v[0], v[1], v[2]};
            });
        case FieldKind::Rotation:
            // JSON has w last while the Quat constructor takes it first, hence v[3] in front:
            // [0,0,0,1] becomes Quat(1, 0, 0, 0).
            return put_floats<host::Quat, 4>(
                j, ptr, "a quaternion [x,y,z,w]", slot,
                [](const F& v) { return host::Quat(v[3], v[0], v[1], v[2]); });
        case FieldKind::Enum:
            return read_enum(j, ptr, type, slot);
        case FieldKind::Material:
            return read_asset(j, ptr, type.kind, slot, &host::AssetTable::material,
                              refs_.asset_names().materials);
        case FieldKind::Texture:
            return read_asset(j, ptr, type.kind, slot, &host::AssetTable::texture,
                              refs_.asset_names().textures);
        case FieldKind::Mesh:
            return read_asset(j, ptr, type.kind, slot, &host::AssetTable::mesh,
                              refs_.asset_names().meshes);
        case FieldKind::Sound:
            return read_asset(j, ptr, type.kind, slot, &host::AssetTable::sound,
                              refs_.asset_names().sounds);
        case FieldKind::Object:
            return read_object(j, ptr, type, slot);
        case FieldKind::Component:
            return read_component(j, ptr, type, slot);
        case FieldKind::Binding:
            return read_binding(j, ptr, type, slot);
    }
}

void ValueReader::read_enum(JsonView j, const JsonPath& ptr, const host::ValueType& type,
                            void* slot) {
    if (j.is_string()) {
        if (const std::int32_t* v = type.enumeration->value_of(j.string())) {
            // Stored through the type's own setter, because the C++ enum type behind the slot is
            // not known here.
            if (slot != nullptr) type.set_enum(slot, *v);
            return;
        }
    }
    // Reached only on failure, so the list of names is built just for the message. A value of the
    // wrong JSON type gets the list alone; an unknown name also gets a suggestion.
    std::vector<std::string_view> names;
    for (const auto& [name, value] : type.enumeration->values)
        names.push_back(name);
    std::string expected = "one of the names of " + value_type_name(type, registry_) + " (";
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += (i ? ", " : "") + std::string(names[i]);
    expected += ")";
    if (!j.is_string()) {
        r_.mismatch(j, ptr, expected);
        return;
    }
    const std::string_view name = j.string();
    r_.error(ptr, "expected " + expected + ", found \"" + std::string(name) + "\"" +
                      did_you_mean(name, names));
}

std::optional<std::string_view> ValueReader::named(JsonView j, const JsonPath& ptr, FieldKind kind,
                                                   std::string_view what) {
    const std::string_view key = host::kind_name(kind);
    // The size is tested first so that a second key makes the reference invalid instead of being
    // ignored. {"mesh": "a"} passes for a Mesh field and is refused for a Texture field, where the
    // key is "texture".
    const JsonView name = j.size() == 1 ? j.find(key) : JsonView();
    if (!j.is_object() || !name.present()) {
        const std::string k(key);
        r_.error(ptr, "expected " + std::string(article(key)) + k + " reference {\"" + k +
                          "\": \"" + std::string(what) + "\"} or null, found " +
                          describe_reference(j));
        return std::nullopt;
    }
    // The result is a view into the document, not a copy, so it must not be kept beyond the read.
    return r_.text(name, JsonPath(ptr, key));
}

// One body serves four asset kinds: `find` is the AssetTable lookup for T, and `names` is used
// only to suggest a close match.
template <class T>
void ValueReader::read_asset(JsonView j, const JsonPath& ptr, FieldKind kind, void* slot,
                             std::shared_ptr<T> (host::AssetTable::*find)(std::string_view) const,
                             std::span<const std::string> names) {
    auto* held = static_cast<std::shared_ptr<T>*>(slot);
    // The lambda writes through `held` without a test; null_reference calls it only when the slot
    // is not null.
    if (null_reference(j, slot, [&] { *held = nullptr; })) return;
    auto name = named(j, ptr, kind, "name");
    // In a check-only pass the shape has been checked by now and the name is not looked up, so an
    // unknown asset name goes unreported there.
    if (!name || held == nullptr) return;
    auto found = (refs_.assets().*find)(*name);
    // The field is assigned only after a successful lookup, so an unknown name leaves the earlier
    // asset in place.
    if (found == nullptr) {
        const std::string key(host::kind_name(kind));
        std::vector<std::string_view> candidates(names.begin(), names.end());
        r_.error(JsonPath(ptr, key), "expected the name of " + std::string(article(key)) + key +
                                         " of the build, found \"" + std::string(*name) + "\"" +
                                         did_you_mean(*name, candidates));
        return;
    }
    *held = std::move(found);
}

void ValueReader::read_object(JsonView j, const JsonPath& ptr, const host::ValueType& type,
                              void* slot) {
    if (null_reference(j, slot, [&] { static_cast<host::ObjectRef*>(slot)->reset(nullptr); }))
        return;
    auto path = named(j, ptr, FieldKind::Object, "path");
    if (!path || slot == nullptr) return;
    const JsonPath at(ptr, "object");
    // The slot is handed to the resolver, which sets it or returns a problem. The second entry of
    // the request is empty here; for components it carries the type and for bindings the call.
    report(at, refs_.object({*path, {}, at, at}, type, slot));
}

void ValueReader::read_component(JsonView j, const JsonPath& ptr, const host::ValueType& type,
                                 void* slot) {
    if (null_reference(j, slot, [&] { type.set_component(slot, nullptr); })) return;
    auto text = named(j, ptr, FieldKind::Component, "path#Type");
    if (!text) return;
    const JsonPath at(ptr, "component");
    std::string_view path, component_type;
    // A type is required: "Panel/Icon#Image" is split into path and type, while a text with no
    // type after the path is refused. This comes before the null slot test, so a check-only pass
    // finds it too.
    if (!split_component_path(*text, path, component_type) || component_type.empty()) {
        r_.mismatch(j.find("component"), at, "\"path#Type\"");
        return;
    }
    if (slot == nullptr) return;
    report(at, refs_.component({path, component_type, at, at}, type, slot));
}

void ValueReader::read_binding(JsonView j, const JsonPath& ptr, const host::ValueType& type,
                               void* slot) {
    if (j.is_null()) return;  // a binding is never cleared: it is left out instead
    if (!j.is_object() || !j.contains("object") || !j.contains("call")) {
        r_.error(ptr,
                 "expected an operation binding {\"object\": \"path\", \"call\": "
                 "\"Type.Operation\"}, found " +
                     describe_reference(j));
        return;
    }
    // Both keys are known to be there by now; this refuses additional ones, so a misspelt extra
    // key stops the binding.
    if (!r_.known_keys(j, ptr, "an operation binding", {"object", "call"})) return;
    const JsonPath at(ptr, "object"), call_at(ptr, "call");
    const auto path = r_.text(j.find("object"), at);
    const auto call = r_.text(j.find("call"), call_at);
    // Both texts are read before either is tested, so one pass can report a bad "object" and a bad
    // "call" together.
    if (!path || !call) return;
    // Only the presence of a dot is checked here: "Open" is refused, "Panel.Open" goes on to the
    // resolver, which judges type and operation.
    if (call->find('.') == std::string_view::npos) {
        r_.mismatch(j.find("call"), call_at, "\"Type.Operation\"");
        return;
    }
    if (slot == nullptr) return;
    report(at, refs_.binding({*path, *call, ptr, at}, type, slot));
}

// Each number goes through float_json, so vectors and colours get short decimals, and a NaN or
// infinite part becomes null within the array.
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
    // Material has name() as a method and the other asset types have a data member. The choice
    // must be made at compile time, as the branch not taken would not compile for T.
    if constexpr (std::is_same_v<T, host::Material>) {
        return Json{{kind, ptr->name()}};
    } else {
        return Json{{kind, ptr->name}};
    }
}

Json component_json(const host::Component* c) {
    // Attachment is tested before object() is used for the path, so a component without an object
    // is written as null.
    if (c == nullptr || !c->attached()) return nullptr;
    return Json{{"component", c->object().path() + "#" + std::string(c->type_name())}};
}

}  // namespace

// `address` is the whole field, a list's container when type.list is set, or null to check without
// storing. A value that is not an array leaves an existing list untouched.
void read_field_value(const JsonReader& r, JsonView j, const JsonPath& pointer,
                      const host::FieldType& type, void* address,
                      const host::TypeRegistry& registry, ReferenceResolver& references) {
    ValueReader reader(r, registry, references);
    if (!type.list) return reader.read(j, pointer, type.value, address);
    if (!j.is_array()) {
        r.mismatch(j, pointer, "a list (array) of " + value_type_name(type.value, registry));
        return;
    }
    // The list gets its final size before any element is read, so at(address, i) is valid for each
    // i. An element that fails keeps its place: [1, "x", 3] in an int list gives three entries,
    // the middle one not written.
    if (address != nullptr) type.resize(address, j.size());
    std::size_t i = 0;
    for (const JsonView element : j.elements()) {
        reader.read(element, JsonPath(pointer, i), type.value,
                    address == nullptr ? nullptr : type.at(address, i));
        ++i;
    }
}

void read_field_value(const JsonReader& r, const Json& j, const JsonPath& pointer,
                      const host::FieldType& type, void* address,
                      const host::TypeRegistry& registry, ReferenceResolver& references) {
    // The reader works on views, so the converted document is held in a local that lasts until the
    // read is done.
    const JsonDocument doc = json_document(j);
    read_field_value(r, doc.root(), pointer, type, address, registry, references);
}

// `value` must point at a single value of the given kind, as each case casts without checking.
// Lists are taken apart by field_json, which calls this per element.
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
            // Written with w last, the order read() expects, so a rotation survives the round
            // trip.
            const auto& q = *static_cast<const host::Quat*>(value);
            return floats({q.x, q.y, q.z, q.w});
        }
        case K::Enum: {
            const std::int32_t v = type.get_enum(value);
            // A value with no listed name is written as its number, so a listing still shows what
            // the field holds.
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
            // A binding with no target is written as null, which read_binding accepts and passes
            // over.
            if (target == nullptr) return nullptr;
            return Json{{"object", target->object().path()},
                        {"call", std::string(target->type_name()) + "." + b.operation}};
        }
    }
    // Reached only if the kind is none of the listed ones; each case above returns.
    return nullptr;
}

}  // namespace scenefile
