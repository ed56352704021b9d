/*
 * Builds a host material from parsed JSON, starting from a default and laying the file's values
 * over it one group at a time. A value that the reader rejects is passed over and the rest still
 * apply, so a non-null result does not mean that no diagnostics were added. Only a root that is
 * not an object gives null.
 */
#include "scenefile/material_file.hpp"
#include "scenefile/assets.hpp"
#include "scenefile/json_reader.hpp"
#include "scenefile/suggest.hpp"

namespace scenefile {

host::MaterialPtr read_material(JsonView j, const std::string& name, const std::string& file,
                                const host::AssetTable& textures,
                                const std::vector<std::string>& texture_names, Diagnostics& diags) {
    const JsonReader r(file, diags);
    if (!r.is_object(j, "", "a material object")) return nullptr;
    r.known_keys(j, "", "a material", {"shader", "renderQueue", "floats", "colors", "textures"});
    // This shader stays when "shader" is left out or is not a string.
    auto m = std::make_shared<host::Material>(name, "unlit/texture");
    if (j.contains("shader")) {
        if (auto s = r.string(j.find("shader"), "/shader")) m->set_shader(*s);
    }
    if (j.contains("renderQueue")) {
        if (auto q = r.int32(j.find("renderQueue"), "/renderQueue")) m->set_render_queue(*q);
    }
    if (j.contains("floats") &&
        r.is_object(j.find("floats"), "/floats", "an object of float properties")) {
        for (const auto& [key, value] : j.find("floats").sorted_members()) {
            if (auto v = r.number(value, child_pointer("/floats", key))) m->set_float(key, *v);
        }
    }
    if (j.contains("colors") &&
        r.is_object(j.find("colors"), "/colors", "an object of colour properties")) {
        for (const auto& [key, value] : j.find("colors").sorted_members()) {
            if (auto c = r.floats<4>(value, child_pointer("/colors", key), "a colour [r,g,b,a]")) {
                m->set_color(key, host::Color{(*c)[0], (*c)[1], (*c)[2], (*c)[3]});
            }
        }
    }
    if (j.contains("textures") &&
        r.is_object(j.find("textures"), "/textures", "an object of texture properties")) {
        for (const auto& [key, value] : j.find("textures").sorted_members()) {
            const std::string p = child_pointer("/textures", key);
            // Null sets the property to no texture. That differs from leaving the key out, where
            // set_texture is not called for it at all.
            if (value.is_null()) {
                m->set_texture(key, nullptr);
                continue;
            }
            auto texture_name = r.string(value, p);
            if (!texture_name) continue;
            // The table decides whether the name exists; `texture_names` serves only the
            // suggestion in the message. An unknown name leaves the property unset, and the loop
            // goes on to the next one.
            if (host::TexturePtr t = textures.texture(*texture_name)) {
                m->set_texture(key, std::move(t));
            } else {
                r.error(p, "expected the name of a texture in the textures folder, found \"" +
                               *texture_name + "\"" +
                               did_you_mean(*texture_name, name_views(texture_names)));
            }
        }
    }
    return m;
}

}  // namespace scenefile
