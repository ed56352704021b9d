// arprint-full: every command of arprint, with the renderer, camera clips
// and tracker; the front `arprint` hands it the commands that need them.

#include "app/cli/command_line.hpp"
#include "app/cli/commands.hpp"

int main(int argc, char** argv) {
    return app::run_command_line(
        [](CLI::App& cli, const host::TypeRegistry& registry) {
            return std::vector<app::Command>{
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
        },
        argc, argv);
}
