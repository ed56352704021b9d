// Prefab instances: finding and checking the file, the instance chain in
// diagnostics; and what a placed component needs of the content.

#include <algorithm>

#include "scenefile/instantiator.hpp"

namespace scenefile::detail {

// Builds the object an instance stands for. It reads what the instance itself sets, finds the file
// in the library, refuses cycles and too deep nesting, and hands the prefab's root to
// `build_object` at the same parent and depth. `outer` is set when this instance is itself the
// root of another prefab. Each early return leaves no object behind.
void Instantiator::instantiate_prefab(JsonView j, const JsonPath& ptr, host::Object* parent,
                                      int depth, const InstanceOverride* outer) {
    r_.known_keys(j, ptr, "a prefab instance", {"prefab", "name", "active", "transform"});
    const auto authored = r_.string(j.find("prefab"), JsonPath(ptr, "prefab"));
    InstanceOverride own;
    // An empty result was already reported by `read_name`. Leaving `own.name` unset then lets the
    // prefab's root keep the name in its own file.
    if (j.contains("name")) {
        std::string name = read_name(j.find("name"), ptr);
        if (!name.empty()) own.name = std::move(name);
    }
    if (j.contains("active")) own.active = r_.boolean(j.find("active"), JsonPath(ptr, "active"));
    if (j.contains("transform"))
        own.transform = read_transform_values(j.find("transform"), JsonPath(ptr, "transform"));
    // The enclosing instance wins over this one. If the scene names its instance "Left" and that
    // prefab's root is an instance named "Rocket", the object ends up as "Left". `own` carries the
    // merged values on to the root.
    if (outer) merge_over(*outer, own);
    // Left until the other keys are read, so their problems are reported in the same pass.
    if (!authored) return;
    const PrefabLibrary::Found found = context_.prefabs
                                           ? context_.prefabs->find(*authored)
                                           : PrefabLibrary::Found{nullptr, "no such file"};
    if (found.prefab == nullptr) {
        r_.error(JsonPath(ptr, "prefab"),
                 "expected a prefab file inside the content folder, found \"" + *authored +
                     "\": " + found.refusal);
        return;
    }
    const PrefabFile& prefab = *found.prefab;
    // The files from the scene to this prefab: spelt out only when refused.
    bool cycle = r_.file() == prefab.file;
    // Each site holds the file its instance was written in, so the current file and these together
    // are all the files from here up to the scene. `depth_below` counts the new instance as well:
    // 1 for one written in the scene, 2 for one inside that prefab. Files are compared, not
    // authored paths, so another spelling does not hide a cycle.
    std::size_t depth_below = 1;
    for (std::int32_t s = site_; s != kInScene; s = site_at(s).parent, ++depth_below)
        cycle = cycle || site_at(s).instance_file == prefab.file;
    // For a scene using a.json, which uses b.json, which uses a.json again, `files` is a, b, a,
    // scene. Walked backwards it reads scene → a → b → a.
    const auto chain = [&] {
        std::vector<std::string_view> files;  // innermost first
        files.push_back(prefab.file);
        files.push_back(r_.file());
        for (std::int32_t s = site_; s != kInScene; s = site_at(s).parent)
            files.push_back(site_at(s).instance_file);
        std::string out;
        for (auto f = files.rbegin(); f != files.rend(); ++f)
            out += (out.empty() ? "" : " → ") + std::string(*f);
        return out;
    };
    if (cycle) {
        r_.error(JsonPath(ptr, "prefab"),
                 "expected a prefab that does not contain itself, found the cycle " + chain());
        return;
    }
    if (depth_below > kMaxPrefabDepth) {
        r_.error(JsonPath(ptr, "prefab"), "expected prefabs nested at most " +
                                              std::to_string(kMaxPrefabDepth) +
                                              " deep, found deeper: " + chain());
        return;
    }
    // The root object and whether its path finds it are not known yet: `build_object` fills in the
    // first, `resolve` the second. The entry stays after this call returns, because pending
    // references and placed components keep its index.
    sites_.push_back({r_.file(), ptr.str(), prefab.file, nullptr, site_, std::nullopt});
    const std::int32_t outer_site = site_;
    site_ = static_cast<std::int32_t>(sites_.size() - 1);
    // A copy, since the next call changes which file the reader names.
    const std::string outer_file = r_.file();
    // From here problems belong to the prefab's file, so pointers start afresh at "/objects/0".
    // This has to come before `prefab_root`, whose own errors are about that file too.
    r_.set_file(prefab.file);
    // A prefab that could not be parsed was reported when it was read.
    if (const JsonView root = prefab.doc ? prefab_root(prefab.doc->root()) : JsonView();
        root.present())
        build_object(root, "/objects/0", parent, depth, &own);
    // The returns above happen before the file and the site are switched, so this is the one place
    // that must put them back.
    r_.set_file(outer_file);
    site_ = outer_site;
}

// The single root object of a prefab file, after checking the shape.
JsonView Instantiator::prefab_root(JsonView doc) {
    // Each failure here is reported and gives a view that is not present, which tells the caller
    // to build nothing.
    if (!r_.is_object(doc, "", "a prefab {\"objects\": [one object]}")) return {};
    r_.known_keys(doc, "", "a prefab", {"objects"});
    const JsonView objects = doc.find("objects");
    if (!objects.present()) {
        r_.error("", "expected \"objects\" (the prefab's one root object), found none");
        return {};
    }
    if (!r_.is_array(objects, "/objects", "an array of one object")) return {};
    // An instance becomes one object with one set of overrides, so an empty array is refused just
    // like one with two roots.
    if (objects.size() != 1) {
        r_.error("/objects", "expected exactly one root object in a prefab, found " +
                                 std::to_string(objects.size()));
        return {};
    }
    return objects.at(0);
}

// Names the object being read and the prefab instances that led to it.
void Instantiator::annotate(Diagnostic& d) const {
    annotate(d, current_, site_);
}

// Adds one chain entry per prefab instance, innermost first. Object and site are parameters
// because checks made after the walk can no longer use `current_` and `site_`. A site whose root
// object was not created, or not yet, gets an empty object path.
void Instantiator::annotate(Diagnostic& d, const host::Object* object,
                            std::int32_t innermost) const {
    if (object != nullptr) d.object = object->path_prefix(Diagnostics::kMaxMessageBytes);
    for (std::int32_t s = innermost; s != kInScene; s = site_at(s).parent) {
        const Site& site = site_at(s);
        d.chain.push_back({site.instance_file, site.instance_pointer,
                           site.object ? site.object->path_prefix(Diagnostics::kMaxMessageBytes)
                                       : std::string()});
    }
}

// A reference the type always uses, left unset (absent, null or an
// empty list), fails each time it is used: say so before it runs.
void Instantiator::warn_unset_required(JsonView j, const JsonPath& ptr,
                                       const host::TypeInfo& type) {
    const JsonView fields = j.find("fields");
    const JsonPath fields_at(ptr, "fields");
    for (const host::FieldInfo& field : type.fields) {
        if (!field.required) continue;
        const JsonView value = fields.find(field.name);
        // Only null and an empty array count as unset when the field is written. An empty string
        // or a value of the wrong kind passes here.
        if (value.present() && !value.is_null() && !(value.is_array() && value.empty())) continue;
        // A field written as null or [] can be pointed at. An absent one has no place of its own,
        // so the component is named instead.
        r_.warning(value.present() ? JsonPath(fields_at, field.name) : ptr,
                   "expected \"" + field.name + "\" of " + type.name +
                       " to be set, found it unset: " + type.name +
                       " always uses it, and each use will fail");
    }
}

// Looks at the text authored in the file, not at the component's value, so a default from the type
// gives no warning.
void Instantiator::warn_mail_additions(JsonView j, const JsonPath& ptr,
                                       const host::TypeInfo& type) {
    const JsonView fields = j.find("fields");
    if (!fields.is_object()) return;
    for (const host::FieldInfo& field : type.fields) {
        if (!field.mail_address) continue;
        const JsonView value = fields.find(field.name);
        if (!value.is_string()) continue;
        const std::string address(value.string());
        // For "x,y?z" `headers` is 3, the part before it is "x,y" and `recipients` is 1, so both
        // additions are named. Without a '?' the whole text is searched for separators; with one,
        // separators after it are not counted as recipients.
        const std::size_t headers = address.find('?');
        const std::size_t recipients = address.substr(0, headers).find_first_of(",;");
        std::string added;
        if (recipients != std::string::npos)
            added = "recipients after \"" + address.substr(recipients, 1) + "\"";
        if (headers != std::string::npos)
            added += std::string(added.empty() ? "" : " and ") + "headers after \"?\"";
        if (added.empty()) continue;
        const JsonPath fields_at(ptr, "fields");
        r_.warning(JsonPath(fields_at, field.name),
                   "\"" + field.name + "\" of " + type.name + " adds " + added +
                       " to the mail it opens: \"" + address + "\"");
    }
}

// Where the first component that opens store links is, for the build's check.
void Instantiator::note_store_link_opener(const JsonPath& ptr, const host::TypeInfo& type) {
    // The first opener in build order is kept and later ones are ignored.
    if (counts.store_link_opener) return;
    for (const host::OperationInfo& op : type.operations) {
        if (!op.opens_store_link) continue;
        // Serves only as a record of the place and is not added to the reported diagnostics. It is
        // filled now because `annotate` reads the object and site being built.
        Diagnostic d;
        d.file = r_.file();
        d.pointer = ptr.str();
        d.message = type.name + "." + op.name;
        annotate(d);
        counts.store_link_opener = std::move(d);
        return;
    }
}

}  // namespace scenefile::detail
