#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "scenefile/asset_files.hpp"

namespace scenefile {

TextureRead read_png(const std::filesystem::path& path, const std::string& name) {
    FileText file = read_text_file(path);
    if (!file.text) return {nullptr, file.refusal};
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.text->data());
    const int length = static_cast<int>(file.text->size());
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0) {
        return {nullptr,
                std::string("a file that is not a readable PNG (") + stbi_failure_reason() + ")"};
    }
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        return {nullptr, "a PNG of " + std::to_string(width) + "x" + std::to_string(height) +
                             " (at most " + std::to_string(kMaxTextureSide) + " on a side)"};
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return {nullptr,
                std::string("a PNG that cannot be decoded (") + stbi_failure_reason() + ")"};
    }
    auto texture = std::make_shared<host::Texture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    texture->rgba.assign(
        pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return {std::move(texture), {}};
}

}  // namespace scenefile
