/*
 * Loads a glTF file into a host mesh in stages: the file's bytes are charged to the mesh budget,
 * its JSON is bounded, parsed and checked by itself, and then tinygltf loads the document and its
 * buffers, from which one primitive is copied out. The checks must come first, because tinygltf
 * trusts the indices it is given. Buffer files are read through callbacks that keep to the content
 * folder and draw on the same budget. What a file has taken from the budget stays taken, even when
 * a later stage refuses it. The implementation macro makes the include below define tinygltf's
 * functions, so no other source file of the program may define it too.
 */
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "scenefile/json_reader.hpp"
#include "scenefile/mesh_file.hpp"

namespace scenefile {

namespace {

// Images inside a glTF are not used: accept them without decoding.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                const unsigned char*, int, void*) {
    // A false here would fail the whole load, although the mesh needs no pixels.
    return true;
}

// File access for buffers a .gltf names: reading stops at the content
// folder's edge (existence is answered plainly, so the refusal says why).
bool file_exists(const std::string& path, void*) {
    // With an error_code, a lookup that fails gives false instead of throwing through tinygltf.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
// Paths stay as written, with no expansion of ~ or variables, so read_whole_file checks the same
// path that it opens.
std::string expand_path(const std::string& path, void*) {
    return path;
}
// What the buffer reader needs: where reading stops, and how much is left.
struct BufferAccess {
    // Both pointers are borrowed from read_gltf's arguments and reach the callback through
    // tinygltf's void pointer.
    const ContentRoot* root;
    LoadBudget* budget;
};

// Names the whole allowance, 256 MiB, and not what is left of it, so a small file can be refused
// with this text when earlier ones used up the rest.
std::string over_budget() {
    return "mesh data past " + std::to_string(kMaxMeshBytes / (1024 * 1024)) +
           " MiB in the whole content";
}

// tinygltf calls this for a buffer kept in its own file. Success fills `out` and charges the
// budget; a refusal changes neither and says why in `err`. A file named by two buffers is read and
// charged twice.
bool read_whole_file(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                     void* user) {
    const auto* access = static_cast<const BufferAccess*>(user);
    if (!access->root->contains(path)) {
        if (err) {
            *err +=
                "a buffer outside the content folder: " + access->root->relative_name(path) + "\n";
        }
        return false;
    }
    // The size is known before reading, so many buffers naming one big file
    // are refused before they are all in memory.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A size that cannot be found is no refusal yet: the read below then decides.
    if (!ec && size > access->budget->mesh_bytes) {
        if (err) *err += over_budget() + "\n";
        return false;
    }
    FileText f = read_text_file(path);
    if (!f.text) {
        if (err)
            *err += "buffer file " + access->root->relative_name(path) + ": " + f.refusal + "\n";
        return false;
    }
    // Compared again with the bytes really read, since the size may have been unknown or have
    // changed in between. It also keeps the unsigned subtraction below from wrapping round.
    if (f.text->size() > access->budget->mesh_bytes) {
        if (err) *err += over_budget() + "\n";
        return false;
    }
    access->budget->mesh_bytes -= f.text->size();
    out->assign(f.text->begin(), f.text->end());
    return true;
}
bool refuse_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported\n";
    return false;
}

// A view of one accessor's elements, bounds-checked against its buffer.
struct ElementSpan {
    // Points into the model's buffer, so it is valid only while the model lives unchanged. Element
    // i starts at first + i * stride, for i below count.
    const unsigned char* first = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;
};

// Follows accessor, buffer view and buffer, checking each index before using it; on nullopt, `why`
// holds the reason. `element_size` is what the caller will read per element, so the caller must
// have matched it to the accessor's type first.
std::optional<ElementSpan> span_of(const tinygltf::Model& m, int index, std::size_t element_size,
                                   std::string& why) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
        why = "an accessor index out of range";
        return std::nullopt;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    // A sparse accessor keeps replacement values apart from its buffer view, so reading the view
    // alone would give wrong elements.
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
    // A stride of 0 means tightly packed: float VEC3 elements then follow each other every 12
    // bytes.
    const std::size_t stride = v.byteStride != 0 ? v.byteStride : element_size;
    // The order of the terms below matters: a subtraction is reached only after its left side is
    // known to be at least as large as its right, and the product only after the division has
    // capped the count.
    ElementSpan s{nullptr, a.count, stride};
    // Every size here is bounded by the buffer, so the products cannot overflow.
    const bool fits =
        stride >= element_size && v.byteOffset <= data.size() &&
        v.byteLength <= data.size() - v.byteOffset && a.byteOffset <= v.byteLength &&
        (a.count == 0 || (a.count - 1 <= (v.byteLength - a.byteOffset) / stride &&
                          (a.count - 1) * stride + element_size <= v.byteLength - a.byteOffset));
    // The last element needs no padding after it. Three 12-byte elements at stride 16 take 2 * 16
    // + 12 = 44 bytes, so a 44-byte view fits them: 2 <= 44 / 16 holds, and so does 44 <= 44. A
    // view of 43 bytes is refused.
    if (!fits) {
        why = "an accessor that reaches past its buffer";
        return std::nullopt;
    }
    s.first = data.data() + v.byteOffset + a.byteOffset;
    return s;
}

// Copies one float attribute into `out`, for N of 2 or 3. The component type and shape are settled
// before span_of, which is told only a byte size and could not tell floats from other 4-byte
// values.
template <int N>
bool read_floats(const tinygltf::Model& m, int index, std::vector<glm::vec<N, float>>& out,
                 std::string& why) {
    // span_of checks the index as well, but the accessor is read here before that call.
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
        why = "an accessor index out of range";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    const int wanted = N == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.type != wanted) {
        why = "a vertex attribute that is not float VEC" + std::to_string(N);
        return false;
    }
    auto span = span_of(m, index, sizeof(float) * N, why);
    if (!span) return false;
    out.resize(span->count);
    // Copied with memcpy because offset and stride may leave an element unaligned for a float.
    for (std::size_t i = 0; i < span->count; ++i)
        std::memcpy(&out[i], span->first + i * span->stride, sizeof(float) * N);
    return true;
}

// Widens indices of 1, 2 or 4 bytes to 32 bits and holds each below `vertex_count`, so users of
// the mesh can look up positions without checking again. When it returns false, `out` may be
// partly filled.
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
        // With 24 vertices, 23 is the highest index accepted.
        if (v >= vertex_count) {
            why = "an index past the last vertex";
            return false;
        }
        out[i] = v;
    }
    return true;
}

// Positions are read first because their number is what normals and texture coordinates must match
// and what indices must stay below. On false the mesh may be half filled and has to be dropped, as
// read_gltf does.
bool extract(const tinygltf::Model& model, host::Mesh& mesh, std::string& why) {
    if (model.meshes.empty() || model.meshes.front().primitives.empty()) {
        why = "a glTF without a mesh primitive";
        return false;
    }
    const tinygltf::Primitive& prim = model.meshes.front().primitives.front();
    const auto attribute = [&prim](const char* name) {
        // -1 stands for an absent attribute. That is an error for POSITION, while the optional
        // ones below are skipped.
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
    // An empty array means that the attribute is absent or has no elements, and passes. Otherwise
    // there must be one entry per position, since one index selects from all the arrays.
    if ((!mesh.normals.empty() && mesh.normals.size() != mesh.positions.size()) ||
        (!mesh.uvs.empty() && mesh.uvs.size() != mesh.positions.size())) {
        why = "vertex attributes of different lengths";
        return false;
    }
    if (prim.indices >= 0)
        return read_indices(model, prim.indices, mesh.positions.size(), mesh.indices, why);
    // Without indices the vertices are used in the order they are stored: three positions give 0,
    // 1, 2.
    mesh.indices.resize(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.indices.size(); ++i)
        mesh.indices[i] = static_cast<std::uint32_t>(i);
    return true;
}

// ---- the document, checked where tinygltf would take it on trust ---------

// Index checks against the document itself: tinygltf turns an index that
// is not an int (1.5, 2147483648) into "absent" or wraps it, and indexes
// its arrays unchecked.
class DocumentCheck {
public:
    // `file` and `diags` are kept as references, so both must outlive the checker.
    DocumentCheck(JsonView doc, const std::string& file, Diagnostics& diags)
        : doc_(doc), file_(file), diags_(diags) {}

    // True until some check fails, and it does not recover. A check does not stop the ones after
    // it, so one load can report several problems.
    bool ok() const { return ok_; }

    void version() {
        const JsonView asset = doc_.find("asset");
        if (!asset.is_object()) {
            fail("", "expected a glTF 2.0 mesh with an \"asset\" object, found " + found(asset));
            return;
        }
        const JsonView v = asset.find("version");
        // Accepts strings such as "2.0" and "2.1"; a bare "2" or the number 2.0 is refused.
        if (v.is_string() && v.string().starts_with("2.")) return;
        fail("/asset/version", "expected a glTF version \"2.x\", found " + found(v));
    }

    // Image files are not decoded, yet a path leading out must not pass.
    void image_uris(const ContentRoot& root, const std::filesystem::path& folder) {
        std::size_t i = 0;
        for (const JsonView image : doc_.find("images").elements()) {
            const JsonView uri = image.find("uri");
            // Counted before the skips below, so the third image is still reported as
            // /images/2/uri when the first two have no uri.
            const std::size_t at = i++;
            if (!uri.is_string()) continue;
            const std::string text(uri.string());
            // Decoded before the folder check, because an escaped path can hide its steps:
            // "%2e%2e/a.png" is really "../a.png". Relative paths start from the folder of the
            // glTF file.
            if (text.starts_with("data:") || root.contains(folder / percent_decoded(text)))
                continue;
            fail(child_pointer(child_pointer("/images", at), "uri"),
                 "expected an image inside the content folder or a data: URI, found " +
                     describe_json(uri));
        }
    }

    // The indices the first primitive leads to, each below its array's size.
    void primitive_indices() {
        // A document without a first primitive passes silently here; extract refuses it later.
        const JsonView prim = doc_.find("meshes").at(0).find("primitives").at(0);
        if (!prim.present()) return;
        const std::string ptr = "/meshes/0/primitives/0";
        if (const JsonView attributes = prim.find("attributes"); attributes.is_object()) {
            // These are the attributes that extract reads. Another one read there must be added
            // here too, or its indices reach tinygltf unchecked.
            for (const char* name : {"POSITION", "NORMAL", "TEXCOORD_0"}) {
                if (attributes.contains(name))
                    accessor(attributes, child_pointer(ptr + "/attributes", name), name);
            }
        }
        if (prim.contains("indices")) accessor(prim, ptr + "/indices", "indices");
    }

private:
    static std::string found(JsonView v) { return v.present() ? describe_json(v) : "none"; }
    std::size_t count(const char* key) const {
        const JsonView a = doc_.find(key);
        // A missing key or one that is not an array counts as 0, so no index into it can pass.
        return a.is_array() ? a.size() : 0;
    }

    void fail(const std::string& pointer, std::string message) {
        ok_ = false;
        diags_.add(file_, pointer, std::move(message));
    }

    // `parent[key]` as an index below `below`, else a diagnostic at `pointer`.
    std::optional<std::size_t> index(JsonView parent, const char* key, const std::string& pointer,
                                     const char* what, std::size_t below) {
        const JsonView v = parent.find(key);
        // The sign is tested before the cast, which would turn -1 into a huge number. `below` is
        // an array's length, which read_gltf's limit on JSON values keeps to a million at most, so
        // an index that passes also fits tinygltf's int.
        if (v.kind() == JsonView::Kind::Integer && v.int64() >= 0 &&
            static_cast<std::uint64_t>(v.int64()) < below)
            return static_cast<std::size_t>(v.int64());
        std::string shown = "none";
        if (v.kind() == JsonView::Kind::Integer) {
            shown = std::to_string(v.int64());
        } else if (v.kind() == JsonView::Kind::Unsigned) {
            shown = std::to_string(v.uint64());
        } else if (v.present()) {
            shown = describe_json(v);
        }
        fail(pointer, std::string("expected ") + what + " index below " + std::to_string(below) +
                          ", found " + shown);
        return std::nullopt;
    }

    // An accessor index at parent[key], then its buffer view and buffer.
    void accessor(JsonView parent, const std::string& pointer, const char* key) {
        // Each step needs the index before it, so the chain ends at the first bad one. An accessor
        // without a buffer view is refused here, as span_of could not read it either.
        const auto a = index(parent, key, pointer, "an accessor", count("accessors"));
        if (!a) return;
        const JsonView accessor = doc_.find("accessors").at(*a);
        const std::string ap = child_pointer("/accessors", *a);
        const auto v = index(accessor, "bufferView", ap + "/bufferView", "a buffer view",
                             count("bufferViews"));
        if (!v) return;
        // The result is not needed: nothing is followed past the buffer, and a bad index has
        // already been recorded by fail.
        index(doc_.find("bufferViews").at(*v), "buffer",
              child_pointer("/bufferViews", *v) + "/buffer", "a buffer", count("buffers"));
    }

    // Turns "a%20b" into "a b". A % without two hex digits after it is kept, so "100%" stays as it
    // is. The digit tests also ensure that stoi has something to parse and does not throw.
    static std::string percent_decoded(const std::string& uri) {
        std::string out;
        for (std::size_t i = 0; i < uri.size(); ++i) {
            if (uri[i] == '%' && i + 2 < uri.size() &&
                std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
                out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += uri[i];
            }
        }
        return out;
    }

    JsonView doc_;
    const std::string& file_;
    Diagnostics& diags_;
    bool ok_ = true;
};

// The JSON chunk of a GLB, or a refusal.
struct GlbJson {
    // A view into the bytes given to glb_json, which must outlive it. Success is told by an empty
    // `refusal`, not by `json`, since a chunk may have length 0.
    std::string_view json;
    std::string refusal;
};

// Reads 4 bytes, lowest first, whatever the machine's byte order or the alignment: 02 00 00 00
// gives 2. The caller makes sure that at + 4 is within `bytes`. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended.
std::uint32_t le32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return v;
}

GlbJson glb_json(std::string_view bytes) {
    constexpr std::uint32_t kJsonChunk = 0x4e4f534a;  // "JSON"
    // The fixed part is 20 bytes: a 12-byte header, then the first chunk's length at 12 and its
    // type at 16. The reads below rely on this check.
    if (bytes.size() < 20) return {{}, "a GLB shorter than its header"};
    if (bytes.substr(0, 4) != "glTF") return {{}, "a GLB without the \"glTF\" magic"};
    if (const std::uint32_t version = le32(bytes, 4); version != 2)
        return {{}, "a GLB of version " + std::to_string(version) + " (expected 2)"};
    const std::uint32_t length = le32(bytes, 12);
    if (le32(bytes, 16) != kJsonChunk) return {{}, "a GLB whose first chunk is not JSON"};
    // Compared by subtraction, which cannot wrap after the size check above. In a GLB of 120 bytes
    // the JSON chunk may take up to 100.
    if (length > bytes.size() - 20) return {{}, "a GLB whose JSON chunk runs past its end"};
    return {bytes.substr(20, length), {}};
}

// tinygltf's errors as one line.
std::string one_line(std::string err) {
    // Trailing newlines go first, so two lines "a" and "b" become "a;b" with no semicolon at the
    // end.
    while (!err.empty() && err.back() == '\n')
        err.pop_back();
    for (char& c : err) {
        if (c == '\n') c = ';';
    }
    return err.empty() ? std::string("unknown error") : err;
}

}  // namespace

// `path` is what gets opened, while `file` is the name that diagnostics are filed under.
host::MeshPtr read_gltf(const std::filesystem::path& path, const std::string& name,
                        const std::string& file, const ContentRoot& root, LoadBudget& budget,
                        Diagnostics& diags) {
    // The null it returns becomes the null mesh, so one return statement both reports and leaves.
    const auto refuse = [&](const std::string& found) {
        diags.add(file, "", "expected a glTF 2.0 mesh, found " + found);
        return nullptr;
    };
    FileText read = read_text_file(path);
    if (!read.text) return refuse(read.refusal);
    // `json` and the GLB chunk are views into these bytes, so `read` must stay alive and unchanged
    // until loading is done.
    const std::string& bytes = *read.text;
    if (bytes.size() > budget.mesh_bytes) return refuse(over_budget());
    // Charged before any buffer is read, so buffers in their own files get what remains: a 6 MiB
    // file on a full budget leaves them 250 MiB. Data inside a .glb is already counted here.
    budget.mesh_bytes -= bytes.size();

    // The name, not the content, picks the format, so a GLB named .gltf goes to the JSON parser.
    const bool binary = path.extension() == ".glb";
    std::string_view json = bytes;
    if (binary) {
        GlbJson chunk = glb_json(bytes);
        if (!chunk.refusal.empty()) return refuse(chunk.refusal);
        json = chunk.json;
    }
    // Parsed, a value takes tens of times its text (twice over: our check and
    // tinygltf's model), so the count is bounded before anything is built.
    if (const std::size_t values = json_value_bound(json); values > kMaxGltfValues) {
        return refuse("a document of up to " + std::to_string(values) + " JSON values; at most " +
                      std::to_string(kMaxGltfValues) + " are read");
    }
    // The same limits as every content file, before tinygltf's recursive parser sees it.
    const auto doc = parse_json_document(json, file, diags);
    if (!doc) return nullptr;
    DocumentCheck check(doc->root(), file, diags);
    check.version();
    check.image_uris(root, path.parent_path());
    check.primitive_indices();
    if (!check.ok()) return nullptr;

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skip_image, nullptr);
    // tinygltf keeps the address of `access`, so it must live until the load below returns.
    BufferAccess access{&root, &budget};
    loader.SetFsCallbacks(
        tinygltf::FsCallbacks{file_exists, expand_path, read_whole_file, refuse_write, &access});
    tinygltf::Model model;
    std::string err, warn;
    // tinygltf resolves relative buffer names against this folder.
    const std::string base = path.parent_path().string();
    // A GLB is handed over whole, not just its JSON chunk, because tinygltf finds the binary chunk
    // itself. The sizes fit an unsigned int, as the budget starts at 256 MiB and only shrinks
    // here.
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), base)
               : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                            static_cast<unsigned int>(bytes.size()), base);
    if (!ok) return refuse("a glTF that cannot be read (" + one_line(err) + ")");

    auto mesh = std::make_shared<host::Mesh>();
    mesh->name = name;
    std::string why;
    if (!extract(model, *mesh, why)) return refuse(why);
    return mesh;
}

}  // namespace scenefile
