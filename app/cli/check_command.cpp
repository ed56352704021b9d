#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/check_command.hpp"
#include "app/cli/handed_on.hpp"
#include "app/cli/watch.hpp"
#include "render/builtin_material_shaders.hpp"
#include "render/layout_check.hpp"
#include "render/shader_check.hpp"
#include "scenefile/content.hpp"
#include "scenefile/shader_presence.hpp"
#include "tracking/error.hpp"
#include "tracking/look_alikes.hpp"
#include "tracking/quality.hpp"
#include "tracking/target_model.hpp"

namespace app {

namespace {

std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A path that names nothing is a typo, not content with problems.
bool refuse_missing_folder(const std::filesystem::path& folder, std::ostream& err) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(std::filesystem::symlink_status(folder, ec)))
        return false;
    err << "error: " << folder.string() << ": no such folder\n";
    return true;
}

// The build's target pictures, read once for the checks that look at them.
// A picture the tracker cannot decode fails every run that tracks (run and
// demo refuse it), so it is an error here too, at its entry.
struct TargetPictures {
    std::vector<std::string> names;
    std::vector<cv::Mat> greys;
};

TargetPictures read_target_pictures(const scenefile::Content& content,
                                    scenefile::Diagnostics& diags) {
    TargetPictures pictures;
    const auto& targets = content.build.targets;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto image = content.root.resolve(targets[i].image).path;
        if (!image) continue;  // the content check has said why
        try {
            pictures.greys.push_back(tracking::read_grey(*image));
            pictures.names.push_back(scenefile::printable(targets[i].name));
        } catch (const tracking::TrackingError& e) {
            diags.add(scenefile::kBuildFile,
                      scenefile::child_pointer(scenefile::child_pointer("/targets", i), "image"),
                      "expected a picture the tracker can read, found " + std::string(e.what()));
        }
    }
    return pictures;
}

// Every check of loaded content, its diagnostics in this order: content,
// shader presence, shaders, layout, target pictures. Compiling the shaders
// waits longest (the GL driver's start, two thirds of a small package's
// check), so it runs beside the layout and picture checks, into
// diagnostics of its own merged in its place.
TargetPictures check_loaded(const scenefile::Content& content, const host::TypeRegistry& registry,
                            scenefile::CheckCounts& counts, scenefile::Diagnostics& diags) {
    counts = scenefile::check_content(content, registry, diags);
    // The renderer has no built-in material shaders: every shader is content.
    scenefile::check_shaders_provided(content, render::builtin_material_shader_names(), diags);
    auto shaders = std::async(std::launch::async, [&content] {
        scenefile::Diagnostics found;
        render::check_shaders(content, found);  // compiled and linked, with the GL log
        return found;
    });
    scenefile::Diagnostics later;
    render::check_layout(content, registry, later);  // on the build's screens
    TargetPictures pictures = read_target_pictures(content, later);
    diags.append(shaders.get());
    diags.append(later);
    return pictures;
}

}  // namespace

int run_check(const std::filesystem::path& content_dir, const host::TypeRegistry& registry,
              bool werror, std::ostream& out, std::ostream& err) {
    if (refuse_missing_folder(content_dir, err)) return kExitFailed;
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(content_dir, diags);
    scenefile::CheckCounts counts;
    TargetPictures pictures;
    if (content) pictures = check_loaded(*content, registry, counts, diags);
    if (!diags.empty()) err << scenefile::format_content_report(content.get(), content_dir, diags);
    const std::size_t warnings = diags.warnings();
    if (diags.errors() > 0 || (werror && warnings > 0)) {
        err << "failed: " << count(diags.errors(), "error", "errors");
        if (warnings > 0)
            err << ", " << count(warnings, "warning", "warnings")
                << (werror ? " (--werror: warnings are errors)" : "");
        err << '\n';
        return kExitFailed;
    }
    for (std::size_t i = 0; i < pictures.greys.size(); ++i)
        out << tracking::quality_report(pictures.names[i], pictures.greys[i]) << '\n';
    for (const auto& line : tracking::look_alike_warnings(pictures.names, pictures.greys))
        out << line << '\n';
    out << "ok: " << counts.scenes << " scenes, " << counts.objects << " objects, "
        << counts.components << " components, " << counts.materials << " materials";
    if (warnings > 0) out << ", " << count(warnings, "warning", "warnings");
    out << '\n';
    return kExitOk;
}

Command add_check_command(CLI::App& cli, const host::TypeRegistry& registry) {
    struct Flags {
        std::string content;
        bool werror = false;
        bool watch = false;
    };
    auto flags = std::make_shared<Flags>();
    CLI::App* check = cli.add_subcommand("check", handed_on_summary("check"));
    check->add_option("content", flags->content, "Content folder (with build.json)")->required();
    check->add_flag("--werror", flags->werror, "Treat warnings as errors (exit 1)");
    check->add_flag("--watch", flags->watch, watch_flag_help);
    return {check, [&registry, flags](std::ostream& out, std::ostream& err) {
                return run_or_watch(
                    flags->watch, {.folders = {flags->content}},
                    [&](std::ostream& o, std::ostream& e) {
                        return run_check(flags->content, registry, flags->werror, o, e);
                    },
                    out, err);
            }};
}

}  // namespace app
