// arprint: check, list and play authored content.

#include <CLI/CLI.hpp>
#include <iostream>
#include <vector>

#include "app/cli/commands.hpp"
#include "app/run/all_components.hpp"

int main(int argc, char** argv) {
    host::TypeRegistry registry;
    app::register_all_components(registry);

    CLI::App cli{"arprint: augmented-reality companion for printed pictures"};
    cli.require_subcommand(1);
    const std::vector<app::Command> commands = {
        app::add_components_command(cli, registry),
        app::add_check_command(cli, registry),
        app::add_play_command(cli, registry),
        app::add_track_command(cli),
        app::add_render_command(cli, registry),
        app::add_demo_command(cli, registry),
        app::add_run_command(cli, registry),
        app::add_report_command(cli),
        app::add_new_command(cli),
        app::add_schema_command(cli, registry),
    };

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);  // prints help or the error
        return code == 0 ? app::kExitOk : app::kExitUsage;
    }

    try {
        for (const app::Command& command : commands)
            if (command.subcommand->parsed()) return command.run(std::cout, std::cerr);
        return app::kExitUsage;  // require_subcommand(1) leaves no other way here
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return app::kExitFailed;
    }
}
