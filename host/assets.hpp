/*
 * Holds asset data behind shared pointers and finds it by name. A material keeps its float, colour
 * and texture properties in three separate maps, written through one private helper and read by
 * getters that fall back to a default. The asset table files an asset under the name it has when
 * added and hands out further owners of the same object, so a change made through one pointer
 * shows through the others. The maps compare transparently, so looking up a string_view builds no
 * string.
 */
#pragma once
// Materials, textures and meshes. Shared assets live in the runtime's asset
// table for the whole run; a renderer's own material copies live as long as
// something holds them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math.hpp"

namespace host {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // may stay empty headless
};
using TexturePtr = std::shared_ptr<Texture>;

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
};
using MeshPtr = std::shared_ptr<Mesh>;

// A sound clip: 16-bit PCM, interleaved when it has two channels.
struct SoundClip {
    std::string name;
    int sample_rate = 0;
    int channels = 1;
    std::vector<std::int16_t> samples;

    // A frame is one sample per channel: 88200 samples in two channels make 44100 frames. An
    // incomplete last frame is dropped, and a channel count of zero or below gives 0 instead of a
    // division by zero.
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};
using SoundClipPtr = std::shared_ptr<SoundClip>;

class Material {
public:
    Material() = default;
    Material(std::string name, std::string shader)
        : name_(std::move(name)), shader_(std::move(shader)) {}

    const std::string& name() const { return name_; }
    // Renaming does not move the material within an AssetTable, which goes on finding it under the
    // name it was added with.
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& shader() const { return shader_; }
    void set_shader(std::string s) { shader_ = std::move(s); }
    int render_queue() const { return render_queue_; }
    void set_render_queue(int q) { render_queue_ = q; }

    void set_float(std::string_view property, float v) { put(floats_, property, v); }
    float get_float(std::string_view property) const;
    bool has_float(std::string_view property) const;
    void set_color(std::string_view property, const Color& c) { put(colors_, property, c); }
    Color get_color(std::string_view property) const;
    bool has_color(std::string_view property) const;
    // A null texture is stored like any other, so the property then appears in textures() although
    // get_texture returns null, as it does for a missing one.
    void set_texture(std::string_view property, TexturePtr t) {
        put(textures_, property, std::move(t));
    }
    TexturePtr get_texture(std::string_view property) const;

    // The main colour ("_Color") and main texture ("_MainTex").
    Color color() const { return get_color("_Color"); }
    void set_color(const Color& c) { set_color("_Color", c); }
    TexturePtr main_texture() const { return get_texture("_MainTex"); }
    void set_main_texture(TexturePtr t) { set_texture("_MainTex", std::move(t)); }

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, TexturePtr, std::less<>>& textures() const { return textures_; }

private:
    // Looks up before inserting, so writing an existing property never allocates.
    template <class Map, class V>
    static void put(Map& m, std::string_view property, V&& v) {
        auto it = m.find(property);
        if (it != m.end()) {
            it->second = std::forward<V>(v);
        } else {
            m.emplace(std::string(property), std::forward<V>(v));
        }
    }

    std::string name_;
    std::string shader_ = "unlit/texture";
    int render_queue_ = 2000;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
};
using MaterialPtr = std::shared_ptr<Material>;

class AssetTable {
public:
    // The name is read through the pointer, so it must not be null; std::move is only a cast, and
    // the pointer is emptied after the key is found. A second asset with the same name replaces
    // the first here, while existing holders keep the old one.
    void add(MaterialPtr m) { materials_[m->name()] = std::move(m); }
    void add(TexturePtr t) { textures_[t->name] = std::move(t); }
    void add(MeshPtr m) { meshes_[m->name] = std::move(m); }
    void add(SoundClipPtr s) { sounds_[s->name] = std::move(s); }
    MaterialPtr material(std::string_view name) const { return lookup(materials_, name); }
    TexturePtr texture(std::string_view name) const { return lookup(textures_, name); }
    MeshPtr mesh(std::string_view name) const { return lookup(meshes_, name); }
    SoundClipPtr sound(std::string_view name) const { return lookup(sounds_, name); }

private:
    template <class Map>
    static typename Map::mapped_type lookup(const Map& m, std::string_view name) {
        // find, unlike operator[], leaves the table unchanged when the name is unknown.
        auto it = m.find(name);
        return it == m.end() ? nullptr : it->second;
    }
    std::map<std::string, MaterialPtr, std::less<>> materials_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
    std::map<std::string, MeshPtr, std::less<>> meshes_;
    std::map<std::string, SoundClipPtr, std::less<>> sounds_;
};

}  // namespace host
