#pragma once
// `arprint new DIR`: writes a minimal working package into DIR: build.json,
// a launch scene with the splash, a main scene with the shell (six
// onboarding panels, settings with the sound toggle, about, rules), an AR
// camera, one target (`Target_A`, a licensed demo picture) with its
// found/lost reaction and a quad that a Timeline fades in, the default
// shaders, and main.session, which passes. A DIR that exists and is not an
// empty folder is refused; the package appears whole or not at all.

#include <filesystem>
#include <map>
#include <ostream>
#include <string_view>

#include "app/cli/command.hpp"

namespace app {

// The package's files by their path inside it.
std::map<std::string, std::string_view> new_package_files();

int run_new(const std::filesystem::path& folder, std::ostream& out, std::ostream& err);

Command add_new_command(CLI::App& cli);

}  // namespace app
