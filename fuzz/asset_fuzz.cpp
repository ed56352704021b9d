// Asset files as the content loader reads them: the first byte picks the
// kind (glTF text, GLB, PNG, material JSON), the rest is the file. Every
// input must load or be refused with diagnostics, never crash, hang or leak.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "scenefile/asset_files.hpp"
#include "scenefile/json_text.hpp"

namespace {

// One content folder for the whole run, per process.
const std::filesystem::path& content_folder() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("arprint-asset-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p / "meshes");
        return p;
    }();
    return folder;
}

std::filesystem::path write_file(const std::string& name, std::string_view bytes) {
    const auto path = content_folder() / "meshes" / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const scenefile::ContentRoot root(content_folder());
    scenefile::LoadBudget budget;
    scenefile::Diagnostics diags;
    switch (data[0] % 4) {
        case 0:
            (void)scenefile::read_gltf(write_file("m.gltf", bytes), "m", "meshes/m.gltf", root,
                                       budget, diags);
            break;
        case 1:
            (void)scenefile::read_gltf(write_file("m.glb", bytes), "m", "meshes/m.glb", root,
                                       budget, diags);
            break;
        case 2:
            (void)scenefile::read_png(write_file("t.png", bytes), "t", budget);
            break;
        default: {
            const auto doc = scenefile::parse_json_document(bytes, "materials/M.json", diags);
            if (!doc) break;
            const host::AssetTable textures;
            const std::vector<std::string> names;
            (void)scenefile::read_material(doc->root(), "M", "materials/M.json", textures, names,
                                           diags);
            break;
        }
    }
    return 0;
}
