/*
 * Writes the HTML report page of an existing trace file, naming the page after the trace's file
 * name, and adds the subcommand that asks for both paths.
 */
#include "app/cli/report_command.hpp"

#include <memory>
#include <string>

#include "app/cli/flags.hpp"
#include "app/report/report_page.hpp"
#include "app/run/output_claims.hpp"

namespace app {

int run_report(const std::filesystem::path& trace, const std::filesystem::path& page,
               std::ostream& out, std::ostream& err) {
    output::OutputRule rule;
    // Registered as an input so that the claim below can refuse a page that would overwrite the
    // trace before it is read.
    rule.add_input(trace, "the trace itself");
    if (!claim_output(rule, page, "-o", err)) return kExitFailed;
    std::string problem;
    if (!write_report(trace, page, trace.filename().string(), problem)) {
        err << "error: " << problem << '\n';
        return kExitFailed;
    }
    out << "wrote " << page.string() << '\n';
    return kExitOk;
}

Command add_report_command(CLI::App& cli) {
    struct Flags {
        std::string trace, page;
    };
    // Shared with the returned action, because the parser fills these strings only after this
    // function has returned.
    auto flags = std::make_shared<Flags>();
    CLI::App* report =
        cli.add_subcommand("report", "Write the report page of a trace written by play --trace");
    report->add_option("trace", flags->trace, "Trace file (JSON lines)")
        ->required()
        ->check(refuse_empty_path, "");
    report->add_option("-o,--output", flags->page, "The HTML page to write")
        ->required()
        ->check(refuse_empty_path, "")
        ->type_name("PATH");
    return {report, [flags](std::ostream& out, std::ostream& err) {
                return run_report(flags->trace, flags->page, out, err);
            }};
}

}  // namespace app
