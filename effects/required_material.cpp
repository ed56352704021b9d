/*
 * Turns a possibly unset material into a reference, throwing with the caller's label when empty.
 */
#include "effects/required_material.hpp"

#include <string>

namespace effects {

host::Material& required_material(const host::MaterialPtr& material, std::string_view what) {
    if (!material) throw host::MissingReference(std::string(what) + " is unset");
    return *material;
}

}  // namespace effects
