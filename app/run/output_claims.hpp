#pragma once
// The output rule as the commands use it: a run's inputs named once, then
// each output claimed by the flag that asked for it, every refusal printed
// as "error: FLAG PATH: why" before any work starts (see
// output/output_rule.hpp for what is refused).

#include <filesystem>
#include <ostream>
#include <string_view>

#include "output/output_rule.hpp"

namespace app {

// A rule that knows the inputs every scripted run reads.
output::OutputRule scripted_run_rule(const std::filesystem::path& script,
                                     const std::filesystem::path& content);

// Claims a file (a folder with `folder`); false after printing why not.
bool claim_output(output::OutputRule& rule, const std::filesystem::path& path,
                  std::string_view flag, std::ostream& err, bool folder = false);

}  // namespace app
