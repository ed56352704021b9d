// The generated JSON Schemas: the demo's files and the new package's pass
// them, typical mistakes fail them where an editor would underline, and a
// file carrying "$schema" still loads. The validator covers the keywords
// the generator writes, nothing more.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/cli/content_schema.hpp"
#include "app/run/all_components.hpp"
#include "scenefile/temp_content.hpp"
#include "support/case_name.hpp"
#include "support/shell_command.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kSource = ARPRINT_SOURCE_DIR;

// Walks a schema and a document side by side. check() handles the keywords that fit any value and
// hands the rest to numbers, strings, arrays or objects by the value's own type; arrays, objects
// and combine call check() again for what lies inside. Failures are collected, not thrown, and the
// pointer grows by "/" and a key or index on the way down, so the root's pointer is empty.
// Keywords it does not know are passed over.
class Validator {
public:
    explicit Validator(const Json& root) : root_(root) {}
    // Every failure as "<pointer>: <keyword>".
    std::vector<std::string> errors(const Json& doc) {
        problems_.clear();
        check(root_, doc, "");
        return problems_;
    }

private:
    bool check(const Json& s, const Json& v, const std::string& at) {
        const std::size_t before = problems_.size();
        if (s.contains("$ref")) {
            // Only references into the same schema work: substr(1) drops the "#", so
            // "#/$defs/component" becomes the pointer "/$defs/component", looked up from the root.
            // at() throws if nothing is there. Keywords beside the $ref are still checked below.
            const std::string ref = s["$ref"];
            check(root_.at(Json::json_pointer(ref.substr(1))), v, at);
        }
        if (s.contains("type") && !has_type(s["type"], v)) fail(at, "type");
        if (s.contains("enum") &&
            std::find(s["enum"].begin(), s["enum"].end(), v) == s["enum"].end())
            fail(at, "enum");
        if (s.contains("const") && s["const"] != v) fail(at, "const");
        // The value's actual type picks the checks, so a value of the wrong type is reported above
        // and never converted here: a minimum says nothing about a string.
        if (v.is_number()) numbers(s, v.get<double>(), at);
        if (v.is_string()) strings(s, v.get<std::string>(), at);
        if (v.is_array()) arrays(s, v, at);
        if (v.is_object()) objects(s, v, at);
        for (const char* combined : {"anyOf", "allOf"})
            if (s.contains(combined)) combine(s[combined], combined, v, at);
        if (s.contains("if")) {
            // A separate validator keeps failures of the condition out of the report; they only
            // choose the branch, whose own failures are then recorded at the document's path. A
            // schema without the chosen branch asks nothing.
            Validator probe(root_);
            const bool holds = probe.errors_in(s["if"], v).empty();
            const char* branch = holds ? "then" : "else";
            if (s.contains(branch)) check(s[branch], v, at);
        }
        return problems_.size() == before;
    }
    // Checks against a part of the schema while $ref still resolves from the root. It does not
    // clear problems_, so it is called on a fresh probe.
    std::vector<std::string> errors_in(const Json& s, const Json& v) {
        check(s, v, "");
        return problems_;
    }
    static bool has_type(const Json& type, const Json& v) {
        const std::string t = type;
        if (t == "object") return v.is_object();
        if (t == "array") return v.is_array();
        if (t == "string") return v.is_string();
        if (t == "boolean") return v.is_boolean();
        if (t == "null") return v.is_null();
        // As in JSON Schema, a float without a fraction is an integer: 2.0 equals its floor and
        // passes, 1.5 is compared with 1 and fails.
        if (t == "integer")
            return v.is_number_integer() || (v.is_number() && v == std::floor(v.get<double>()));
        return v.is_number();  // "number"
    }
    void numbers(const Json& s, double n, const std::string& at) {
        if (s.contains("minimum") && n < s["minimum"].get<double>()) fail(at, "minimum");
        if (s.contains("maximum") && n > s["maximum"].get<double>()) fail(at, "maximum");
        if (s.contains("exclusiveMinimum") && n <= s["exclusiveMinimum"].get<double>())
            fail(at, "exclusiveMinimum");
    }
    // regex_search matches anywhere in the text, so a pattern has to carry its own ^ and $ to bind
    // the whole of it.
    void strings(const Json& s, const std::string& text, const std::string& at) {
        if (s.contains("minLength") && text.size() < s["minLength"].get<std::size_t>())
            fail(at, "minLength");
        if (s.contains("pattern") &&
            !std::regex_search(text, std::regex(s["pattern"].get<std::string>())))
            fail(at, "pattern");
    }
    void arrays(const Json& s, const Json& v, const std::string& at) {
        if (s.contains("minItems") && v.size() < s["minItems"].get<std::size_t>())
            fail(at, "minItems");
        if (s.contains("maxItems") && v.size() > s["maxItems"].get<std::size_t>())
            fail(at, "maxItems");
        if (s.contains("items"))
            for (std::size_t i = 0; i < v.size(); ++i)
                check(s["items"], v[i], at + "/" + std::to_string(i));
    }
    // A missing key is reported at the object that lacks it, an unwanted one at its own path. So a
    // build without packageId gives ": required packageId" at the root, and a stray actve gives
    // "/objects/0/actve: additionalProperties".
    void objects(const Json& s, const Json& v, const std::string& at) {
        if (s.contains("required"))
            for (const auto& key : s["required"])
                if (!v.contains(key.get<std::string>()))
                    fail(at, "required " + key.get<std::string>());
        for (const auto& [key, value] : v.items()) {
            const std::string path = at + "/" + key;
            // A key that properties names is checked there alone. additionalProperties sees just
            // the others, and is either a plain yes or no or a schema for their values.
            if (s.contains("properties") && s["properties"].contains(key))
                check(s["properties"][key], value, path);
            else if (s.contains("additionalProperties") && s["additionalProperties"].is_boolean()) {
                if (!s["additionalProperties"].get<bool>() && s.contains("properties"))
                    fail(path, "additionalProperties");
            } else if (s.contains("additionalProperties")) {
                check(s["additionalProperties"], value, path);
            }
        }
    }
    // allOf checks its cases in place, so their failures keep their exact paths. anyOf tries each
    // case in its own probe and stops at the first that passes; if none does, the reasons are
    // dropped and one "anyOf" is recorded at the value itself.
    void combine(const Json& cases, const std::string& how, const Json& v, const std::string& at) {
        if (how == "allOf") {
            for (const auto& c : cases)
                check(c, v, at);
            return;
        }
        for (const auto& c : cases) {
            Validator probe(root_);
            if (probe.errors_in(c, v).empty()) return;
        }
        fail(at, "anyOf");
    }
    void fail(const std::string& at, const std::string& what) {
        problems_.push_back(at + ": " + what);
    }

    // Held by reference: the schema has to outlive the validator and its probes. The ones used
    // here live in the static schemas().
    const Json& root_;
    std::vector<std::string> problems_;
};

struct Schemas {
    Schemas() {
        app::register_all_components(registry);
        for (auto kind : {app::SchemaKind::Scene, app::SchemaKind::Prefab,
                          app::SchemaKind::Material, app::SchemaKind::Build})
            of.push_back(app::content_schema(kind, registry));
    }
    // Uses the kind's number as the index, so the list in the constructor has to follow the order
    // of the SchemaKind enumerators, starting at zero.
    const Json& operator[](app::SchemaKind k) const { return of[static_cast<std::size_t>(k)]; }
    host::TypeRegistry registry;
    std::vector<Json> of;
};

const Schemas& schemas() {
    static const Schemas s;
    return s;
}

// A file that cannot be opened or parsed throws, which gtest reports as a failure of the running
// test.
Json read(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}

// Goes by the file name first and then by the folder directly above, not by content.
// prefabs/a.json is a prefab, but prefabs/x/a.json sits in x and would be taken for a scene, as is
// anything else unrecognised.
app::SchemaKind kind_of(const fs::path& file) {
    const std::string folder = file.parent_path().filename().string();
    if (file.filename() == "build.json") return app::SchemaKind::Build;
    if (folder == "prefabs") return app::SchemaKind::Prefab;
    if (folder == "materials") return app::SchemaKind::Material;
    return app::SchemaKind::Scene;
}

void expect_package_valid(const fs::path& folder) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& p = entry.path();
        if (p.extension() != ".json") continue;
        ++files;
        Validator v(schemas()[kind_of(p)]);
        const auto errors = v.errors(read(p));
        EXPECT_TRUE(errors.empty()) << p << ": " << (errors.empty() ? "" : errors.front());
    }
    // Guards against passing on an empty or misplaced folder: at least four JSON files must have
    // been checked.
    EXPECT_GT(files, 3);
}

TEST(ContentSchema, TheDemoAndTheNewPackageTemplatePass) {
    expect_package_valid(kSource / "content/demo");
    expect_package_valid(kSource / "app/cli/package_template");
}

struct Mistake {
    const char* name;
    app::SchemaKind kind;
    const char* json;
    const char* error;  // "<pointer>: <keyword>"
};

class SchemaMistake : public ::testing::TestWithParam<Mistake> {};

TEST_P(SchemaMistake, IsFlaggedWhereItIs) {
    const Mistake& m = GetParam();
    Validator v(schemas()[m.kind]);
    const auto errors = v.errors(Json::parse(m.json));
    EXPECT_NE(std::find(errors.begin(), errors.end(), m.error), errors.end())
        << (errors.empty() ? "no error" : errors.front());
}

constexpr auto kScene = app::SchemaKind::Scene;
// The pointers count from zero through objects, children and components. ZeroDuration shows the
// open bound: 0 <= 0 fails exclusiveMinimum, where a minimum of 0 would let it through.
// MaterialColour gives three numbers and fails minItems.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaMistake,
    ::testing::Values(
        Mistake{"UnknownType", kScene,
                R"({"objects":[{"name":"A","components":[{"type":"MeshRendrer"}]}]})",
                "/objects/0/components/0/type: enum"},
        Mistake{
            "UnknownField", kScene,
            R"({"objects":[{"name":"A","components":[{"type":"MainUIManager","fields":{"PanelMenu":[]}}]}]})",
            "/objects/0/components/0/fields/PanelMenu: additionalProperties"},
        Mistake{
            "EnumValue", kScene,
            R"({"objects":[{"name":"A","components":[{"type":"Image","fields":{"fillMethod":"Round"}}]}]})",
            "/objects/0/components/0/fields/fillMethod: enum"},
        Mistake{
            "FieldKind", kScene,
            R"({"objects":[{"name":"A","components":[{"type":"MainUIManager","fields":{"x":1.5}}]}]})",
            "/objects/0/components/0/fields/x: type"},
        Mistake{
            "PrivateField", kScene,
            R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Dissolver","fields":{"m_Finished":true}}]}]}]})",
            "/objects/0/children/0/components/0/fields/m_Finished: additionalProperties"},
        Mistake{
            "ShortPanelList", kScene,
            R"({"objects":[{"name":"A","components":[{"type":"MainUIManager","fields":{"PanelsMenu":[null,null]}}]}]})",
            "/objects/0/components/0/fields/PanelsMenu: minItems"},
        Mistake{
            "ZeroDuration", kScene,
            R"({"objects":[{"name":"A","components":[{"type":"Dissolver","fields":{"Duration":0}}]}]})",
            "/objects/0/components/0/fields/Duration: exclusiveMinimum"},
        Mistake{"ObjectKey", kScene, R"({"objects":[{"name":"A","actve":false}]})",
                "/objects/0/actve: additionalProperties"},
        Mistake{"InstanceWithComponents", kScene,
                R"({"objects":[{"prefab":"prefabs/a.json","components":[]}]})",
                "/objects/0/components: additionalProperties"},
        Mistake{"TwoPrefabRoots", app::SchemaKind::Prefab,
                R"({"objects":[{"name":"A"},{"name":"B"}]})", "/objects: maxItems"},
        Mistake{"MaterialColour", app::SchemaKind::Material, R"({"colors":{"_Color":[1,1,1]}})",
                "/colors/_Color: minItems"},
        Mistake{"BuildWithoutPackage", app::SchemaKind::Build, R"({"scenes":["a.json"]})",
                ": required packageId"},
        Mistake{
            "TargetWidth", app::SchemaKind::Build,
            R"({"packageId":"p","scenes":["a.json"],"targets":[{"name":"T","image":"t.png","width":0}]})",
            "/targets/0/width: exclusiveMinimum"}),
    testing_support::CaseName{});

TEST(ContentSchema, EveryFieldCarriesItsDescriptionAndDefault) {
    // allOf holds one if/then entry for each component type, with the type's fields under then, so
    // its length must equal the registry's count; without that check a type left out of the schema
    // would go unseen.
    const Json& fields_by_type = schemas()[kScene]["$defs"]["component"]["allOf"];
    ASSERT_EQ(fields_by_type.size(), schemas().registry.types().size());
    for (const auto& c : fields_by_type)
        for (const auto& [name, field] : c["then"]["properties"]["fields"]["properties"].items()) {
            EXPECT_FALSE(field.value("description", "").empty()) << name;
            EXPECT_TRUE(field.contains("default")) << name;
        }
}

// Every kind of file may name its schema: the loader ignores the key.
TEST(ContentSchema, FilesWithSchemaKeysStillLoad) {
    probe::TempContent scratch;
    const fs::path package = scratch.outside() / "pkg";
    const auto quote = [](const fs::path& p) { return testing_support::quote(p); };
    ASSERT_EQ(testing_support::run_captured(quote(ARPRINT_BINARY) + " new " + quote(package),
                                            scratch.outside())
                  .code,
              0);
    for (const auto& entry : fs::recursive_directory_iterator(package)) {
        if (entry.path().extension() != ".json") continue;
        Json doc = read(entry.path());
        doc["$schema"] = "../schemas/any.schema.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the check command reads it.
        std::ofstream(entry.path()) << doc.dump(1);
    }
    const auto checked = testing_support::run_captured(
        quote(ARPRINT_BINARY) + " check --werror " + quote(package), scratch.outside());
    EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
}

}  // namespace
