/*
 * Reads a content folder, checks it against the registered component types and reports on two
 * streams: problems go to `err` and end the run as failed, quality lines and totals go to `out`.
 */
#include "app/commands.hpp"
#include "scenefile/content.hpp"
#include "tracking/quality.hpp"

namespace app {

int run_check(const std::filesystem::path& content_dir, const host::TypeRegistry& registry,
              std::ostream& out, std::ostream& err) {
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(content_dir, diags);
    scenefile::CheckCounts counts;
    if (content) counts = scenefile::check_content(*content, registry, diags);
    if (!diags.empty()) {
        err << diags.to_string();
        err << "failed: " << diags.total() << (diags.total() == 1 ? " problem" : " problems")
            << '\n';
        return kExitFailed;
    }
    // `content` is dereferenced without a test from here on, so read_content must leave a
    // diagnostic whenever it returns nothing.
    for (const auto& t : content->build.targets)
        if (const auto image = content->root.resolve(t.image).path)
            out << tracking::quality_report(scenefile::printable(t.name), *image) << '\n';
    out << "ok: " << counts.scenes << " scenes, " << counts.objects << " objects, "
        << counts.components << " components, " << counts.materials << " materials\n";
    return kExitOk;
}

}  // namespace app
