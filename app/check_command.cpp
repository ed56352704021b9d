#include "app/commands.hpp"
#include "scenefile/content.hpp"

namespace app {

int run_check(const std::filesystem::path& content_dir, const host::TypeRegistry& registry,
              std::ostream& out, std::ostream& err) {
    scenefile::Diagnostics diags;
    const auto content = scenefile::read_content(content_dir, diags);
    scenefile::CheckCounts counts;
    if (content) counts = scenefile::check_content(*content, registry, diags);
    if (!diags.empty()) {
        err << scenefile::format_content_report(content.get(), content_dir, diags);
        err << "failed: " << diags.total() << (diags.total() == 1 ? " problem" : " problems")
            << '\n';
        return kExitFailed;
    }
    out << "ok: " << counts.scenes << " scenes, " << counts.objects << " objects, "
        << counts.components << " components, " << counts.materials << " materials\n";
    return kExitOk;
}

}  // namespace app
