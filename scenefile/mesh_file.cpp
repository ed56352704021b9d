#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cstring>
#include <system_error>

#include "scenefile/asset_files.hpp"

namespace scenefile {

namespace {

// Images inside a glTF are not used: accept them without decoding.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                const unsigned char*, int, void*) {
    return true;
}

// File access for buffers a .gltf names: reading stops at the content
// folder's edge (existence is answered plainly, so the refusal says why).
bool file_exists(const std::string& path, void*) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
std::string expand_path(const std::string& path, void*) {
    return path;
}
bool read_whole_file(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                     void* user) {
    const auto* root = static_cast<const ContentRoot*>(user);
    if (!root->contains(path)) {
        if (err) *err += "a buffer outside the content folder: " + root->relative_name(path) + "\n";
        return false;
    }
    FileText f = read_text_file(path);
    if (!f.text) {
        if (err) *err += "buffer file " + path + ": " + f.refusal + "\n";
        return false;
    }
    out->assign(f.text->begin(), f.text->end());
    return true;
}
bool refuse_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported\n";
    return false;
}

// A view of one accessor's elements, bounds-checked against its buffer.
struct ElementSpan {
    const unsigned char* first = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;
};

std::optional<ElementSpan> span_of(const tinygltf::Model& m, int index, std::size_t element_size,
                                   std::string& why) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
        why = "an accessor index out of range";
        return std::nullopt;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.sparse.isSparse) {
        why = "a sparse accessor (not supported)";
        return std::nullopt;
    }
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size()) {
        why = "an accessor without a valid buffer view";
        return std::nullopt;
    }
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size()) {
        why = "a buffer view without a valid buffer";
        return std::nullopt;
    }
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::size_t stride = v.byteStride != 0 ? v.byteStride : element_size;
    ElementSpan s{nullptr, a.count, stride};
    // Every size here is bounded by the buffer, so the products cannot overflow.
    const bool fits =
        stride >= element_size && v.byteOffset <= data.size() &&
        v.byteLength <= data.size() - v.byteOffset && a.byteOffset <= v.byteLength &&
        (a.count == 0 || (a.count - 1 <= (v.byteLength - a.byteOffset) / stride &&
                          (a.count - 1) * stride + element_size <= v.byteLength - a.byteOffset));
    if (!fits) {
        why = "an accessor that reaches past its buffer";
        return std::nullopt;
    }
    s.first = data.data() + v.byteOffset + a.byteOffset;
    return s;
}

template <int N>
bool read_floats(const tinygltf::Model& m, int index, std::vector<glm::vec<N, float>>& out,
                 std::string& why) {
    const tinygltf::Accessor& a = m.accessors.at(static_cast<std::size_t>(index));
    const int wanted = N == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.type != wanted) {
        why = "a vertex attribute that is not float VEC" + std::to_string(N);
        return false;
    }
    auto span = span_of(m, index, sizeof(float) * N, why);
    if (!span) return false;
    out.resize(span->count);
    for (std::size_t i = 0; i < span->count; ++i)
        std::memcpy(&out[i], span->first + i * span->stride, sizeof(float) * N);
    return true;
}

bool read_indices(const tinygltf::Model& m, int index, std::size_t vertex_count,
                  std::vector<std::uint32_t>& out, std::string& why) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
        why = "an index accessor out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    std::size_t size = 0;
    switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            size = 1;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            size = 2;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            size = 4;
            break;
        default:
            why = "indices that are not unsigned integers";
            return false;
    }
    if (a.type != TINYGLTF_TYPE_SCALAR) {
        why = "indices that are not scalars";
        return false;
    }
    auto span = span_of(m, index, size, why);
    if (!span) return false;
    out.resize(span->count);
    for (std::size_t i = 0; i < span->count; ++i) {
        const unsigned char* p = span->first + i * span->stride;
        std::uint32_t v = 0;
        if (size == 1) {
            v = *p;
        } else if (size == 2) {
            std::uint16_t s = 0;
            std::memcpy(&s, p, 2);
            v = s;
        } else {
            std::memcpy(&v, p, 4);
        }
        if (v >= vertex_count) {
            why = "an index past the last vertex";
            return false;
        }
        out[i] = v;
    }
    return true;
}

bool extract(const tinygltf::Model& model, host::Mesh& mesh, std::string& why) {
    if (model.meshes.empty() || model.meshes.front().primitives.empty()) {
        why = "a glTF without a mesh primitive";
        return false;
    }
    const tinygltf::Primitive& prim = model.meshes.front().primitives.front();
    const auto attribute = [&prim](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    const int position = attribute("POSITION");
    if (position < 0) {
        why = "a primitive without POSITION";
        return false;
    }
    if (!read_floats<3>(model, position, mesh.positions, why)) return false;
    if (const int normal = attribute("NORMAL");
        normal >= 0 && !read_floats<3>(model, normal, mesh.normals, why)) {
        return false;
    }
    if (const int uv = attribute("TEXCOORD_0");
        uv >= 0 && !read_floats<2>(model, uv, mesh.uvs, why))
        return false;
    if ((!mesh.normals.empty() && mesh.normals.size() != mesh.positions.size()) ||
        (!mesh.uvs.empty() && mesh.uvs.size() != mesh.positions.size())) {
        why = "vertex attributes of different lengths";
        return false;
    }
    if (prim.indices >= 0)
        return read_indices(model, prim.indices, mesh.positions.size(), mesh.indices, why);
    mesh.indices.resize(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.indices.size(); ++i)
        mesh.indices[i] = static_cast<std::uint32_t>(i);
    return true;
}

}  // namespace

MeshRead read_gltf(const std::filesystem::path& path, const std::string& name,
                   const ContentRoot& root) {
    FileText file = read_text_file(path);
    if (!file.text) return {nullptr, file.refusal};
    const std::string& bytes = *file.text;

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skip_image, nullptr);
    loader.SetFsCallbacks(tinygltf::FsCallbacks{file_exists, expand_path, read_whole_file,
                                                refuse_write, const_cast<ContentRoot*>(&root)});
    tinygltf::Model model;
    std::string err, warn;
    const std::string base = path.parent_path().string();
    bool ok = false;
    if (path.extension() == ".glb") {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn,
                                         reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned int>(bytes.size()), base);
    } else {
        if (const std::size_t bad = find_invalid_utf8(bytes); bad != std::string::npos) {
            return {nullptr,
                    "a glTF that is not valid UTF-8 (at " + line_and_column(bytes, bad) + ")"};
        }
        ok = loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                        static_cast<unsigned int>(bytes.size()), base);
    }
    if (!ok) {
        while (!err.empty() && err.back() == '\n')
            err.pop_back();
        for (char& c : err) {
            if (c == '\n') c = ';';
        }
        return {nullptr, "a glTF that cannot be read (" +
                             (err.empty() ? std::string("unknown error") : err) + ")"};
    }
    auto mesh = std::make_shared<host::Mesh>();
    mesh->name = name;
    std::string why;
    if (!extract(model, *mesh, why)) return {nullptr, why};
    return {std::move(mesh), {}};
}

}  // namespace scenefile
