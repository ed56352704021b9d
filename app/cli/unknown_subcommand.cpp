/*
 * Compares the first argument with the parser's subcommand names and words an error when none
 * matches exactly.
 */
#include "app/cli/unknown_subcommand.hpp"

#include <string_view>
#include <vector>

#include "scenefile/suggest.hpp"

namespace app {

std::string unknown_subcommand(CLI::App& cli, int argc, const char* const* argv) {
    if (argc < 2 || argv[1][0] == '-' || argv[1][0] == '\0') return "";
    const std::string_view word = argv[1];
    std::vector<std::string> names;
    for (const CLI::App* command : cli.get_subcommands({}))
        names.push_back(command->get_name());
    // The views point into the strings of `names`, so they are taken only once that vector is
    // complete and must not outlive it.
    std::vector<std::string_view> candidates(names.begin(), names.end());
    for (const std::string_view name : candidates)
        if (name == word) return "";
    return "error: unknown subcommand \"" + std::string(word) + "\"" +
           scenefile::did_you_mean(word, candidates) + "\nRun with --help for the subcommands.\n";
}

}  // namespace app
