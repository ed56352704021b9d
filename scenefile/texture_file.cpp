/*
 * Turns a PNG file into an RGBA8 host texture or a refusal text. The file is read, its header
 * gives the size, the size is held against fixed limits and the remaining budget,
 * png_decoder_refusal screens the bytes, and only then are pixels decoded. Success lowers the
 * budget, so calls given the same one share it. Only one source file of a program may define
 * STB_IMAGE_IMPLEMENTATION, since it emits the decoder's function bodies.
 */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "scenefile/texture_file.hpp"

#include "scenefile/json_text.hpp"
#include "scenefile/png_chunks.hpp"

namespace scenefile {

namespace {

// The decoder's own words ("too large", "bad IHDR len"), never empty.
std::string decoder_reason() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr && *reason != '\0' ? reason : "no reason given";
}

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Why an image of this size is not decoded, or "" when it may be.
std::string size_refusal(int width, int height, std::size_t budget) {
    // Checking the sides first bounds the product below to 8192 * 8192 = 67,108,864. The pixel
    // limit is tighter: 4096x4096 is exactly 16,777,216 and passes, 8192x8192 does not.
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        return "a PNG of " + size_text(width, height) + " (at most " +
               std::to_string(kMaxTextureSide) + " on a side)";
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels > kMaxTexturePixels) {
        return "a PNG of " + size_text(width, height) + " (at most " +
               std::to_string(kMaxTexturePixels) + " pixels)";
    }
    // The budget is what remains, at four bytes per pixel; the message names the overall limit
    // instead.
    if (pixels * 4 > budget) {
        return "a PNG of " + size_text(width, height) +
               " that would take the content's textures past " +
               std::to_string(kMaxTextureBytes / (1024 * 1024)) + " MiB decoded";
    }
    return {};
}

}  // namespace

TextureRead read_png(const std::filesystem::path& path, const std::string& name,
                     LoadBudget& budget) {
    FileText file = read_text_file(path);
    if (!file.text) return {nullptr, file.refusal};
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.text->data());
    const int length = static_cast<int>(file.text->size());
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0)
        return {nullptr, "a file that is not a readable PNG (" + decoder_reason() + ")"};
    if (std::string refusal = size_refusal(width, height, budget.texture_bytes); !refusal.empty())
        return {nullptr, std::move(refusal)};
    if (const std::string refusal = png_decoder_refusal(*file.text); !refusal.empty())
        return {nullptr, "a PNG that cannot be decoded (" + refusal + ")"};
    // The 4 forces RGBA output. channels still receives the file's own count, so the size below
    // must not use it.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (pixels == nullptr)
        return {nullptr, "a PNG that cannot be decoded (" + decoder_reason() + ")"};
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    auto texture = std::make_shared<host::Texture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    texture->rgba.assign(pixels, pixels + size);
    stbi_image_free(pixels);
    // Clamped so that the unsigned budget stops at 0 instead of wrapping.
    budget.texture_bytes -= std::min(size, budget.texture_bytes);
    return {std::move(texture), {}};
}

}  // namespace scenefile
