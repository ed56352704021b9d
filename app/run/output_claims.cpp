/*
 * Names a run's script and content folder to an output rule as inputs, then puts each requested
 * output to that rule. An empty answer grants the claim; other text is the reason printed after
 * the flag and path.
 */
#include "app/run/output_claims.hpp"

#include <string>

namespace app {

output::OutputRule scripted_run_rule(const std::filesystem::path& script,
                                     const std::filesystem::path& content) {
    output::OutputRule rule;
    rule.add_input(script, "the session script");
    rule.add_input_folder(content, "the content folder");
    return rule;
}

bool claim_output(output::OutputRule& rule, const std::filesystem::path& path,
                  std::string_view flag, std::ostream& err, bool folder) {
    const std::string what(flag);
    const std::string problem =
        folder ? rule.claim_folder(path, what) : rule.claim_file(path, what);
    if (problem.empty()) return true;
    err << "error: " << flag << ' ' << path.string() << ": " << problem << '\n';
    return false;
}

}  // namespace app
