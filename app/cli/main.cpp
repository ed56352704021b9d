// arprint: check, list and play authored content; the commands that draw,
// track or open a window are handed on to arprint-check and arprint-full
// (handed_on.hpp).

#include <iostream>
#include <optional>

#include "app/cli/command_line.hpp"
#include "app/cli/components_command.hpp"
#include "app/cli/handed_on.hpp"
#include "app/cli/new_command.hpp"
#include "app/cli/play_command.hpp"
#include "app/cli/report_command.hpp"
#include "app/cli/schema_command.hpp"

int main(int argc, char** argv) {
    if (const std::optional<int> code = app::hand_on(argc, argv, std::cerr)) return *code;
    return app::run_command_line(
        [](CLI::App& cli, const host::TypeRegistry& registry) {
            return std::vector<app::Command>{
                app::add_components_command(cli, registry),
                app::add_handed_on(cli, "check"),
                app::add_play_command(cli, registry),
                app::add_handed_on(cli, "track"),
                app::add_handed_on(cli, "render"),
                app::add_handed_on(cli, "demo"),
                app::add_handed_on(cli, "run"),
                app::add_report_command(cli),
                app::add_new_command(cli),
                app::add_schema_command(cli, registry),
            };
        },
        argc, argv);
}
