// arprint: check, list and play authored content.

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/all_components.hpp"
#include "app/commands.hpp"
#include "app/pipeline.hpp"
#include "app/render_command.hpp"
#include "app/run_command.hpp"
#include "app/session_script.hpp"
#include "app/track_command.hpp"

namespace {

// A flag read by the session script's own rules, so both accept the same
// numbers; a refusal is a usage error naming the flag.
template <class T>
T flag_value(const std::string& flag, const std::string& text,
             std::optional<T> (*parse)(std::string_view, std::string&)) {
    // `parse` fills `problem` when it returns no value. ValidationError is a CLI::ParseError and
    // the option callbacks run inside cli.parse, so main catches it there and exits with
    // kExitUsage before a command has started.
    std::string problem;
    const std::optional<T> value = parse(text, problem);
    if (!value) throw CLI::ValidationError(flag, problem);
    return *value;
}

}  // namespace

// Declares the subcommands, parses the command line, then hands the chosen one to its function in
// `app`. CLI11 writes through references into the locals declared here, and the callbacks capture
// them too, so they must stay in scope until cli.parse has returned; their values count only after
// that.
int main(int argc, char** argv) {
    host::TypeRegistry registry;
    // Filled before a command runs: components, check, play, render, demo and run are given the
    // registry, while track and report do without.
    app::register_all_components(registry);

    CLI::App cli{"arprint: augmented-reality companion for printed pictures"};
    // Exactly one subcommand; parsing fails without it. The dispatch at the end leans on this, as
    // it runs play without testing for it.
    cli.require_subcommand(1);

    bool components_json = false, components_markdown = false;
    CLI::App* components =
        cli.add_subcommand("components", "Describe every component type and its fields");
    CLI::Option* json_flag =
        components->add_flag("--json", components_json, "Print JSON instead of a table");
    // An exclusion works both ways in CLI11, so --json with --markdown is a usage error whichever
    // comes first, and the order of the two tests in the dispatch cannot matter. json_flag has to
    // exist before this call.
    components
        ->add_flag("--markdown", components_markdown,
                   "Print the reference page docs/components.md (make docs)")
        ->excludes(json_flag);

    std::string check_dir;
    CLI::App* check =
        cli.add_subcommand("check", "Check a content folder and report every problem");
    check->add_option("content", check_dir, "Content folder (with build.json)")->required();
    bool werror = false;
    check->add_flag("--werror", werror, "Treat warnings as errors (exit 1)");

    app::PlayOptions play_options;
    // Paths are read as plain strings and copied into the option structs after parsing. `trace` is
    // empty when the flag is absent, so trace_option's count tells whether it was given.
    std::string play_dir, script, trace;
    CLI::App* play = cli.add_subcommand("play", "Run content headless under a session script");
    play->add_option("content", play_dir, "Content folder (with build.json)")->required();
    play->add_option("--script", script, "Session script")->required();
    CLI::Option* trace_option =
        play->add_option("--trace", trace, "Write one JSON line per frame to this file")
            ->check(
                [](const std::string& path) {
                    // CLI11 takes an empty result as accepted and other text as the reason for a
                    // refusal, so an empty --trace path ends as a usage error instead of a run
                    // with nowhere to write.
                    return path.empty() ? "expected a file path, found an empty one" : "";
                },
                "")
            ->type_name("PATH");
    // Taken as text so that parse_fps, not CLI11's own number conversion, decides what is valid.
    // The callback runs only when the flag is given; otherwise play_options.fps stays empty and
    // the script's rate holds.
    play->add_option_function<std::string>(
            "--fps",
            [&](const std::string& s) {
                play_options.fps = flag_value("--fps", s, app::parse_fps);
            },
            "Frames per second, 1 to 1000 (overrides the script's fps)")
        ->type_name("N");
    // As with --fps, an optional left empty shows that no seed was given, which a plain number
    // could not.
    play->add_option_function<std::string>(
            "--seed",
            [&](const std::string& s) {
                play_options.seed = flag_value("--seed", s, app::parse_seed);
            },
            "Random seed (overrides the script's seed)")
        ->type_name("N");
    play->add_flag("--quiet", play_options.quiet, "Do not stream the log to stderr");
    play->add_flag("--narrate", play_options.narrate,
                   "Also print each scripted event, scene switch and opened link to stderr");
    play->add_flag("--strict", play_options.strict,
                   "Fail when an error is logged that no \"expect errors\" line accounts for");
    std::string trace_values;
    CLI::Option* trace_values_option =
        play->add_option("--trace-values", trace_values,
                         "A file of values (one per line, as after \"expect\") to record in "
                         "each trace line; needs --trace")
            ->type_name("FILE");

    app::TrackOptions track_options;
    CLI::App* track = app::add_track_command(cli, track_options);
    // The rule of --trace under a name, shared by the report paths of render, play and report. It
    // captures nothing, so CLI11 can keep copies of it.
    const auto non_empty = [](const std::string& path) {
        return path.empty() ? "expected a file path, found an empty one" : "";
    };
    app::RenderOptions render_options;
    std::string render_dir, render_script, render_out, render_video;
    CLI::App* render_cmd =
        cli.add_subcommand("render", "Run content headless and write PNG frames (and an MP4)");
    render_cmd->add_option("content", render_dir, "Content folder (with build.json)")->required();
    render_cmd->add_option("--script", render_script, "Session script")->required();
    render_cmd->add_option("--out", render_out, "Folder for the PNG frames")->required();
    CLI::Option* render_video_option =
        render_cmd->add_option("--video", render_video, "Also write an MP4 (needs ffmpeg)")
            ->type_name("FILE");
    render_cmd
        ->add_option_function<std::string>(
            "--size",
            [&](const std::string& s) {
                // Without the flag, width and height keep the values RenderOptions starts with, so
                // the default named in the help text has to be kept in step with that struct by
                // hand.
                std::string problem;
                if (!app::parse_size(s, render_options.width, render_options.height, problem))
                    throw CLI::ValidationError("--size", problem);
            },
            "Picture size, default 720x1280")
        ->type_name("WxH");
    std::string render_report;
    CLI::Option* render_report_option =
        render_cmd
            ->add_option("--report", render_report,
                         "Also write the run's report page, with thumbnails at its marks, here")
            ->check(non_empty, "")
            ->type_name("PATH");
    render_cmd->add_flag("--quiet", render_options.quiet,
                         "Do not stream the log or the progress bar to stderr");

    app::PipelineOptions demo_options;
    std::string demo_dir, demo_script, demo_video, demo_out;
    CLI::App* demo_cmd = cli.add_subcommand(
        "demo",
        "Run content on a recorded camera clip through tracker and renderer: MP4, "
        "contact sheet and report page");
    demo_cmd->add_option("content", demo_dir, "Content folder (with build.json)")->required();
    demo_cmd->add_option("--script", demo_script, "Session script of the taps")->required();
    demo_cmd->add_option("--video", demo_video, "The camera clip")->required()->type_name("FILE");
    demo_cmd->add_option("--out", demo_out, "Folder for demo.mp4, demo-contact.png, demo.html")
        ->required();
    demo_cmd
        ->add_option_function<std::string>(
            "--size",
            [&](const std::string& s) {
                std::string problem;
                if (!app::parse_size(s, demo_options.width, demo_options.height, problem))
                    throw CLI::ValidationError("--size", problem);
            },
            "Picture size, default 360x640")
        ->type_name("WxH");
    demo_cmd->add_flag("--quiet", demo_options.quiet, "Do not show the progress bar");
    demo_cmd->add_flag("--no-video", demo_options.no_video, "Do not write the MP4");

    app::RunOptions run_options;
    std::string run_dir;
    CLI::App* run_cmd = cli.add_subcommand(
        "run",
        "Run content in a window on a live camera or a video (exit 1 when there is no "
        "display or camera)");
    run_cmd->add_option("content", run_dir, "Content folder (with build.json)")->required();
    CLI::Option* run_camera =
        run_cmd->add_option("--camera", run_options.camera, "Camera number (default 0)")
            ->check(CLI::NonNegativeNumber);
    // The clip takes the camera's place, so --video together with --camera is a usage error.
    run_cmd->add_option("--video", run_options.video, "Play this clip as the camera")
        ->type_name("FILE")
        ->excludes(run_camera);
    // PositiveNumber wants more than zero, so 0 is refused and `--frames 1` is the shortest run
    // that can be asked for.
    run_cmd->add_option("--frames", run_options.frames, "Close the window after N frames")
        ->check(CLI::PositiveNumber);
    run_cmd->add_flag("--quiet", run_options.quiet, "Do not stream the log to stderr");
    std::string report;
    // This option belongs to play, not to run just above; it uses non_empty, which is declared
    // only after play's other options.
    CLI::Option* report_option =
        play->add_option("--report", report, "Write the run's report page (one HTML file) here")
            ->check(non_empty, "")
            ->type_name("PATH");
    std::string report_trace, report_page;
    CLI::App* report_command =
        cli.add_subcommand("report", "Write the report page of a trace written by play --trace");
    report_command->add_option("trace", report_trace, "Trace file (JSON lines)")
        ->required()
        ->check(non_empty, "");
    report_command->add_option("-o,--output", report_page, "The HTML page to write")
        ->required()
        ->check(non_empty, "")
        ->type_name("PATH");

    // Parsing has its own try block so that a wrong command line exits with 2 and a failing
    // command with 1. --help arrives as an exception too, with code 0; CLI11's other codes are
    // folded into kExitUsage.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);  // prints help or the error
        return code == 0 ? app::kExitOk : app::kExitUsage;
    }

    try {
        // parsed() is true for the chosen subcommand alone, so the order of these tests is free,
        // except that play has to stay last because it has no test.
        if (components->parsed())
            return app::run_components(registry,
                                       components_json       ? app::ComponentsFormat::Json
                                       : components_markdown ? app::ComponentsFormat::Markdown
                                                             : app::ComponentsFormat::Table,
                                       std::cout);
        if (check->parsed())
            return app::run_check(check_dir, registry, werror, std::cout, std::cerr);
        if (track->parsed()) return app::run_track(track_options, std::cout, std::cerr);
        if (run_cmd->parsed()) {
            run_options.content = run_dir;
            return app::run_window(run_options, registry, std::cout, std::cerr);
        }
        if (demo_cmd->parsed()) {
            demo_options.content = demo_dir;
            demo_options.script = demo_script;
            demo_options.video = demo_video;
            demo_options.out = demo_out;
            return app::run_pipeline(demo_options, registry, std::cout, std::cerr);
        }
        if (render_cmd->parsed()) {
            render_options.content = render_dir;
            render_options.script = render_script;
            render_options.out = render_out;
            // count() is 0 when the flag was absent, and the field is then left as it was instead
            // of becoming an empty path.
            if (render_video_option->count() > 0) render_options.video = render_video;
            if (render_report_option->count() > 0) render_options.report = render_report;
            return app::run_render(render_options, registry, std::cout, std::cerr);
        }
        if (report_command->parsed())
            return app::run_report(report_trace, report_page, std::cout, std::cerr);
        // Reached when no other subcommand matched, so this must be play. A new subcommand needs
        // its own test above, or it would run as play with an empty content path.
        play_options.content = play_dir;
        play_options.script = script;
        if (trace_option->count() > 0) play_options.trace = trace;
        if (trace_values_option->count() > 0) play_options.trace_values = trace_values;
        if (report_option->count() > 0) play_options.report = report;
        return app::run_play(play_options, registry, std::cout, std::cerr);
    } catch (const std::exception& e) {
        // An exception that leaves a command becomes one line on stderr and exit code 1, the same
        // code as a failed check.
        std::cerr << "error: " << e.what() << '\n';
        return app::kExitFailed;
    }
}
