/*
 * Tests content loading from a folder on disk to a running scene. read_content reads build.json
 * and the assets, check_content judges the scenes against a component registry, and both add to
 * one Diagnostics, whose order the tests rely on. A large table of broken inputs runs through one
 * parameterized test that lays a few files over a good base and compares the first diagnostic. The
 * remaining tests cover the good path, how several problems are reported together, links that lead
 * outside the folder, and file size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "host/host.hpp"
#include "scenefile/content.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/component_types.hpp"

namespace {

namespace fs = std::filesystem;
using probe::TempContent;

// Found from this source file's path, two parents up, so it does not need a configured test
// folder.
const fs::path kFormatContent =
    fs::path(__FILE__).parent_path().parent_path() / "sessions/format/content";

// Follows the full order of calls: read, check, install into a runtime, then begin. The assets are
// examined before the runtime exists, so a failure in reading shows apart from one in installing.
TEST(Content, LoadsTheBuildItsAssetsAndScenesAndRunsTheFirstScene) {
    const host::TypeRegistry registry = testing_support::all_component_types();
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(kFormatContent, diags);
    ASSERT_TRUE(content) << diags.to_string();
    const auto counts = scenefile::check_content(*content, registry, diags);
    // Fatal, because the asset checks below would only repeat a problem that is already listed
    // here.
    ASSERT_TRUE(diags.empty()) << diags.to_string();
    EXPECT_EQ(counts.scenes, 2u);
    EXPECT_EQ(counts.materials, 1u);

    const host::TexturePtr logo = content->assets.table.texture("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width, 4);
    EXPECT_EQ(logo->height, 2);
    // Four bytes for each pixel of the 4x2 picture, 32 in all.
    EXPECT_EQ(logo->rgba.size(), 4u * 2u * 4u);
    EXPECT_EQ(logo->rgba[0], 255);
    const host::MeshPtr triangle = content->assets.table.mesh("triangle");
    ASSERT_TRUE(triangle);
    EXPECT_EQ(triangle->positions.size(), 3u);
    EXPECT_EQ(triangle->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    // Compares pointers, not pixels: the material must share the texture held in the table instead
    // of owning a second copy.
    EXPECT_EQ(content->assets.table.material("Blue")->main_texture(), logo);

    // The runtime is given the address of the registry, which is declared earlier and so is
    // destroyed after it.
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    scenefile::install_content(*content, registry, runtime);
    // Scene 0 is the first one in the build. The content has to be installed by now, as the
    // package id, the active scene and the materials checked below come from it.
    ASSERT_TRUE(runtime.begin(0));
    EXPECT_EQ(runtime.application().package_id, "com.arprint.format");
    host::Object* prop = runtime.scenes().active()->find("Prop");
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->active_in_hierarchy());
    // The runtime's asset table holds the very materials the renderers share.
    EXPECT_EQ(prop->require_component<host::MeshRenderer>().shared_material(),
              runtime.assets().material("Blue"));
}

// One broken input and the first diagnostic it must give. `pointer` is a JSON pointer into `file`,
// empty when the problem belongs to the file as a whole, and `message` is only a part of the
// expected text.
struct BadContent {
    const char* name;
    std::map<std::string, std::string> files;  // written over the good base ("" removes)
    const char* file;
    const char* pointer;
    const char* message;
};

// Names t.png as a target image, so a test that uses this build has to write that file too, or it
// gets a diagnostic of its own.
const char* kBuild = R"({"packageId": "p", "scenes": ["scenes/a.json"],
                         "targets": [{"name": "T", "image": "t.png", "width": 0.2}]})";
const char* kScene = R"({"objects": [{"name": "A"}]})";

class ContentRefuses : public ::testing::TestWithParam<BadContent> {};

// Writes a good base, applies the case's files over it, then reads and checks. Only the first
// diagnostic is compared, so a case may cause more of them, but its own fault has to be the one
// reported first.
TEST_P(ContentRefuses, WithFileAndPointer) {
    const BadContent& c = GetParam();
    TempContent t;
    t.write("build.json", kBuild);
    t.write("scenes/a.json", kScene);
    t.write("t.png", "");
    // Present but empty, so a material naming a texture is judged against a folder with nothing in
    // it.
    fs::create_directories(t.dir() / "textures");
    // The file outside holds a valid scene, so a case that reaches for it can be refused only for
    // where it lies, not for what it says.
    std::ofstream(t.outside() / "secret.json") << kScene;
    // A link inside the folder whose target is outside. The base build does not list it, so it
    // matters only to the case that names it as a scene.
    fs::create_symlink(t.outside() / "secret.json", t.dir() / "scenes/out.json");
    for (const auto& [file, text] : c.files) {
        // Empty text removes the file, so a case cannot ask for an empty one this way; BlankBuild
        // writes a single space instead.
        if (text.empty()) {
            t.remove(file);
        } else {
            t.write(file, text);
        }
    }
    const host::TypeRegistry registry = testing_support::all_component_types();
    scenefile::Diagnostics diags;
    // Content may be missing after a bad build file, and then the diagnostics from reading stand
    // alone. Otherwise the check has to run as well, since an unknown component type can be judged
    // only with the registry.
    if (const auto content = scenefile::read_content(t.dir(), diags))
        scenefile::check_content(*content, registry, diags);
    // Fatal, because front() below needs at least one item.
    ASSERT_FALSE(diags.empty());
    const scenefile::Diagnostic& d = diags.items().front();
    EXPECT_EQ(d.file, c.file) << d.format();
    EXPECT_EQ(d.pointer, c.pointer) << d.format();
    EXPECT_NE(d.message.find(c.message), std::string::npos) << d.format();
}

// Faults of build.json itself. A key that is absent has no place to point at, so NoScenesKey and
// NoPackageId expect an empty pointer, while an empty list is reported at /scenes and a bad entry
// at its index. The three ways out of the folder each have their own message: an absolute path, a
// ".." in the path, and a link. The time scale is tried on both sides of its range, with -1 and
// 1e20.
INSTANTIATE_TEST_SUITE_P(
    Build, ContentRefuses,
    ::testing::Values(
        BadContent{"MissingBuild",
                   {{"build.json", ""}},
                   "build.json",
                   "",
                   "expected a readable JSON file, found no such file"},
        BadContent{"BlankBuild", {{"build.json", " "}}, "build.json", "", "expected valid JSON"},
        BadContent{"NoScenesListed",
                   {{"build.json", R"({"packageId": "p", "scenes": []})"}},
                   "build.json",
                   "/scenes",
                   "expected at least one scene, found an empty build"},
        BadContent{"NoScenesKey",
                   {{"build.json", R"({"packageId": "p"})"}},
                   "build.json",
                   "",
                   "expected \"scenes\""},
        BadContent{"NoPackageId",
                   {{"build.json", R"({"scenes": ["scenes/a.json"]})"}},
                   "build.json",
                   "",
                   "expected a \"packageId\""},
        BadContent{"AbsoluteScenePath",
                   {{"build.json", R"({"packageId": "p", "scenes": ["/etc/hostname"]})"}},
                   "build.json",
                   "/scenes/0",
                   "the path is absolute"},
        BadContent{
            "ScenePathWithDotDot",
            {{"build.json", R"({"packageId": "p", "scenes": ["scenes/../../secret.json"]})"}},
            "build.json",
            "/scenes/0",
            "the path contains \"..\""},
        BadContent{"SceneLinkLeadingOutside",
                   {{"build.json", R"({"packageId": "p", "scenes": ["scenes/out.json"]})"}},
                   "build.json",
                   "/scenes/0",
                   "the path leads outside the content folder"},
        BadContent{"MissingScene",
                   {{"build.json", R"({"packageId": "p", "scenes": ["scenes/b.json"]})"}},
                   "build.json",
                   "/scenes/0",
                   "expected an existing file, found no file at \"scenes/b.json\""},
        BadContent{
            "NegativeTimeScale",
            {{"build.json", R"({"packageId": "p", "scenes": ["scenes/a.json"], "timeScale": -1})"}},
            "build.json",
            "/timeScale",
            "a time scale from 0 to 100"},
        BadContent{"HugeTimeScale",
                   {{"build.json",
                     R"({"packageId": "p", "scenes": ["scenes/a.json"], "timeScale": 1e20})"}},
                   "build.json",
                   "/timeScale",
                   "a time scale from 0 to 100"},
        BadContent{"ZeroTargetWidth",
                   {{"build.json", R"({"packageId": "p", "scenes": ["scenes/a.json"],
                                       "targets": [{"name": "T", "image": "t.png", "width": 0}]})"}},
                   "build.json",
                   "/targets/0/width",
                   "a width in metres greater than 0"},
        BadContent{"MissingTargetImage",
                   {{"build.json", R"({"packageId": "p", "scenes": ["scenes/a.json"],
                                       "targets": [{"name": "T", "image": "missing.png", "width": 1}]})"}},
                   "build.json",
                   "/targets/0/image",
                   "expected an existing file"},
        BadContent{
            "MisspeltKey",
            {{"build.json", R"({"packageId": "p", "scenes": ["scenes/a.json"], "asets": {}})"}},
            "build.json",
            "/asets",
            "did you mean \"assets\"?"}),
    testing_support::CaseName{});

// Faults of materials, textures, meshes and scene components. The colour has three numbers where
// four are needed, and 1e10 is a whole number but larger than the int32 maximum of 2147483647. In
// BufferOutsideContent the first ".." leaves meshes and the second leaves the content folder. The
// Probe type is refused because the registry used here does not hold it.
INSTANTIATE_TEST_SUITE_P(
    Assets, ContentRefuses,
    ::testing::Values(
        BadContent{"UnknownTexture",
                   {{"materials/Red.json", R"({"textures": {"_MainTex": "lgo"}})"},
                    {"textures/logo.png", ""}},
                   "materials/Red.json",
                   "/textures/_MainTex",
                   "expected the name of a texture in the textures folder, found \"lgo\""},
        BadContent{"ThreeComponentColour",
                   {{"materials/Red.json", R"({"colors": {"_Color": [1, 0, 0]}})"}},
                   "materials/Red.json",
                   "/colors/_Color",
                   "expected a colour [r,g,b,a]"},
        BadContent{"RenderQueuePastInt32",
                   {{"materials/Red.json", R"({"renderQueue": 1e10})"}},
                   "materials/Red.json",
                   "/renderQueue",
                   "expected an integer in the int32 range"},
        BadContent{"NotAPng",
                   {{"textures/bad.png", "not a png"}},
                   "textures/bad.png",
                   "",
                   "expected a PNG image, found a file that is not a readable PNG"},
        BadContent{"NotGltf",
                   {{"meshes/bad.gltf", "{\"asset\": 1}"}},
                   "meshes/bad.gltf",
                   "",
                   "expected a glTF 2.0 mesh"},
        BadContent{
            "BufferOutsideContent",
            {{"meshes/leak.gltf",
              R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4, "uri": "../../secret.json"}]})"}},
            "meshes/leak.gltf",
            "",
            "outside the content folder"},
        BadContent{"UnknownComponentType",
                   {{"scenes/a.json",
                     R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})"}},
                   "scenes/a.json",
                   "/objects/0/components/0/type",
                   "expected a registered component type"}),
    testing_support::CaseName{});

// A valid one-triangle glTF with `from` replaced by `to`.
std::string triangle_with(std::string_view from, std::string_view to) {
    // The 44-byte buffer holds 36 bytes of positions (3 vertices of 3 floats) followed by 6 bytes
    // of indices (3 of 16 bits). There are two accessors, two buffer views and one buffer, which
    // is where "below 2" and "below 1" in the expected messages come from.
    std::string text =
        R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}], )"
        R"("bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}], )"
        R"("accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}, )"
        R"({"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}], )"
        R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]})";
    // Replaces the first match only. A `from` that does not occur makes find return npos, and
    // replace then throws std::out_of_range, so a mistyped pattern cannot pass unnoticed as an
    // unchanged triangle. An empty `from` asks for the valid text as it is.
    if (!from.empty()) text.replace(text.find(from), from.size(), to);
    return text;
}

// A GLB holding `json` as its only chunk, with the given header version.
std::string glb(std::string_view json, std::uint32_t version = 2) {
    std::string chunk(json);
    // Rounds the chunk up to a multiple of 4, as GLB requires, and fills with spaces, which JSON
    // ignores at its end: 5 bytes become 8, and 8 stay 8.
    chunk.resize((chunk.size() + 3) / 4 * 4, ' ');
    std::string out;
    // Lowest byte first, the order GLB uses: version 2 is written as 02 00 00 00.
    const auto u32 = [&out](std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    out += "glTF";
    u32(version);
    // Length of the whole file: a 12-byte header (magic, version, length), the 8-byte chunk header
    // (length, type) and the padded chunk.
    u32(static_cast<std::uint32_t>(20 + chunk.size()));
    u32(static_cast<std::uint32_t>(chunk.size()));
    out += "JSON";
    return out + chunk;
}

// 2000 arrays inside one another, far past the 256 levels allowed. The brackets balance and the
// glTF version is right, so depth is the only thing to refuse.
const std::string kDeepExtras = R"({"asset": {"version": "2.0"}, "extras": )" +
                                std::string(2000, '[') + std::string(2000, ']') + "}";

// Each case changes one spot of the valid triangle, or wraps a document as GLB, so the message can
// be traced to that change. NormalAccessorPastTheEnd uses index 2 with two accessors, the first
// value out of range. ImageOutsideContentEscaped writes ".." as %2e%2e, which must be recognised
// although no literal dots appear. BuiltinName keeps the triangle intact, because there the file
// name is at fault.
INSTANTIATE_TEST_SUITE_P(
    Meshes, ContentRefuses,
    ::testing::Values(
        BadContent{"DeepGltf",
                   {{"meshes/d.gltf", kDeepExtras}},
                   "meshes/d.gltf",
                   "",
                   "expected nesting at most 256 deep"},
        BadContent{"DeepGlb",
                   {{"meshes/d.glb", glb(kDeepExtras)}},
                   "meshes/d.glb",
                   "",
                   "expected nesting at most 256 deep"},
        BadContent{"NotUtf8",
                   {{"meshes/u.gltf", triangle_with("2.0", "2.0\xff")}},
                   "meshes/u.gltf",
                   "",
                   "expected UTF-8 text"},
        BadContent{"PositionAccessorPastTheEnd",
                   {{"meshes/x.gltf", triangle_with("\"POSITION\": 0", "\"POSITION\": 99999")}},
                   "meshes/x.gltf",
                   "/meshes/0/primitives/0/attributes/POSITION",
                   "expected an accessor index below 2, found 99999"},
        BadContent{
            "NormalAccessorPastTheEnd",
            {{"meshes/x.gltf", triangle_with("\"POSITION\": 0", "\"NORMAL\": 2, \"POSITION\": 0")}},
            "meshes/x.gltf",
            "/meshes/0/primitives/0/attributes/NORMAL",
            "expected an accessor index below 2, found 2"},
        BadContent{"BufferViewPastTheEnd",
                   {{"meshes/x.gltf", triangle_with("\"bufferView\": 1", "\"bufferView\": 7")}},
                   "meshes/x.gltf",
                   "/accessors/1/bufferView",
                   "expected a buffer view index below 2, found 7"},
        BadContent{"BufferViewMissing",
                   {{"meshes/x.gltf", triangle_with("{\"bufferView\": 0, ", "{")}},
                   "meshes/x.gltf",
                   "/accessors/0/bufferView",
                   "expected a buffer view index below 2, found none"},
        BadContent{"BufferPastTheEnd",
                   {{"meshes/x.gltf", triangle_with("{\"buffer\": 0, \"byteOffset\": 36",
                                                    "{\"buffer\": 3, \"byteOffset\": 36")}},
                   "meshes/x.gltf",
                   "/bufferViews/1/buffer",
                   "expected a buffer index below 1, found 3"},
        BadContent{"GltfVersion1",
                   {{"meshes/v.gltf", triangle_with("\"2.0\"", "\"1.0\"")}},
                   "meshes/v.gltf",
                   "/asset/version",
                   "expected a glTF version \"2.x\", found the string \"1.0\""},
        BadContent{"GlbVersion1",
                   {{"meshes/v.glb", glb(triangle_with("", ""), 1)}},
                   "meshes/v.glb",
                   "",
                   "a GLB of version 1 (expected 2)"},
        BadContent{
            "ImageOutsideContent",
            {{"meshes/i.gltf",
              triangle_with("\"meshes\"", R"("images": [{"uri": "../../secret.png"}], "meshes")")}},
            "meshes/i.gltf",
            "/images/0/uri",
            "expected an image inside the content folder or a data: URI, found the string "
            "\"../../secret.png\""},
        BadContent{
            "ImageOutsideContentEscaped",
            {{"meshes/i.gltf",
              triangle_with("\"meshes\"",
                            R"("images": [{"uri": "%2e%2e/%2e%2e/secret.png"}], "meshes")")}},
            "meshes/i.gltf",
            "/images/0/uri",
            "expected an image inside the content folder or a data: URI"},
        BadContent{"BuiltinName",
                   {{"meshes/builtin:quad.gltf", triangle_with("", "")}},
                   "meshes/builtin:quad.gltf",
                   "",
                   "expected a mesh name not starting with \"builtin:\""},
        BadContent{"RepeatedKey",
                   {{"meshes/k.gltf", triangle_with("{\"asset\"", "{\"asset\": 1, \"asset\"")}},
                   "meshes/k.gltf",
                   "/asset",
                   "expected each key once in an object, found \"asset\" twice"}),
    testing_support::CaseName{});

// An index that is present but no index at all is an error, not "no index buffer".
INSTANTIATE_TEST_SUITE_P(
    MeshIndices, ContentRefuses,
    ::testing::Values(
        BadContent{"NegativeIndices",
                   {{"meshes/x.gltf", triangle_with("\"indices\": 1", "\"indices\": -1")}},
                   "meshes/x.gltf",
                   "/meshes/0/primitives/0/indices",
                   "expected an accessor index below 2, found -1"},
        BadContent{"IndicesPastInt32",
                   {{"meshes/x.gltf", triangle_with("\"indices\": 1", "\"indices\": 2147483648")}},
                   "meshes/x.gltf",
                   "/meshes/0/primitives/0/indices",
                   "expected an accessor index below 2, found 2147483648"},
        BadContent{"FractionalIndices",
                   {{"meshes/x.gltf", triangle_with("\"indices\": 1", "\"indices\": 1.5")}},
                   "meshes/x.gltf",
                   "/meshes/0/primitives/0/indices",
                   "expected an accessor index below 2, found the number 1.5"},
        BadContent{"HugeIndices",
                   {{"meshes/x.gltf", triangle_with("\"indices\": 1", "\"indices\": 1e300")}},
                   "meshes/x.gltf",
                   "/meshes/0/primitives/0/indices",
                   "expected an accessor index below 2, found the number 1e+300"}),
    testing_support::CaseName{});

// A parser that silently kept one of two equal keys would hide the mistake, so the second is an
// error in builds, materials and scenes alike, at any depth. In a JSON pointer a slash inside a
// key is written ~1, so the key "a/b" is expected as a~1b.
INSTANTIATE_TEST_SUITE_P(
    DuplicateKeys, ContentRefuses,
    ::testing::Values(
        BadContent{
            "InBuild",
            {{"build.json", R"({"packageId": "p", "scenes": ["scenes/a.json"], "scenes": []})"}},
            "build.json",
            "/scenes",
            "expected each key once in an object, found \"scenes\" twice"},
        BadContent{"InMaterial",
                   {{"materials/Red.json", R"({"floats": {"_A": 1, "a/b": 1, "a/b": 2}})"}},
                   "materials/Red.json",
                   "/floats/a~1b",
                   "expected each key once in an object, found \"a/b\" twice"},
        BadContent{"InScene",
                   {{"scenes/a.json", R"({"objects": [{"name": "A"}, {"name": "B", "children": [
                       {"name": "C", "active": true, "active": false}]}]})"}},
                   "scenes/a.json",
                   "/objects/1/children/0/active",
                   "expected each key once in an object, found \"active\" twice"}),
    testing_support::CaseName{});

// Shows that the unmodified triangle loads both as glTF text and as GLB. The mesh refusals above
// depend on it: were the fixture itself invalid, they could fail for a reason other than their
// replacement.
TEST(Content, AcceptsTheTriangleFixtureAsAMesh) {
    TempContent t;
    t.write("build.json", kBuild);
    t.write("scenes/a.json", kScene);
    t.write("t.png", "x");
    t.write("meshes/tri.gltf", triangle_with("", ""));
    t.write("meshes/tri2.glb", glb(triangle_with("", "")));
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    ASSERT_TRUE(content);
    // Also shows that the target image "x", which is no PNG, draws no complaint.
    EXPECT_TRUE(diags.empty()) << diags.to_string();
    ASSERT_TRUE(content->assets.table.mesh("tri"));
    // Each mesh is found under its file name without the extension, so tri2.glb becomes "tri2".
    EXPECT_EQ(content->assets.table.mesh("tri2")->indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

// Plants one fault each in a mesh, a material and a scene. Reading has to go on past the bad mesh
// and still return content, or the later two would stay hidden until the first was mended.
TEST(Content, ABadMeshIsReportedBesideEveryOtherProblem) {
    TempContent t;
    t.write("build.json", kBuild);
    t.write("scenes/a.json", R"({"objects": [{"name": "A", "active": 1}]})");
    t.write("t.png", "x");
    t.write("meshes/x.gltf", triangle_with("\"POSITION\": 0", "\"POSITION\": 99999"));
    t.write("materials/M.json", R"({"renderQueue": "x"})");
    const host::TypeRegistry registry = testing_support::all_component_types();
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    ASSERT_TRUE(content);
    scenefile::check_content(*content, registry, diags);
    // The order is fixed as well: meshes come before materials, and scenes after both.
    ASSERT_EQ(diags.size(), 3u) << diags.to_string();
    EXPECT_EQ(diags.items()[0].format(),
              "meshes/x.gltf: /meshes/0/primitives/0/attributes/POSITION: expected an accessor "
              "index below 2, found 99999");
    EXPECT_EQ(diags.items()[1].file, "materials/M.json");
    EXPECT_EQ(diags.items()[2].file, "scenes/a.json");
}

// The build does not mention a textures folder, so the default one is looked for. A link that
// leads outside is a problem, yet content is still returned; a folder that does not exist is no
// problem at all.
TEST(Content, ADefaultAssetFolderLeadingOutsideIsReportedAndAMissingOneIsFine) {
    TempContent t;
    t.write("build.json", kBuild);
    t.write("scenes/a.json", kScene);
    t.write("t.png", "x");
    fs::create_directories(t.outside() / "elsewhere");
    fs::create_symlink(t.outside() / "elsewhere", t.dir() / "textures");
    scenefile::Diagnostics diags;
    ASSERT_TRUE(scenefile::read_content(t.dir(), diags));
    ASSERT_EQ(diags.size(), 1u) << diags.to_string();
    EXPECT_EQ(diags.items()[0].format(),
              "textures: /: expected a folder inside the content folder, found \"textures\": the "
              "path leads outside the content folder");

    // Removes the link itself, not the folder it leads to, so the second read finds no textures
    // entry.
    fs::remove(t.dir() / "textures");
    // A fresh list, because the first one still holds the diagnostic about the link.
    scenefile::Diagnostics none;
    ASSERT_TRUE(scenefile::read_content(t.dir(), none));
    EXPECT_TRUE(none.empty()) << none.to_string();
}

// Unlike an asset folder, a build file that leads outside leaves nothing to load, so no content is
// returned.
TEST(Content, ABuildFileLeadingOutsideIsNotRead) {
    TempContent t;
    t.write("scenes/a.json", kScene);
    // The scene entry 7 is not a path, so reading this file would bring up a complaint about its
    // scenes. The single diagnostic below, compared in full, shows that neither that nor the
    // package id came through.
    std::ofstream(t.outside() / "secret-build.json")
        << R"({"packageId": "secret-value", "scenes": [7]})";
    fs::create_symlink(t.outside() / "secret-build.json", t.dir() / "build.json");
    scenefile::Diagnostics diags;
    EXPECT_FALSE(scenefile::read_content(t.dir(), diags));
    ASSERT_EQ(diags.size(), 1u) << diags.to_string();
    EXPECT_EQ(diags.items()[0].format(),
              "build.json: /: expected the build file inside the content folder: the path leads "
              "outside the content folder");
}

// The first entry is accepted and the repeat is blamed, hence index 1. No t.png is needed because
// this build declares no targets.
TEST(Content, ASceneListedTwiceIsRefusedAtItsSecondEntry) {
    TempContent t;
    t.write("build.json", R"({"packageId": "p", "scenes": ["scenes/a.json", "scenes/a.json"]})");
    t.write("scenes/a.json", kScene);
    scenefile::Diagnostics diags;
    (void)scenefile::read_content(t.dir(), diags);
    ASSERT_EQ(diags.size(), 1u) << diags.to_string();
    EXPECT_EQ(diags.items()[0].pointer, "/scenes/1");
    EXPECT_NE(diags.items()[0].message.find("a scene file not listed before in the build"),
              std::string::npos);
}

// An empty path has to come back as a diagnostic against build.json, with no content and no
// exception.
TEST(Content, AnEmptyContentPathIsNamedNotThrown) {
    scenefile::Diagnostics diags;
    EXPECT_FALSE(scenefile::read_content("", diags));
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags.items()[0].format(),
              "build.json: /: expected a content folder, found an empty path");
}

TEST(Content, RefusesFilesOverTheSizeLimitWithoutReadingThem) {
    TempContent t;
    t.write("build.json", kBuild);
    t.write("t.png", "x");
    // Sparse: no 64 MiB are written.
    t.write("scenes/a.json", " ");
    // Growing the file by resizing needs it to exist first. The new size is 64 * 1024 * 1024 + 1 =
    // 67108865 bytes, the smallest that is over the limit and the number quoted in the message.
    fs::resize_file(t.dir() / "scenes/a.json", scenefile::kMaxFileBytes + 1);
    scenefile::Diagnostics diags;
    // Content is still returned: an oversized scene is a problem of that scene, not of the build.
    ASSERT_TRUE(scenefile::read_content(t.dir(), diags));
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags.items()[0].format(),
              "scenes/a.json: /: expected a readable JSON file, found a file of 67108865 bytes (at "
              "most 64 MiB)");
}

// The first scene has an unknown component type and the second a number where a boolean belongs.
// Trouble in one scene must not end the work on the next, and the diagnostics follow the order in
// which the build lists the scenes.
TEST(Content, ReportsProblemsOfEveryScene) {
    TempContent t;
    t.write("build.json", R"({"packageId": "p", "scenes": ["a.json", "b.json"]})");
    t.write("a.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    t.write("b.json", R"({"objects": [{"name": "B", "active": 1}]})");
    const host::TypeRegistry registry = testing_support::all_component_types();
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(t.dir(), diags);
    ASSERT_TRUE(content);
    scenefile::check_content(*content, registry, diags);
    ASSERT_EQ(diags.size(), 2u) << diags.to_string();
    EXPECT_EQ(diags.items()[0].file, "a.json");
    EXPECT_EQ(diags.items()[1].file, "b.json");
}

}  // namespace
