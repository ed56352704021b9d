/*
 * Checks each placed component against the rules its type declares and reports every broken one as
 * a warning. check_declared_rules makes one short-lived RuleCheck per component, whose run() tests
 * the component's own object first and then the fields in declared order. Field values are read
 * from the live component by address, while the JSON entry serves only to find the most exact
 * pointer for the message. It therefore has to run after fields are filled in and references
 * resolved.
 */
#include "scenefile/declared_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace scenefile::detail {

namespace {

// Type names start with a capital, so only capital vowels count: "Image" gives "an Image",
// "Button" gives "a Button". An empty name gets "a " and is not indexed.
std::string with_article(const std::string& name) {
    const bool vowel = !name.empty() && std::string("AEIOU").find(name[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + name;
}

// One accepted component is enough, wherever it stands in the object's list. What counts as a
// match, such as a derived type, is left to need.accepts.
bool carries(const host::Object& o, const host::ComponentNeed& need) {
    for (std::size_t i = 0; i < o.component_count(); ++i)
        if (need.accepts(o.component(i))) return true;
    return false;
}

// Shared by declares_rules and run(), so both agree on which fields have something to check. A new
// kind of field rule has to be added here as well as in run(), or its fields are skipped.
bool ruled(const host::FieldInfo& field) {
    return field.min_length > 0 || field.positive || field.carrying.type != nullptr;
}

// Holds only references, so the component, the callback, the registry and the diagnostics must
// outlive it. check_declared_rules uses it as a temporary within one statement.
class RuleCheck {
public:
    RuleCheck(const PlacedComponent& p, const PlacedSite& site_of,
              const host::TypeRegistry& registry, Diagnostics& diags)
        : p_(p), site_of_(site_of), registry_(registry), diags_(diags) {}

    void run() {
        for (const host::ComponentNeed& need : p_.type->placement.needs_on_object)
            check_own_object(need);
        for (const host::FieldInfo& field : p_.type->fields) {
            if (!ruled(field)) continue;
            // The address is untyped; each check below casts it according to the field's declared
            // type.
            void* value = field.address(*p_.component);
            if (field.min_length > 0) check_length(field, value);
            if (field.positive) check_positive(field, value);
            if (field.carrying.type != nullptr) check_carried(field, value);
        }
    }

private:
    // The authored value's pointer, or the component's when it is not written
    // (the default applies); `index` names a list entry.
    std::string pointer_of(const host::FieldInfo& field, std::size_t index = kWhole) const {
        // The lookup is chained without a test in between: a missing "fields" ends as a value that
        // is not present, and the component's own pointer is used.
        const JsonView value = p_.json.find("fields").find(field.name);
        const std::string pointer = site_of_(p_).pointer;
        if (!value.present()) return pointer;
        const std::string at = child_pointer(pointer + "/fields", field.name);
        // An entry is named only if the authored list has it. With two authored entries, index 1
        // gives ".../1", while index 2 falls back to the list's pointer.
        if (index == kWhole || !value.is_array() || index >= value.size()) return at;
        return child_pointer(at, index);
    }

    void warn(std::string pointer, std::string message) {
        // The callback supplies file, object and instance chain; the pointer, message and severity
        // are then set here. Severity has to be set because a Diagnostic is an Error by default.
        Diagnostic d = site_of_(p_);
        d.pointer = std::move(pointer);
        d.message = std::move(message);
        d.severity = Severity::Warning;
        diags_.add(std::move(d));
    }

    std::string quoted(const host::FieldInfo& field) const {
        return "\"" + field.name + "\" of " + p_.type->name;
    }

    void check_own_object(const host::ComponentNeed& need) {
        const host::Object& o = p_.component->object();
        if (carries(o, need)) return;
        const std::string wanted = registry_.name_of(*need.type);
        warn(site_of_(p_).pointer, "expected " + with_article(wanted) + " on \"" +
                                       o.path_prefix(Diagnostics::kMaxMessageBytes) + "\" for " +
                                       p_.type->name + ", found none: " + p_.type->name +
                                       " looks it up on its own object, and each use will fail");
    }

    void check_length(const host::FieldInfo& field, void* value) {
        // With min_length 3, a list of 2 warns that entries 0 to 2 are used; lists of 3 or more,
        // and empty ones, pass.
        const std::size_t n = field.type.size(value);
        // An empty list is unset, warned of only where the field is required.
        if (n >= field.min_length || n == 0) return;
        warn(pointer_of(field), "expected at least " + std::to_string(field.min_length) +
                                    " entries in " + quoted(field) + ", found " +
                                    std::to_string(n) + ": " + p_.type->name +
                                    " uses entries 0 to " + std::to_string(field.min_length - 1) +
                                    ", and each use of a missing one will fail");
    }

    void check_positive(const host::FieldInfo& field, void* value) {
        std::string found;
        // Anything that is not a Float is read as a 32-bit integer, so `positive` belongs only on
        // Float and Int fields.
        if (field.type.value.kind == host::FieldKind::Float) {
            const float v = *static_cast<const float*>(value);
            // NaN fails the comparison with 0 and infinity fails isfinite, so both are warned of
            // along with 0 and negative numbers.
            if (v > 0.0f && std::isfinite(v)) return;
            char text[32];
            std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
            found = text;
        } else {
            const std::int32_t v = *static_cast<const std::int32_t*>(value);
            if (v > 0) return;
            found = std::to_string(v);
        }
        warn(pointer_of(field), "expected " + quoted(field) + " to be greater than 0, found " +
                                    found + ": at that value what " + p_.type->name +
                                    " times freezes or ends at once");
    }

    void check_carried(const host::FieldInfo& field, void* value) {
        const std::string wanted = registry_.name_of(*field.carrying.type);
        const auto check_one = [&](const host::ObjectRef& ref, std::size_t index) {
            const host::Object* o = ref.get();
            // An unset reference is no finding here; only an object that exists but lacks the
            // component is.
            if (o == nullptr || carries(*o, field.carrying)) return;
            warn(pointer_of(field, index),
                 "expected " + quoted(field) + " to name an object with " + with_article(wanted) +
                     ", found \"" + o->path_prefix(Diagnostics::kMaxMessageBytes) +
                     "\" without one: " + p_.type->name +
                     " looks it up there, and each use will fail");
        };
        // The value is cast to ObjectRef, alone or per list entry, so a `carrying` rule belongs
        // only on object reference fields.
        if (!field.type.list) {
            check_one(*static_cast<const host::ObjectRef*>(value), kWhole);
            return;
        }
        for (std::size_t i = 0; i < field.type.size(value); ++i)
            check_one(*static_cast<const host::ObjectRef*>(field.type.at(value, i)), i);
    }

    // Stands for "no list entry": the largest size_t, which no real index reaches.
    static constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

    const PlacedComponent& p_;
    const PlacedSite& site_of_;
    const host::TypeRegistry& registry_;
    Diagnostics& diags_;
};

}  // namespace

// True as soon as one need or one ruled field is found, which lets a caller leave out components
// that have nothing to check.
bool declares_rules(const host::TypeInfo& type) {
    return !type.placement.needs_on_object.empty() ||
           std::any_of(type.fields.begin(), type.fields.end(), ruled);
}

void check_declared_rules(const std::vector<PlacedComponent>& placed, const PlacedSite& site_of,
                          const host::TypeRegistry& registry, Diagnostics& diags) {
    for (const PlacedComponent& p : placed)
        RuleCheck(p, site_of, registry, diags).run();
}

}  // namespace scenefile::detail
