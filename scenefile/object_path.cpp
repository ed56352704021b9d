#include "scenefile/object_path.hpp"

#include <vector>

#include "scenefile/suggest.hpp"

namespace scenefile {

namespace {

struct Matches {
    host::Object* first = nullptr;
    std::size_t count = 0;
    std::vector<std::string_view> names;  // every candidate, for suggestions
};

template <class Each>
Matches match(std::string_view name, std::size_t n, Each&& at) {
    Matches m;
    for (std::size_t i = 0; i < n; ++i) {
        host::Object& o = at(i);
        if (o.destroyed()) continue;
        m.names.push_back(o.name());
        if (o.name() != name) continue;
        if (m.count++ == 0) m.first = &o;
    }
    return m;
}

std::string quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

ObjectLookup find_object(const host::Scene& scene, std::string_view path) {
    if (path.empty()) return {nullptr, "the path is empty"};
    host::Object* at = nullptr;
    std::string_view rest = path;
    std::size_t consumed = 0;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view head = rest.substr(0, slash);
        if (head.empty()) return {nullptr, "the path " + quote(path) + " has an empty name in it"};
        const Matches m = at == nullptr
                              ? match(head, scene.root_count(),
                                      [&](std::size_t i) -> host::Object& { return scene.root(i); })
                              : match(head, at->child_count(),
                                      [&](std::size_t i) -> host::Object& { return at->child(i); });
        const std::string where =
            at == nullptr ? "at the scene root" : "under " + quote(path.substr(0, consumed - 1));
        if (m.count == 0) {
            return {nullptr,
                    "no object " + quote(head) + " " + where + did_you_mean(head, m.names)};
        }
        if (m.count > 1) {
            return {nullptr, "the path " + quote(path) +
                                 " is ambiguous: " + std::to_string(m.count) +
                                 " objects are named " + quote(head) + " " + where};
        }
        at = m.first;
        if (slash == std::string_view::npos) return {at, {}};
        consumed += slash + 1;
        rest = rest.substr(slash + 1);
    }
}

ComponentLookup find_component(const host::Object& object, std::string_view type_name,
                               const host::TypeRegistry& registry) {
    std::vector<std::string_view> present;
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        host::Component& c = object.component(i);
        if (c.type_name() == type_name) return {&c, {}};
        present.push_back(c.type_name());
    }
    if (registry.find(type_name) == nullptr) {
        std::vector<std::string_view> known;
        for (const auto& t : registry.types())
            known.push_back(t->name);
        return {nullptr, "no component type " + quote(type_name) + did_you_mean(type_name, known)};
    }
    std::string problem = quote(object.path()) + " has no " + std::string(type_name);
    if (present.empty()) {
        problem += " (it has no components)";
    } else {
        problem += " (it has:";
        for (std::string_view p : present)
            problem += " " + std::string(p);
        problem += ")";
    }
    return {nullptr, problem};
}

bool split_component_path(std::string_view text, std::string_view& path, std::string_view& type) {
    const std::size_t hash = text.rfind('#');
    if (hash == std::string_view::npos) return false;
    path = text.substr(0, hash);
    type = text.substr(hash + 1);
    return true;
}

}  // namespace scenefile
