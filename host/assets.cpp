/*
 * Reads a material's properties by name, giving a default where none is set and never adding an
 * entry.
 */
#include "host/assets.hpp"

namespace host {

float Material::get_float(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

bool Material::has_float(std::string_view property) const {
    return floats_.contains(property);
}

// A missing colour reads as Color{}, so has_color is needed to tell it from a stored one.
Color Material::get_color(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color{} : it->second;
}

bool Material::has_color(std::string_view property) const {
    return colors_.contains(property);
}

TexturePtr Material::get_texture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

}  // namespace host
