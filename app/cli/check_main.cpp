// arprint-check: the front `arprint` hands it `check`, which compiles the
// shaders and measures the target pictures but reads no video and decodes
// no other picture format, so it loads neither of their libraries.

#include "app/cli/check_command.hpp"
#include "app/cli/command_line.hpp"

int main(int argc, char** argv) {
    return app::run_command_line(
        [](CLI::App& cli, const host::TypeRegistry& registry) {
            return std::vector<app::Command>{app::add_check_command(cli, registry)};
        },
        argc, argv);
}
