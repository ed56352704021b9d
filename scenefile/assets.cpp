#include "scenefile/assets.hpp"

#include <algorithm>
#include <system_error>

#include "scenefile/asset_files.hpp"

namespace scenefile {

namespace fs = std::filesystem;

namespace {

struct AssetFile {
    std::string name;  // file stem
    fs::path path;
    std::string file;  // relative, for messages
};

// The files of one asset folder with one of `extensions`, sorted by name.
// A folder that does not exist is empty; one that leads out is reported
// (an explicit folder already was, with build.json; a default one is named
// by itself).
std::vector<AssetFile> list_folder(const ContentRoot& root, const std::string& folder,
                                   const std::vector<std::string>& extensions, Diagnostics& diags) {
    std::vector<AssetFile> out;
    const auto resolved = root.resolve(folder);
    if (!resolved.path) {
        diags.add(folder, "",
                  "expected a folder inside the content folder, found \"" + folder +
                      "\": " + resolved.refusal);
        return out;
    }
    std::error_code ec;
    if (!fs::is_directory(*resolved.path, ec)) return out;
    for (fs::directory_iterator it(*resolved.path, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (std::find(extensions.begin(), extensions.end(), p.extension().string()) ==
            extensions.end())
            continue;
        const std::string file = root.relative_name(p);
        if (!root.contains(p)) {
            diags.add(file, "",
                      "expected a file inside the content folder, found a link that leads outside");
            continue;
        }
        out.push_back({p.stem().string(), p, file});
    }
    std::sort(out.begin(), out.end(),
              [](const AssetFile& a, const AssetFile& b) { return a.file < b.file; });
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i].name == out[i - 1].name) {
            diags.add(out[i].file, "",
                      "expected one file per asset name, found \"" + out[i].name + "\" also in " +
                          out[i - 1].file);
        }
    }
    return out;
}

// Adds what `read` makes of each file ({asset, refusal}: a reader's result)
// to the table and its name to `names`; a refusal is reported as not `expected`.
template <class Read>
void read_files(const std::vector<AssetFile>& files, const char* expected, Read read,
                Assets& assets, std::vector<std::string>& names, Diagnostics& diags) {
    for (const AssetFile& f : files) {
        auto [asset, refusal] = read(f);
        if (!asset) {
            diags.add(f.file, "", std::string("expected ") + expected + ", found " + refusal);
            continue;
        }
        assets.table.add(std::move(asset));
        names.push_back(f.name);
    }
}

}  // namespace

std::vector<std::string_view> name_views(const std::vector<std::string>& names) {
    return {names.begin(), names.end()};
}

Assets load_assets(const ContentRoot& root, const BuildSpec& build, Diagnostics& diags) {
    Assets assets;
    LoadBudget budget;
    read_files(
        list_folder(root, build.textures_dir, {".png"}, diags), "a PNG image",
        [&](const AssetFile& f) { return read_png(f.path, f.name, budget); }, assets,
        assets.textures, diags);
    read_files(
        list_folder(root, build.sounds_dir, {".wav"}, diags), "a WAV sound",
        [&](const AssetFile& f) { return read_wav(f.path, f.name, budget); }, assets, assets.sounds,
        diags);
    for (host::MeshPtr m : builtin_meshes()) {
        assets.meshes.push_back(m->name);
        assets.table.add(std::move(m));
    }
    for (const AssetFile& f : list_folder(root, build.meshes_dir, {".gltf", ".glb"}, diags)) {
        // A file must not stand in for a built-in mesh.
        if (f.name.starts_with(kBuiltinPrefix)) {
            diags.add(f.file, "",
                      "expected a mesh name not starting with \"" + std::string(kBuiltinPrefix) +
                          "\" (reserved for built-in meshes), found \"" + f.name + "\"");
            continue;
        }
        host::MeshPtr m = read_gltf(f.path, f.name, f.file, root, budget, diags);
        if (!m) continue;
        assets.table.add(std::move(m));
        assets.meshes.push_back(f.name);
    }
    JsonParser parser;
    for (const AssetFile& f : list_folder(root, build.materials_dir, {".json"}, diags)) {
        const auto doc = read_json_file(f.path, f.file, diags, parser);
        if (!doc) continue;
        if (host::MaterialPtr m =
                read_material(doc->root(), f.name, f.file, assets.table, assets.textures, diags)) {
            assets.table.add(std::move(m));
            assets.materials.push_back(f.name);
        }
    }
    std::sort(assets.meshes.begin(), assets.meshes.end());
    return assets;
}

}  // namespace scenefile
