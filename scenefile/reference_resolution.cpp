// References: read as paths, resolved once every object exists, with what a
// failure caused folded into its first diagnostic.

#include "scenefile/field_json.hpp"
#include "scenefile/instantiator.hpp"
#include "scenefile/suggest.hpp"

namespace scenefile::detail {

AssetNames Instantiator::asset_names() const {
    const Assets& a = context_.assets;
    return {a.materials, a.textures, a.meshes, a.sounds};
}

std::string Instantiator::object(const ReferenceText& ref, const host::ValueType& type,
                                 void* slot) {
    return defer(ref, FieldKind::Object, type, slot);
}

std::string Instantiator::component(const ReferenceText& ref, const host::ValueType& type,
                                    void* slot) {
    return defer(ref, FieldKind::Component, type, slot);
}

std::string Instantiator::binding(const ReferenceText& ref, const host::ValueType& type,
                                  void* slot) {
    return defer(ref, FieldKind::Binding, type, slot);
}

std::string Instantiator::defer(const ReferenceText& ref, FieldKind kind,
                                const host::ValueType& type, void* slot) {
    PendingReference p{kept_.keep(ref.pointer), kind,     &type, slot, {},
                       ref.qualifier,           current_, site_};
    if (std::string problem = set_path(p, ref.name); !problem.empty()) return problem;
    pending_.push_back(std::move(p));
    return "";
}

std::string Instantiator::set_path(PendingReference& p, std::string_view path) {
    if (!is_prefab_relative(path)) {
        p.path = path;
        return "";
    }
    if (site_ == kInScene) {
        return "expected an object path from the scene root, found \"" + std::string(path) +
               "\" (a path starting with ./ is relative to a prefab's root, "
               "and only inside a prefab)";
    }
    p.path = path.substr(1);  // "" or "/rest"
    p.relative = true;
    return "";
}

// Diagnostics of a reference name where it was read.
void Instantiator::enter(const PendingReference& p) {
    current_ = p.owner;
    site_ = p.site;
    r_.set_file(p.site == kInScene ? scene_file_ : site_at(p.site).prefab_file);
}

void Instantiator::resolve(const PendingReference& p, ObjectIndex& index) {
    std::string full;
    ObjectLookup target;
    if (p.relative) {
        Site& site = site_at(p.site);
        if (site.object == nullptr) return;  // the root itself failed, and said so
        // Below a root its own path finds, the rest is looked up from there;
        // otherwise the whole path, which says why it fails.
        if (!site.root_found)
            site.root_found = index.find(site.object->path()).object == site.object;
        if (*site.root_found) target.object = index.find_below(*site.object, p.path);
        if (target.object == nullptr) {
            full = site.object->path();
            full += p.path;
        }
    }
    const std::string_view path = p.relative ? std::string_view(full) : p.path;
    if (target.object == nullptr) target = index.find(path);
    if (target.object == nullptr) {
        if (const auto it = missing_.find(std::string(path)); it != missing_.end()) {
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
            at, "expected an object at \"" + std::string(path) + "\", found " + problem + hint, {}};
        r_.error(kept_.str(p.pointer), first.message);
        if (r_.diagnostics().size() > at) missing_.emplace(std::string(path), std::move(first));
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

void Instantiator::resolve_component(const PendingReference& p, host::Object& o,
                                     std::string_view path) {
    const ComponentLookup found = find_component(o, p.qualifier, context_.registry);
    if (found.component == nullptr) {
        if (fold_into_refused(o, p.qualifier, false)) return;
        enter(p);
        r_.error(kept_.str(p.pointer), "expected a " + std::string(p.qualifier) + " on \"" +
                                           std::string(path) + "\", found " + found.problem);
        return;
    }
    if (!p.type->accepts(*found.component)) {
        enter(p);
        r_.error(kept_.str(p.pointer),
                 "expected a component of type " + value_type_name(*p.type, context_.registry) +
                     ", found " + std::string(p.qualifier) + " on \"" + std::string(path) + "\"");
        return;
    }
    p.type->set_component(p.slot, found.component);
}

void Instantiator::resolve_binding(const PendingReference& p, host::Object& o,
                                   std::string_view path) {
    const std::size_t dot = p.qualifier.find('.');
    const std::string_view type_name = p.qualifier.substr(0, dot);
    const std::string_view operation = p.qualifier.substr(dot + 1);
    const auto call_pointer = [&] { return kept_.str(p.pointer) + "/call"; };
    const ComponentLookup found = find_component(o, type_name, context_.registry);
    if (found.component == nullptr) {
        if (fold_into_refused(o, type_name, true)) return;
        enter(p);
        r_.error(call_pointer(), "expected a " + std::string(type_name) + " on \"" +
                                     std::string(path) + "\", found " + found.problem);
        return;
    }
    const host::TypeInfo* info = context_.registry.find(type_name);
    if (info->operation(operation) == nullptr) {
        std::vector<std::string_view> names;
        for (const auto& op : info->operations)
            names.push_back(op.name);
        std::string message = "expected a public operation of " + std::string(type_name) +
                              ", found \"" + std::string(operation) + "\"";
        std::string hint = did_you_mean(operation, names);
        if (hint.empty()) {
            hint = names.empty() ? " (" + std::string(type_name) + " has no operations)"
                                 : " (operations:";
            for (std::string_view n : names)
                hint += " " + std::string(n);
            if (!names.empty()) hint += ")";
        }
        enter(p);
        r_.error(call_pointer(), message + hint);
        return;
    }
    auto& binding = *static_cast<host::OperationBinding*>(p.slot);
    binding.target.reset(found.component);
    binding.operation = std::string(operation);
}

// For a path that does not start with a root's name: paths start at the
// scene root, with the full path when the author seems to have meant one
// relative to the referring object, one of its ancestors, or the prefab
// root; without such a path, only for a path of several names.
std::string Instantiator::root_hint(const PendingReference& p, std::string_view path,
                                    ObjectIndex& index) {
    const std::string_view first = path.substr(0, path.find('/'));
    if (index.find(first).object != nullptr) return {};
    const host::Object* prefab_root = p.site == kInScene ? nullptr : site_at(p.site).object;
    const std::string inside =
        prefab_root ? "; inside a prefab, \"./\" starts at the prefab's root" : "";
    if (prefab_root && index.find(prefab_root->path() + "/" + std::string(path)).object)
        return " (object paths start at the scene root" + inside + ": did you mean \"./" +
               std::string(path) + "\"?)";
    for (const host::Object* a = p.owner; a != nullptr; a = a->parent()) {
        const std::string candidate = a->path() + "/" + std::string(path);
        if (index.find(candidate).object)
            return " (object paths start at the scene root" + inside + ": did you mean \"" +
                   candidate + "\"?)";
    }
    // A single name is more likely a misspelt root, which the lookup's
    // own suggestion covers.
    if (path.find('/') == std::string_view::npos) return {};
    return " (object paths start at the scene root" + inside + ")";
}

// A reference to `type` on `o` fails because that component was refused
// as an unknown type (written the same, or meant to be `type`).
bool Instantiator::fold_into_refused(const host::Object& o, std::string_view type, bool binding) {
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
void Instantiator::fold_consequences() {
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

}  // namespace scenefile::detail
