/*
 * Turns a parsed scene document into objects and components of a `host::Scene`. Building goes
 * depth first from the roots: an object is created, then its transform, rect, components and
 * children are read, and an object written as a prefab instance is built from the prefab's file in
 * its place. References met on the way are queued and resolved once the last root is built; then
 * their failures are folded and the declared rules checked. The walk keeps its place in
 * `current_`, `site_` and `building_`, which diagnostics, queued references and the canvas check
 * rely on. Most problems are reported and skipped, so one load can show many.
 */
#include "scenefile/scene_loader.hpp"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "scenefile/field_json.hpp"
#include "scenefile/instantiator.hpp"
#include "scenefile/suggest.hpp"

namespace scenefile {

namespace detail {

// Builds everything before resolving anything, because a reference may name an object that comes
// later in the document. An empty "objects" array is accepted and gives an empty scene.
void Instantiator::run(JsonView doc) {
    if (!r_.is_object(doc, "", "a scene object {\"objects\": [...]}")) return;
    r_.known_keys(doc, "", "a scene", {"objects"});
    if (!doc.contains("objects")) {
        r_.error("", "expected \"objects\" (the scene's root objects), found none");
        return;
    }
    const JsonView roots = doc.find("objects");
    if (!r_.is_array(roots, "/objects", "an array of objects")) return;
    const JsonPath at("/objects");
    std::size_t i = 0;
    for (const JsonView root : roots.elements())
        build_object(root, JsonPath(at, i++), nullptr, 1, nullptr);
    // Created only now because it remembers children by name. An object added after a lookup could
    // be missed.
    ObjectIndex index(scene_);
    for (const PendingReference& p : pending_)
        resolve(p, index);
    // Needs the last reference resolved, since each failure may still add to the counts of an
    // earlier diagnostic.
    fold_consequences();
    // Gives the place of a component for a problem found after the walk. It uses the site stored
    // with the component, because `site_` is back at the scene by now.
    const auto site_of = [this](const PlacedComponent& p) {
        Diagnostic d;
        d.file = p.site == kInScene ? scene_file_ : site_at(p.site).prefab_file;
        d.pointer = kept_.str(p.pointer);
        annotate(d, &p.component->object(), p.site);
        return d;
    };
    check_declared_rules(placed_, site_of, context_.registry, r_.diagnostics());
}

// `instance` is set for a prefab's root: what its instance overrides.
void Instantiator::build_object(JsonView j, const JsonPath& ptr, host::Object* parent, int depth,
                                const InstanceOverride* instance) {
    // A refusal up to the creation below leaves no object, and its children are then not read
    // either.
    if (!r_.is_object(j, ptr, "an object {\"name\": ...}")) return;
    // Roots have depth 1, so an object at exactly `kMaxObjectDepth` is still built. A prefab's
    // root keeps its instance's depth, so the limit holds across files and bounds the recursion.
    if (depth > kMaxObjectDepth) {
        r_.error(ptr, "expected objects nested at most " + std::to_string(kMaxObjectDepth) +
                          " deep, found deeper");
        return;
    }
    // Counts objects really created. The first one over the limit is reported; later ones are
    // dropped silently, or a huge scene would give an error for each.
    if (counts.objects >= kMaxSceneObjects) {
        if (!too_many_reported_) {
            r_.error(ptr, "expected at most " + std::to_string(kMaxSceneObjects) +
                              " objects in a scene (prefab instances included), found more");
        }
        too_many_reported_ = true;
        return;
    }
    // The order must match `kKeys`, since `m` is indexed by these names.
    enum Key { kName, kActive, kTransform, kRect, kComponents, kChildren, kPrefab };
    static constexpr std::array<std::string_view, 7> kKeys = {
        "name", "active", "transform", "rect", "components", "children", "prefab"};
    const std::array<JsonView, 7> m = j.pick(kKeys);
    // Decided before the other keys are judged, because an instance allows a different set.
    // `instance` is passed on for a prefab whose root is itself an instance.
    if (m[kPrefab].present()) {
        instantiate_prefab(j, ptr, parent, depth, instance);
        return;
    }
    r_.known_keys(j, ptr, "an object", kKeys, m);
    std::string name;
    // A name may be missing only when the instance gives one. A name that is written is read even
    // if it will be replaced, so its problems still show: "Rocket" in the file is checked, then
    // becomes "Left".
    if (!instance || !instance->name || m[kName].present()) name = read_name(m[kName], ptr);
    if (instance && instance->name) name = *instance->name;
    bool active = true;
    if (m[kActive].present())
        active = r_.boolean(m[kActive], JsonPath(ptr, "active")).value_or(true);
    if (instance && instance->active) active = *instance->active;
    host::Object& o = parent != nullptr ? parent->create_child(std::move(name), active)
                                        : scene_.create_root(std::move(name), active);
    ++counts.objects;
    // For an object from a prefab this is the place inside the prefab's file, not where the
    // instance is written.
    if (counts.record_sites) counts.sites.emplace(&o, ObjectSite{r_.file(), ptr.str()});
    // Every instance whose root this is became this object.
    for (std::int32_t s = site_; instance && s != kInScene && !site_at(s).object;
         s = site_at(s).parent)
        site_at(s).object = &o;
    const JsonView children = m[kChildren];
    o.reserve(children.size(), m[kComponents].size());
    const host::Object* outer = current_;
    // Set before the parts are read, so that diagnostics and queued references name this object as
    // their owner.
    current_ = &o;
    // -1 means not yet looked at for a Canvas; `under_canvas` fills it in when first asked.
    building_.emplace_back(&o, -1);
    if (m[kTransform].present()) read_transform(m[kTransform], JsonPath(ptr, "transform"), o);
    // Comes after the object's own transform, so the parts the instance sets win and the others
    // stay as the prefab has them.
    if (instance) apply(instance->transform, o.transform());
    if (m[kRect].present()) read_rect(m[kRect], JsonPath(ptr, "rect"), o);
    // Must come before the children: their canvas check looks at this object's components and
    // remembers the answer.
    if (m[kComponents].present()) build_components(m[kComponents], JsonPath(ptr, "components"), o);
    if (children.present()) {
        const JsonPath cp(ptr, "children");
        if (r_.is_array(children, cp, "an array of objects")) {
            std::size_t i = 0;
            // The children get no overrides, as an instance changes only the root of its prefab.
            // The index also counts children that are refused, so pointers match the file.
            for (const JsonView child : children.elements())
                build_object(child, JsonPath(cp, i++), &o, depth + 1, nullptr);
        }
    }
    building_.pop_back();
    current_ = outer;
}

// Returns an empty name when it is missing or not a string. A name with a forbidden character is
// reported but still returned, so the object is built and the rest of it gets checked.
std::string Instantiator::read_name(JsonView value, const JsonPath& ptr) {
    if (!value.present()) {
        r_.error(ptr, "expected an object with a \"name\", found none");
        return {};
    }
    const JsonPath at(ptr, "name");
    auto name = r_.string(value, at);
    if (!name) return {};
    // Names end up in paths, log lines and reports: no separators, and no
    // control characters that could forge a line or drive a terminal.
    const bool refused = std::any_of(name->begin(), name->end(), [](char c) {
        // Where `char` is signed, bytes from 0x80 up are negative and would pass for control
        // characters. 'é' in UTF-8 starts with 0xC3, which would be -61 and so below 0x20.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == '/' || c == '#';
    });
    if (name->empty() || refused)
        r_.mismatch(value, at, "a non-empty name without '/', '#' or control characters");
    return std::move(*name);
}

void Instantiator::read_transform(JsonView j, const JsonPath& ptr, host::Object& o) {
    apply(read_transform_values(j, ptr), o.transform());
}

// Returns values instead of writing to an object, because an instance's transform is read before
// its root exists. A part that is absent or refused stays unset.
TransformValues Instantiator::read_transform_values(JsonView j, const JsonPath& ptr) {
    TransformValues t;
    if (!r_.is_object(j, ptr, "a transform object")) return t;
    enum Key { kPosition, kRotation, kEuler, kScale };
    static constexpr std::array<std::string_view, 4> kKeys = {"position", "rotation", "euler",
                                                              "scale"};
    const std::array<JsonView, 4> m = r_.pick_known(j, ptr, "a transform", kKeys);
    if (m[kPosition].present()) {
        if (auto v = r_.floats<3>(m[kPosition], JsonPath(ptr, "position"), "a position [x,y,z]"))
            t.position = host::Vec3{(*v)[0], (*v)[1], (*v)[2]};
    }
    // With both given neither is used, but position and scale are still read.
    if (m[kRotation].present() && m[kEuler].present()) {
        r_.error(ptr, "expected either \"rotation\" or \"euler\", found both");
    } else if (m[kRotation].present()) {
        const JsonPath at(ptr, "rotation");
        if (auto q = r_.floats<4>(m[kRotation], at, "a rotation quaternion [x,y,z,w]")) {
            // The file has w last and the constructor takes it first: [0,0,0,1] becomes w = 1, no
            // rotation.
            const host::Quat rotation((*q)[3], (*q)[0], (*q)[1], (*q)[2]);
            const float length = glm::length(rotation);
            // Written as a negated comparison so that NaN is refused as well. A length that
            // overflows to infinity is caught by the second test. Other lengths are scaled to 1:
            // [0,0,0,2] becomes [0,0,0,1].
            if (!(length > 1e-6f) || !std::isfinite(length)) {
                r_.mismatch(m[kRotation], at, "a quaternion of non-zero length");
            } else {
                t.rotation = rotation / length;
            }
        }
    } else if (m[kEuler].present()) {
        if (auto e = r_.floats<3>(m[kEuler], JsonPath(ptr, "euler"),
                                  "Euler angles [x,y,z] in degrees")) {
            // z first, then x, then y, as the runtime's own Euler rotations.
            const auto axis = [](float degrees, host::Vec3 a) {
                return glm::angleAxis(glm::radians(degrees), a);
            };
            // The rightmost factor acts first. With [90,0,90] the x axis is turned to y by the z
            // rotation, then to z by the x rotation.
            t.rotation =
                axis((*e)[1], {0, 1, 0}) * axis((*e)[0], {1, 0, 0}) * axis((*e)[2], {0, 0, 1});
        }
    }
    if (m[kScale].present()) {
        if (auto v = r_.floats<3>(m[kScale], JsonPath(ptr, "scale"), "a scale [x,y,z]"))
            t.scale = host::Vec3{(*v)[0], (*v)[1], (*v)[2]};
    }
    return t;
}

// Writes straight into the object's rect, so a vector that is absent or refused leaves the value
// already there.
void Instantiator::read_rect(JsonView j, const JsonPath& ptr, host::Object& o) {
    if (!r_.is_object(j, ptr, "a rect object")) return;
    static constexpr std::array<std::string_view, 7> kKeys = {
        "position", "size", "anchor", "anchorMin", "anchorMax", "pivot", "safeArea"};
    enum Key { kPosition, kSize, kAnchor, kAnchorMin, kAnchorMax, kPivot, kSafeArea };
    const std::array<JsonView, 7> m = r_.pick_known(j, ptr, "a rect", kKeys);
    host::RectTransform& rect = o.rect();
    // `key` picks both the value and its name in the pointer, so the enum and `kKeys` must stay in
    // the same order.
    const auto vec2 = [&](Key key, const char* expected, host::Vec2& out) {
        if (!m[key].present()) return;
        if (auto v = r_.floats<2>(m[key], JsonPath(ptr, kKeys[key]), expected))
            out = {(*v)[0], (*v)[1]};
    };
    constexpr const char* kAnchorExpected = "an anchor [x,y] in fractions of the parent (0..1)";
    vec2(kPosition, "a position [x,y] in pixels", rect.anchored_position);
    vec2(kSize, "a size [w,h] in pixels", rect.size);
    // "anchor" sets both corners at once: a point of the parent rect.
    vec2(kAnchor, kAnchorExpected, rect.anchor_min);
    // Comes before the single corners so that they can refine it. "anchor" [0.5,1] with
    // "anchorMin" [0,1] gives a minimum of (0,1) and a maximum of (0.5,1).
    if (m[kAnchor].present()) rect.anchor_max = rect.anchor_min;
    vec2(kAnchorMin, kAnchorExpected, rect.anchor_min);
    vec2(kAnchorMax, kAnchorExpected, rect.anchor_max);
    vec2(kPivot, "a pivot [x,y] in fractions of the rect (0..1)", rect.pivot);
    if (m[kSafeArea].present())
        rect.in_safe_area = r_.boolean(m[kSafeArea], JsonPath(ptr, "safeArea")).value_or(false);
}

void Instantiator::build_components(JsonView j, const JsonPath& ptr, host::Object& o) {
    if (!r_.is_array(j, ptr, "an array of components")) return;
    // One list reused for every object. That works because it is read by `check_placement` below,
    // before any child starts filling it again.
    built_.clear();
    std::size_t i = 0;
    for (const JsonView entry : j.elements()) {
        // The index in the array is kept with the type because refused entries leave gaps. If
        // entry 0 is refused and entry 1 is built, the list holds one item with index 1, and
        // errors point at the right entry.
        if (const host::TypeInfo* type = build_component(entry, JsonPath(ptr, i), o))
            built_.push_back({type, i});
        ++i;
    }
    // Waits for the whole array, since a Canvas may be listed after the component that needs it.
    check_placement(ptr, o);
}

// Returns the type once the component is attached, even when some of its fields were refused, and
// null when nothing was attached.
const host::TypeInfo* Instantiator::build_component(JsonView j, const JsonPath& ptr,
                                                    host::Object& o) {
    if (!r_.is_object(j, ptr, "a component {\"type\": ...}")) return nullptr;
    static constexpr std::array<std::string_view, 3> kKeys = {"type", "enabled", "fields"};
    const auto [type_value, enabled, fields] = r_.pick_known(j, ptr, "a component", kKeys);
    if (!type_value.present()) {
        r_.error(ptr, "expected a component with a \"type\", found none");
        return nullptr;
    }
    const auto type_name = r_.text(type_value, JsonPath(ptr, "type"));
    if (!type_name) return nullptr;
    const host::TypeInfo* type = context_.registry.find(*type_name);
    if (type == nullptr) {
        const std::vector<std::string_view> type_names = this->type_names();
        // The position the next diagnostic will take. It is how the folding later finds this error
        // again to add what it caused.
        const std::size_t index = r_.diagnostics().size();
        // Both the written name and the closest registered one are kept. For "Imgae" with the
        // suggestion "Image", a reference to either on this object counts as caused by this error.
        RefusedComponent refused{
            std::string(*type_name),
            closest_name(*type_name, type_names),
            {index,
             "expected a registered component type, found \"" + std::string(*type_name) + "\"",
             did_you_mean(*type_name, type_names)}};
        r_.error(JsonPath(ptr, "type"), refused.consequences.message + refused.consequences.hint);
        // The list grows only if the error was really recorded. Without that, the stored position
        // would belong to another diagnostic or to none.
        if (r_.diagnostics().size() > index) refused_[&o].push_back(std::move(refused));
        return nullptr;
    }
    std::unique_ptr<host::Component> created = scene_.make_component(*type);
    // Set before the component is attached, so the object receives it in its final state. A value
    // that is not a boolean counts as enabled.
    if (enabled.present())
        created->set_enabled(r_.boolean(enabled, JsonPath(ptr, "enabled")).value_or(true));
    host::Component& c = o.attach(std::move(created));
    ++counts.components;
    // Must come before the steps below: labelling goes through lists at their final length, and
    // the target check reads the value the field ended up with.
    if (fields.present()) read_fields(fields, JsonPath(ptr, "fields"), *type, c);
    const TypeNeeds& needs = needs_of(*type);
    if (needs.required) warn_unset_required(j, ptr, *type);
    if (needs.mail_address) warn_mail_additions(j, ptr, *type);
    if (needs.store_link) note_store_link_opener(ptr, *type);
    // The rules are checked after the walk, so the pointer is stored in `kept_` and the site is
    // noted along with the component.
    if (needs.rules) placed_.push_back({&c, type, j, kept_.keep(ptr), site_});
    if (needs.references) label_references(*type, c);
    check_target_name(j, ptr, *type, c);
    return type;
}

// Looks through a type's fields and operations the first time the type is met and remembers the
// answer. For 500 components of one type the scan runs once, and steps the type has no use for are
// skipped.
const TypeNeeds& Instantiator::needs_of(const host::TypeInfo& type) {
    const auto [it, inserted] = needs_.try_emplace(&type);
    TypeNeeds& needs = it->second;
    if (!inserted) return needs;
    needs.rules = declares_rules(type);
    for (const host::FieldInfo& field : type.fields) {
        // Bindings are asked about separately because a binding counts as a reference even when
        // its type has no `set_label`.
        needs.required = needs.required || field.required;
        needs.mail_address = needs.mail_address || field.mail_address;
        needs.references = needs.references || field.type.value.set_label != nullptr ||
                           field.type.value.kind == FieldKind::Binding;
    }
    for (const host::OperationInfo& op : type.operations)
        needs.store_link = needs.store_link || op.opens_store_link;
    return needs;
}

std::vector<std::string_view> Instantiator::type_names() const {
    std::vector<std::string_view> names;
    for (const auto& t : context_.registry.types())
        names.push_back(t->name);
    return names;
}

void Instantiator::read_fields(JsonView j, const JsonPath& ptr, const host::TypeInfo& type,
                               host::Component& c) {
    if (!r_.is_object(j, ptr, "an object of field values")) return;
    // In key order, as reports list them.
    for (const auto& [key, value] : j.sorted_members()) {
        const JsonPath fp(ptr, key);
        const host::FieldInfo* field = type.field(key);
        if (field == nullptr) {
            // Only public fields are suggested, as a hint at any other would lead straight to the
            // refusal below.
            std::vector<std::string_view> names;
            for (const auto& f : type.fields) {
                if (f.is_public) names.push_back(f.name);
            }
            r_.error(fp, "expected a field of " + type.name + ", found unknown field \"" +
                             std::string(key) + "\"" + did_you_mean(key, names));
            continue;
        }
        if (!field->is_public) {
            r_.error(fp, "expected a public field of " + type.name + ", found \"" + field->name +
                             "\", the component's own state (not authorable)");
            continue;
        }
        read_field(value, fp, *field, c);
    }
}

void Instantiator::read_field(JsonView j, const JsonPath& ptr, const host::FieldInfo& field,
                              host::Component& c) {
    // Passes itself along so that references in the value are queued here, with the address they
    // are to be written to.
    read_field_value(r_, j, ptr, field.type, field.address(c), context_.registry, *this);
}

// Failures name the field: every reference field, authored or not.
void Instantiator::label_references(const host::TypeInfo& type, host::Component& c) {
    for (const host::FieldInfo& field : type.fields) {
        const bool binding = field.type.value.kind == FieldKind::Binding;
        if (field.type.value.set_label == nullptr && !binding) continue;  // not a reference
        void* address = field.address(c);
        // For a binding this is not enough: the reference to its target sits inside it and gets
        // the name separately below.
        field.label(address);
        if (!binding) continue;
        const auto label = [&field](void* b) {
            static_cast<host::OperationBinding*>(b)->target.set_field_name(field.name);
        };
        if (!field.type.list) {
            label(address);
        } else {
            // Goes by the length the list has now, so an empty list has nothing to label.
            for (std::size_t i = 0, n = field.type.size(address); i < n; ++i)
                label(field.type.at(address, i));
        }
    }
}

void Instantiator::check_placement(const JsonPath& ptr, const host::Object& o) {
    // Each type declares its rules in `describe`; nothing here knows a type.
    per_kind_.clear();
    std::optional<bool> canvas_above;  // walked once per object, when a rule asks
    for (const auto& [type, index] : built_) {
        const host::PlacementRules& rules = type->placement;
        // Counted by the declared kind, not by type: two different types of one kind on an object
        // give a count of 2 and one error.
        if (const std::string_view kind = rules.one_per_object_of_kind; !kind.empty()) {
            const auto counted = std::find_if(per_kind_.begin(), per_kind_.end(),
                                              [kind](const auto& k) { return k.first == kind; });
            if (counted == per_kind_.end()) {
                per_kind_.emplace_back(kind, 1);
            } else {
                ++counted->second;
            }
        }
        if (!rules.needs_canvas_above) continue;
        if (!canvas_above) canvas_above = under_canvas();
        // Reported for each component concerned, at its own entry, while too many of a kind is
        // reported once at the array.
        if (!*canvas_above) {
            r_.error(JsonPath(ptr, index),
                     "expected a Canvas on \"" + o.path_prefix(Diagnostics::kMaxMessageBytes) +
                         "\" or an ancestor for the UI component " + type->name + ", found none");
        }
    }
    // Reported in the kinds' order.
    std::sort(per_kind_.begin(), per_kind_.end());
    for (const auto& [kind, count] : per_kind_) {
        if (count > 1)
            r_.error(ptr, "expected at most one " + std::string(kind) + " on an object, found " +
                              std::to_string(count));
    }
}

// Looks from the object being built outwards and stops at the first Canvas, the object itself
// included. Prefab instances share the same stack, so a Canvas in the scene counts for objects
// inside a prefab. Answers are remembered per object, so many siblings under one root look at that
// root once.
bool Instantiator::under_canvas() {
    for (auto it = building_.rbegin(); it != building_.rend(); ++it) {
        auto& [object, canvas] = *it;
        if (canvas < 0) canvas = object->get_component<host::Canvas>() != nullptr ? 1 : 0;
        if (canvas > 0) return true;
    }
    return false;
}

// Checks the value the component holds after reading, so a default that matches no target is
// reported even when the field is not authored.
void Instantiator::check_target_name(JsonView j, const JsonPath& ptr, const host::TypeInfo& type,
                                     host::Component& c) {
    const std::string& field_name = type.placement.names_build_target;
    if (field_name.empty()) return;
    const host::FieldInfo* field = type.field(field_name);
    if (field == nullptr) return;
    // Relies on the type's declaration: the field named in `names_build_target` must be a
    // `std::string`, as the cast does not check it.
    const std::string& value = *static_cast<const std::string*>(field->address(c));
    const auto& names = context_.target_names;
    if (std::find(names.begin(), names.end(), value) != names.end()) return;
    // A written field is pointed at directly. A default has no place in the file, so the component
    // is named.
    const bool given = j.find("fields").contains(field_name);
    std::string expected = "one of the build's targets (";
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += (i ? ", " : "") + names[i];
    expected += ")";
    const JsonPath fields(ptr, "fields"), given_at(fields, field_name);
    r_.error(given ? given_at : ptr, "expected " + expected + ", found \"" + value + "\"" +
                                         did_you_mean(value, name_views(names)));
}

}  // namespace detail

// Returns true when loading added no errors; warnings alone do not fail it. On false the scene
// keeps the objects that were built.
bool instantiate_scene(const JsonDocument& doc, const std::string& file,
                       const SceneContext& context, host::Scene& scene, Diagnostics& diags,
                       SceneCounts* counts) {
    // `diags` may already hold problems from elsewhere, so success is judged by the difference and
    // only entries from `first` on are folded.
    const std::size_t before = diags.errors();
    const std::size_t first = diags.size();
    detail::Instantiator instantiator(file, context, scene, diags);
    // `record_sites` is a request from the caller and has to be read before `*counts` is
    // overwritten with the results below.
    instantiator.counts.record_sites = counts != nullptr && counts->record_sites;
    instantiator.run(doc.root());
    diags.fold_instance_repeats(first);
    if (counts != nullptr) *counts = instantiator.counts;
    return diags.errors() == before;
}

}  // namespace scenefile
