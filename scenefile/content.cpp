/*
 * Joins the steps that take a content folder from disk to a running build. read_content loads
 * everything into one Content, which check_content and install_content then only read: the first
 * builds each parsed scene once in a scratch runtime, the second registers callbacks that build a
 * scene on each load. format_content_report adds source texts to the collected diagnostics. Scene
 * order matters throughout, because a position in `scenes` is the build index.
 */
#include "scenefile/content.hpp"

#include <list>
#include <stdexcept>

#include "host/renderer.hpp"
#include "scenefile/build_usage.hpp"
#include "scenefile/source_positions.hpp"

namespace scenefile {

std::vector<std::string> Content::target_names() const {
    std::vector<std::string> names;
    for (const TargetSpec& t : build.targets)
        names.push_back(t.name);
    return names;
}

namespace {

// "https://" and a host, with nothing in the address that a link built
// from it could not carry as it is.
bool absolute_https(std::string_view base) {
    constexpr std::string_view kScheme = "https://";
    if (!base.starts_with(kScheme)) return false;
    const std::string_view rest = base.substr(kScheme.size());
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.starts_with(':') || host.find('@') != std::string_view::npos)
        return false;
    // The character check covers the whole base, not just the host. Spaces, control characters and
    // bytes from 0x7f up are refused, so other text has to be percent-encoded.
    for (const char ch : base) {
        const auto c = static_cast<unsigned char>(ch);  // a byte, 0..255
        if (c <= 0x20 || c >= 0x7f ||
            std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

// Store links are the store base followed by the listing's path: a base
// without scheme or host gives a link that opens nothing, or something else.
void check_store_base(const std::string& base, const Diagnostic& opener, Diagnostics& diags) {
    // `opener` is the diagnostic of a component that opens store links. Its message and place go
    // into the text, so the reader learns why the build needs a store base at all.
    if (absolute_https(base)) return;
    const std::string where = opener.object.empty()
                                  ? opener.file + " " + opener.pointer
                                  : opener.object + " (" + opener.file + " " + opener.pointer + ")";
    // An empty base is reported on the document as a whole, a malformed one at its own member.
    diags.add(kBuildFile, base.empty() ? "" : "/storeBase",
              "expected an absolute https:// \"storeBase\" (such as \"https://play.google.com\"), "
              "found " +
                  (base.empty() ? std::string("none") : "\"" + base + "\"") + ": " +
                  opener.message + " on " + where + " opens store links built from it");
}

}  // namespace

// The context points at this Content's prefabs, so it must not outlive the Content.
SceneContext Content::scene_context(const host::TypeRegistry& registry) const {
    return SceneContext{registry, assets, target_names(), &prefabs};
}

// The order is fixed by what each step needs: the build names the asset folders and the scenes,
// and the parsed scenes tell read_prefabs what to look for. Only an unusable build gives null; a
// scene that fails to load stays in the list without a document.
std::unique_ptr<Content> read_content(const std::filesystem::path& folder, Diagnostics& diags) {
    auto content = std::make_unique<Content>(folder);
    auto build = read_build(content->root, diags);
    if (!build) return nullptr;
    content->build = std::move(*build);
    content->assets = load_assets(content->root, content->build, diags);
    JsonParser parser;
    for (const std::string& file : content->build.scenes) {
        SceneSource source{file, std::filesystem::path(file).stem().string(), {}, std::nullopt};
        // An unusable path was reported with the build; the index stays taken.
        if (!file.empty()) {
            if (const auto resolved = content->root.resolve(file); resolved.path) {
                FileText f = read_text_file(*resolved.path);
                if (!f.text) {
                    diags.add(file, "", "expected a readable JSON file, found " + f.refusal);
                } else {
                    // The text is stored before parsing and kept when parsing fails, so
                    // format_content_report can still find the line and column of a syntax error.
                    source.text = std::move(*f.text);
                    source.doc = parse_json_document(source.text, file, diags, parser);
                }
            }
        }
        content->scenes.push_back(std::move(source));
    }
    // Views are taken once `scenes` is complete, so no later growth of the vector moves a document
    // that is already being viewed.
    std::vector<JsonView> docs;
    for (const SceneSource& source : content->scenes) {
        if (source.doc) docs.push_back(source.doc->root());
    }
    content->prefabs = read_prefabs(content->root, docs, diags, parser);
    return content;
}

// counts.scenes includes scenes that could not be read, while objects and components come only
// from those that were built. Each scene is destroyed at the end of its round, which is why
// BuildUsage copies the names it needs.
CheckCounts check_content(const Content& content, const host::TypeRegistry& registry,
                          Diagnostics& diags) {
    CheckCounts counts;
    std::optional<Diagnostic> opener;
    counts.scenes = content.scenes.size();
    counts.materials = content.assets.materials.size();
    // A scratch runtime that never steps: scenes are built, never made live.
    host::Runtime scratch(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    const SceneContext context = content.scene_context(registry);
    BuildUsage usage;
    bool every_scene = true;  // a scene that could not be read may track or name anything
    for (std::size_t i = 0; i < content.scenes.size(); ++i) {
        const SceneSource& source = content.scenes[i];
        every_scene = every_scene && source.doc.has_value();
        if (!source.doc) continue;
        host::Scene scene(scratch, static_cast<int>(i), source.name);
        SceneCounts c;
        instantiate_scene(*source.doc, source.file, context, scene, diags, &c);
        counts.objects += c.objects;
        counts.components += c.components;
        usage.collect(scene, registry);
        // Only the first opener is kept: the store base belongs to the build, so one report covers
        // all scenes.
        if (!opener && c.store_link_opener) opener = std::move(c.store_link_opener);
    }
    if (opener) check_store_base(content.build.store_base, *opener, diags);
    // After an error (a refused ImageTarget, a scene cut short) what the
    // scenes track and name is not known whole.
    if (every_scene && diags.errors() == 0) usage.report(content.build, diags);
    return counts;
}

std::string format_content_report(const Content* content, const std::filesystem::path& folder,
                                  const Diagnostics& diags) {
    // The root is made from `folder` because `content` may be null.
    const ContentRoot root(folder);
    const FileText build = read_text_file(root.path() / kBuildFile);
    // A list keeps its elements in place as it grows. In a vector, growth would move the strings
    // and could leave the views in `texts` dangling.
    std::list<std::string> material_texts;  // read here; `texts` holds views of them
    SourceTexts texts;
    if (build.text) texts.emplace(kBuildFile, *build.text);
    if (content != nullptr) {
        for (const SceneSource& s : content->scenes)
            texts.emplace(s.file, s.text);
        for (const auto& p : content->prefabs.files())
            texts.emplace(p->file, p->text);
        // Material files, read again for the positions of what the checks found there.
        for (const std::string& name : content->assets.materials) {
            // The key has to equal the file name in the diagnostics: with the default folder, the
            // material "rust" gives "materials/rust.json". A file that can no longer be read is
            // left out of `texts`.
            const std::string file = content->build.materials_dir + "/" + name + ".json";
            if (const auto resolved = root.resolve(file); resolved.path)
                if (FileText f = read_text_file(*resolved.path); f.text)
                    texts.emplace(file, material_texts.emplace_back(std::move(*f.text)));
        }
    }
    return format_report(diags, texts);
}

void install_content(const Content& content, const host::TypeRegistry& registry,
                     host::Runtime& runtime, std::optional<float> screen_aspect) {
    runtime.application().package_id = content.build.package_id;
    runtime.application().store_base = content.build.store_base;
    runtime.clock().set_time_scale(content.build.time_scale);
    runtime.assets() = content.assets.table;  // the same shared assets, not copies
    // The callbacks run after this function has returned, so they share ownership of one context
    // instead of referring to a local.
    auto context = std::make_shared<const SceneContext>(content.scene_context(registry));
    std::vector<host::SceneEntry> entries;
    for (const SceneSource& source : content.scenes) {
        // The callback holds a reference to the SceneSource, so content.scenes must not be resized
        // or moved while the runtime can load scenes.
        entries.push_back(
            {source.name, [&source, context, screen_aspect](host::Scene& scene) {
                 // An unreadable scene still gets an entry, which keeps the build indices right;
                 // the failure comes when that scene is loaded.
                 if (!source.doc) throw std::runtime_error(source.file + " could not be read");
                 // Each load has its own diagnostics, and the exception carries only the first of
                 // them.
                 Diagnostics diags;
                 if (!instantiate_scene(*source.doc, source.file, *context, scene, diags)) {
                     throw std::runtime_error(diags.items().front().format());
                 }
                 // The cameras exist only once the scene is instantiated, so the aspect is set
                 // last and replaces the authored one. A picture of 1080 by 1920 gives 0.5625.
                 if (!screen_aspect) return;
                 std::vector<host::Camera*> cameras;
                 scene.find_components(cameras, true);
                 for (host::Camera* camera : cameras)
                     camera->aspect = *screen_aspect;
             }});
    }
    runtime.scenes().set_build(std::move(entries));
}

}  // namespace scenefile
