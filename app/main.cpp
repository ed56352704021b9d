// arprint: check, list and play authored content.

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/all_components.hpp"
#include "app/commands.hpp"

int main(int argc, char** argv) {
    host::TypeRegistry registry;
    app::register_all_components(registry);

    CLI::App cli{"arprint: augmented-reality companion for printed pictures"};
    cli.require_subcommand(1);

    bool components_json = false;
    CLI::App* components =
        cli.add_subcommand("components", "List every component type with its fields");
    components->add_flag("--json", components_json, "Print JSON instead of a table");

    std::string check_dir;
    CLI::App* check =
        cli.add_subcommand("check", "Check a content folder and report every problem");
    check->add_option("content", check_dir, "Content folder (with build.json)")->required();

    app::PlayOptions play_options;
    std::string play_dir, script, trace;
    int fps = 0;
    std::uint64_t seed = 0;
    CLI::App* play = cli.add_subcommand("play", "Run content headless under a session script");
    play->add_option("content", play_dir, "Content folder (with build.json)")->required();
    play->add_option("--script", script, "Session script")->required();
    play->add_option("--trace", trace, "Write one JSON line per frame to this file");
    CLI::Option* fps_option =
        play->add_option("--fps", fps, "Frames per second (overrides the script's fps)")
            ->check(CLI::Range(1, 1000));
    CLI::Option* seed_option =
        play->add_option("--seed", seed, "Random seed (overrides the script's seed)")
            ->check(CLI::NonNegativeNumber);
    play->add_flag("--quiet", play_options.quiet, "Do not stream the log to stderr");
    play->add_flag("--narrate", play_options.narrate,
                   "Also print each scripted event, scene switch and opened link to stderr");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);  // prints help or the error
        return code == 0 ? app::kExitOk : app::kExitUsage;
    }

    try {
        if (components->parsed()) return app::run_components(registry, components_json, std::cout);
        if (check->parsed()) return app::run_check(check_dir, registry, std::cout, std::cerr);
        play_options.content = play_dir;
        play_options.script = script;
        if (!trace.empty()) play_options.trace = trace;
        if (fps_option->count() > 0) play_options.fps = fps;
        if (seed_option->count() > 0) play_options.seed = seed;
        return app::run_play(play_options, registry, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return app::kExitFailed;
    }
}
