/*
 * Turns build.json into a BuildSpec and keeps reading after most problems, so that one run reports
 * many of them. read_build first makes sure that the folder and the file can be used, then reads
 * the simple members, hands the nested ones to read_assets, read_targets and read_screens, and
 * takes the scene list last. Paths are checked against the content root but stored as written,
 * relative to it. A refused value leaves its default in place, so only the diagnostics tell
 * whether a returned BuildSpec says what the file says.
 */
#include "scenefile/build_file.hpp"

#include <algorithm>

#include <system_error>
#include <unordered_set>

#include "scenefile/json_reader.hpp"

namespace scenefile {

namespace {

// A relative path that must name an existing file inside the folder.
std::optional<std::string> read_file_path(const ContentRoot& root, const JsonReader& r, JsonView j,
                                          const std::string& pointer) {
    auto rel = r.string(j, pointer);
    if (!rel) return std::nullopt;
    const auto resolved = root.resolve(*rel);
    if (!resolved.path) {
        r.error(pointer, "expected a path inside the content folder, found \"" + *rel +
                             "\": " + resolved.refusal);
        return std::nullopt;
    }
    std::error_code ec;
    // The error_code overload does not throw: a lookup that fails counts as no file, and a folder
    // is refused as well.
    if (!std::filesystem::is_regular_file(*resolved.path, ec)) {
        r.error(pointer, "expected an existing file, found no file at \"" + *rel + "\"");
        return std::nullopt;
    }
    // The text as written goes back, not the resolved path: read_content resolves a scene's path
    // again and uses the same text as the file's name in diagnostics.
    return rel;
}

// Overrides only the folders that "assets" names: {"textures": "img"} changes textures_dir and
// leaves the other three at their defaults. Whether the folder exists is not checked here, because
// load_assets treats a missing folder as an empty one.
void read_assets(const ContentRoot& root, const JsonReader& r, JsonView j, BuildSpec& build) {
    const std::string pointer = "/assets";
    if (!r.is_object(j, pointer, "an object of asset folders")) return;
    r.known_keys(j, pointer, "assets", {"materials", "textures", "meshes", "sounds"});
    const std::pair<const char*, std::string*> folders[] = {{"materials", &build.materials_dir},
                                                            {"textures", &build.textures_dir},
                                                            {"meshes", &build.meshes_dir},
                                                            {"sounds", &build.sounds_dir}};
    for (const auto& [key, out] : folders) {
        if (!j.contains(key)) continue;
        const std::string p = child_pointer(pointer, key);
        auto dir = r.string(j.find(key), p);
        if (!dir) continue;
        // The member is assigned only after resolve accepts the path, so a refused "../img" leaves
        // "textures" in place and load_assets reads that folder instead.
        const auto resolved = root.resolve(*dir);
        if (!resolved.path) {
            r.error(p, "expected a folder inside the content folder, found \"" + *dir +
                           "\": " + resolved.refusal);
            continue;
        }
        *out = *dir;
    }
}

// Appends a TargetSpec for each object that has all three keys, even when a value in it was
// refused; that member then keeps its default, such as a width of 0. Entries of another shape are
// left out, so positions in build.targets can fall behind those in the file.
void read_targets(const ContentRoot& root, const JsonReader& r, JsonView j, BuildSpec& build) {
    if (!r.is_array(j, "/targets", "an array of targets")) return;
    std::unordered_set<std::string> names;
    std::size_t i = 0;
    for (const JsonView t : j.elements()) {
        // The index advances before any check can skip the entry, so pointers keep matching the
        // positions in the file.
        const std::string p = child_pointer("/targets", i++);
        if (!r.is_object(t, p, "a target {\"name\", \"image\", \"width\"}")) continue;
        r.known_keys(t, p, "a target", {"name", "image", "width"});
        TargetSpec spec;
        bool ok = true;
        // Goes through all three keys before giving up: an entry with only a "name" gets two
        // errors, one for "image" and one for "width".
        for (const char* key : {"name", "image", "width"}) {
            if (!t.contains(key)) {
                r.error(p, std::string("expected a target with \"") + key + "\", found none");
                ok = false;
            }
        }
        if (!ok) continue;
        if (auto name = r.string(t.find("name"), p + "/name")) {
            spec.name = *name;
            if (spec.name.empty())
                r.error(p + "/name", "expected a target name, found an empty string");
            // insert reports false in `second` when the name is already in the set. With "a", "b",
            // "a" the error falls on /targets/2/name, and the entry is still appended.
            if (!names.insert(spec.name).second)
                r.error(p + "/name",
                        "expected unique target names, found \"" + spec.name + "\" twice");
        }
        if (auto image = read_file_path(root, r, t.find("image"), p + "/image"))
            spec.image = *image;
        if (auto width = r.number(t.find("width"), p + "/width")) {
            if (*width > 0.0f) {
                spec.width = *width;
            } else {
                r.mismatch(t.find("width"), p + "/width", "a width in metres greater than 0");
            }
        }
        build.targets.push_back(std::move(spec));
    }
}

}  // namespace

std::optional<BuildSpec> read_build(const ContentRoot& root, Diagnostics& diags) {
    std::error_code ec;
    if (root.path().empty()) {
        diags.add(kBuildFile, "", "expected a content folder, found an empty path");
        return std::nullopt;
    }
    if (!std::filesystem::is_directory(root.path(), ec)) {
        diags.add(kBuildFile, "",
                  "expected a content folder, found no folder at " + root.path().string());
        return std::nullopt;
    }
    // Like every file of the content, the build must not lead outside it.
    const ContentRoot::Resolved build_file = root.resolve(kBuildFile);
    if (!build_file.path) {
        diags.add(kBuildFile, "",
                  "expected the build file inside the content folder: " + build_file.refusal);
        return std::nullopt;
    }
    JsonParser parser;
    const auto doc = read_json_file(*build_file.path, kBuildFile, diags, parser);
    if (!doc) return std::nullopt;
    const JsonReader r(kBuildFile, diags);
    const JsonView j = doc->root();
    if (!r.is_object(j, "", "a build object with \"packageId\" and \"scenes\""))
        return std::nullopt;
    r.known_keys(j, "", "the build",
                 {"packageId", "storeBase", "timeScale", "assets", "scenes", "targets", "screens"});

    BuildSpec build;
    if (!j.contains("packageId")) {
        r.error("", "expected a \"packageId\", found none");
    } else if (auto id = r.string(j.find("packageId"), "/packageId")) {
        build.package_id = *id;
    }
    if (j.contains("storeBase")) {
        if (auto base = r.string(j.find("storeBase"), "/storeBase")) build.store_base = *base;
    }
    // Both ends of the range are allowed, so 0 is a valid scale. A value such as 150 is reported
    // and time_scale stays at 1.
    if (j.contains("timeScale")) {
        if (auto scale = r.number(j.find("timeScale"), "/timeScale")) {
            // Beyond 100 a single frame skips minutes of authored time: no
            // content means that, and the clock's precision suffers.
            if (*scale >= 0.0f && *scale <= kMaxBuildTimeScale) {
                build.time_scale = *scale;
            } else {
                // The 100 is written out in this message, so it has to change together with
                // kMaxBuildTimeScale.
                r.mismatch(j.find("timeScale"), "/timeScale", "a time scale from 0 to 100");
            }
        }
    }
    if (j.contains("assets")) read_assets(root, r, j.find("assets"), build);
    if (j.contains("targets")) read_targets(root, r, j.find("targets"), build);
    if (j.contains("screens")) build.screens = read_screens(r, j.find("screens"));

    // Missing scenes end the read, so this comes last: by now the problems in the other members
    // have been reported.
    if (!j.contains("scenes")) {
        r.error("", "expected \"scenes\" (the build's scene files), found none");
        return std::nullopt;
    }
    const JsonView scenes = j.find("scenes");
    if (!r.is_array(scenes, "/scenes", "an array of scene files")) return std::nullopt;
    if (scenes.empty()) {
        r.error("/scenes", "expected at least one scene, found an empty build");
        return std::nullopt;
    }
    std::size_t i = 0;
    for (const JsonView scene : scenes.elements()) {
        // An unusable entry keeps its index, so later scenes keep theirs.
        const std::string ptr = child_pointer("/scenes", i++);
        // An accepted path is never empty, since resolve refuses an empty one. The duplicate
        // search below therefore cannot match the empty strings that stand for unusable entries.
        auto path = read_file_path(root, r, scene, ptr);
        // Each listed scene is read and kept parsed: listing one file many
        // times would multiply its memory without adding a scene.
        if (path &&
            std::find(build.scenes.begin(), build.scenes.end(), *path) != build.scenes.end()) {
            r.mismatch(scene, ptr, "a scene file not listed before in the build");
            path.reset();
        }
        // With "a.json", a missing file and "a.json" again, the list becomes "a.json", "", "":
        // three entries, with the last two reported.
        build.scenes.push_back(path.value_or(std::string{}));
    }
    return build;
}

}  // namespace scenefile
