/*
 * Finds objects by slash-separated paths of names, and components by type name. One walk splits
 * the path and words the failures, while the child lookup is passed in: a plain scan for a single
 * search, or an index for repeated ones. At each step exactly one live child must bear the name;
 * none or several is a failure. The index builds a sorted list of a parent's children when first
 * needed and does not refresh it, so objects must not be added, renamed or destroyed while it is
 * in use.
 */
#include "scenefile/object_path.hpp"

#include <algorithm>
#include <vector>

#include "scenefile/diagnostics.hpp"
#include "scenefile/suggest.hpp"

namespace scenefile {

namespace {

using Named = ObjectIndex::Named;

// A null parent stands for the scene's top level, here and in the other helpers. Destroyed objects
// are still counted.
std::size_t sibling_count(const host::Scene& scene, const host::Object* parent) {
    return parent == nullptr ? scene.root_count() : parent->child_count();
}

host::Object& sibling(const host::Scene& scene, const host::Object* parent, std::size_t i) {
    return parent == nullptr ? scene.root(i) : parent->child(i);
}

// The live children of `parent` named `name`.
Named scan(const host::Scene& scene, const host::Object* parent, std::string_view name) {
    Named m;
    for (std::size_t i = 0, n = sibling_count(scene, parent); i < n; ++i) {
        host::Object& o = sibling(scene, parent, i);
        if (o.destroyed() || o.name() != name) continue;
        // Counting goes on after the first match, so that an ambiguous path can say how many
        // objects share the name.
        if (m.count++ == 0) m.first = &o;
    }
    return m;
}

// A "did you mean" among the siblings, only for failures and only among a
// few: among thousands, it would cost more than the whole load.
std::string suggestion(const host::Scene& scene, const host::Object* parent,
                       std::string_view name) {
    constexpr std::size_t kMaxSuggested = 1000;
    const std::size_t n = sibling_count(scene, parent);
    if (n > kMaxSuggested) return {};
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < n; ++i) {
        const host::Object& o = sibling(scene, parent, i);
        if (!o.destroyed()) names.push_back(o.name());
    }
    return did_you_mean(name, names);
}

std::string quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Follows `path` one name at a time; `lookup(parent, name)` gives the
// children of that name.
template <class Lookup>
ObjectLookup walk(const host::Scene& scene, std::string_view path, Lookup&& lookup) {
    if (path.empty()) return {nullptr, "the path is empty"};
    host::Object* at = nullptr;
    std::string_view rest = path;
    std::size_t consumed = 0;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view head = rest.substr(0, slash);
        // Catches a slash at the start or end and a doubled one: "/a", "a/" and "a//b".
        if (head.empty()) return {nullptr, "the path " + quote(path) + " has an empty name in it"};
        const Named m = lookup(at, head);
        // `consumed` is the length of the part already found, with its last slash, which the - 1
        // drops. For "a/b/c" failing at "c" it is 4, and the message says under "a/b".
        const auto where = [&] {
            return at == nullptr ? std::string("at the scene root")
                                 : "under " + quote(path.substr(0, consumed - 1));
        };
        if (m.count == 0) {
            return {nullptr,
                    "no object " + quote(head) + " " + where() + suggestion(scene, at, head)};
        }
        if (m.count > 1) {
            return {nullptr, "the path " + quote(path) +
                                 " is ambiguous: " + std::to_string(m.count) +
                                 " objects are named " + quote(head) + " " + where()};
        }
        at = m.first;
        // Without a further slash this was the last name, so the object just found is the answer.
        if (slash == std::string_view::npos) return {at, {}};
        consumed += slash + 1;
        rest = rest.substr(slash + 1);
    }
}

}  // namespace

ObjectLookup find_object(const host::Scene& scene, std::string_view path) {
    return walk(scene, path, [&scene](const host::Object* parent, std::string_view name) {
        return scan(scene, parent, name);
    });
}

// May build child lists on the way, which is why it is not const like a plain search.
ObjectLookup ObjectIndex::find(std::string_view path) {
    return walk(scene_, path, [this](const host::Object* parent, std::string_view name) {
        return named(parent, name);
    });
}

// `below` is empty, which gives `start` itself, or begins with a slash. For "/arm/hand" the first
// round finds "arm" and leaves "/hand" for the next. Any failure, an ambiguous name included,
// gives null without a reason.
host::Object* ObjectIndex::find_below(host::Object& start, std::string_view below) {
    host::Object* at = &start;
    while (!below.empty()) {
        if (below[0] != '/') return nullptr;
        below.remove_prefix(1);
        const std::string_view head = below.substr(0, below.find('/'));
        if (head.empty()) return nullptr;
        const Named m = named(at, head);
        if (m.count != 1) return nullptr;
        at = m.first;
        below.remove_prefix(head.size());
    }
    return at;
}

ObjectIndex::Named ObjectIndex::named(const host::Object* parent, std::string_view name) {
    // A few siblings are scanned: quicker than indexing them.
    constexpr std::size_t kScanned = 8;
    // With 8 siblings or fewer the scene is read afresh on each call; from 9 on the answer comes
    // from the stored list.
    if (sibling_count(scene_, parent) <= kScanned) return scan(scene_, parent, name);
    const Children& children = children_of(parent);
    const auto it =
        std::lower_bound(children.begin(), children.end(), name,
                         [](const auto& entry, std::string_view n) { return entry.first < n; });
    // lower_bound gives the first entry not before `name`, which may be a different name or the
    // end, so a match must still be confirmed.
    return it == children.end() || it->first != name ? Named{} : it->second;
}

const ObjectIndex::Children& ObjectIndex::children_of(const host::Object* parent) {
    // Finds or creates the entry in one step. An entry that was already there is returned as
    // built, even if it is empty.
    const auto [it, inserted] = children_.try_emplace(parent);
    if (!inserted) return it->second;
    Children& children = it->second;
    const std::size_t n = sibling_count(scene_, parent);
    children.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        host::Object& o = sibling(scene_, parent, i);
        if (!o.destroyed()) children.push_back({o.name(), {&o, 1}});
    }
    // Which of several of one name comes first does not matter: they are
    // ambiguous, and never found.
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Merges equal names, which sorting has put side by side, into one entry with their number: a,
    // a, b becomes a with 2 and b with 1. `kept` never passes i, so no entry is overwritten before
    // it is read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (kept > 0 && children[kept - 1].first == children[i].first) {
            ++children[kept - 1].second.count;
        } else {
            children[kept++] = children[i];
        }
    }
    children.resize(kept);
    return children;
}

// The first component whose type name matches exactly wins, even if there are more. Otherwise the
// problem text separates a type that the registry does not know from a known one that this object
// lacks.
ComponentLookup find_component(const host::Object& object, std::string_view type_name,
                               const host::TypeRegistry& registry) {
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        host::Component& c = object.component(i);
        if (c.type_name() == type_name) return {&c, {}};
    }
    if (registry.find(type_name) == nullptr) {
        std::vector<std::string_view> known;
        for (const auto& t : registry.types())
            known.push_back(t->name);
        return {nullptr, "no component type " + quote(type_name) + did_you_mean(type_name, known)};
    }
    std::string problem = quote(object.path_prefix(Diagnostics::kMaxMessageBytes)) + " has no " +
                          std::string(type_name);
    if (object.component_count() == 0) {
        problem += " (it has no components)";
    } else {
        problem += " (it has:";
        for (std::size_t i = 0; i < object.component_count(); ++i)
            problem += " " + std::string(object.component(i).type_name());
        problem += ")";
    }
    return {nullptr, problem};
}

// Splits at the last #, so object names may contain one: "a#b#Light" gives "a#b" and "Light".
// Either part may come out empty. Without a # both outputs are left untouched.
bool split_component_path(std::string_view text, std::string_view& path, std::string_view& type) {
    const std::size_t hash = text.rfind('#');
    if (hash == std::string_view::npos) return false;
    path = text.substr(0, hash);
    type = text.substr(hash + 1);
    return true;
}

}  // namespace scenefile
