// make_sequence: writes a synthetic camera sequence with exact ground truth.
//   make_sequence --condition perspective --out DIR [--frames 90] [--seed 1] [--picture IMAGE]
//                 [--background PHOTO] [--camera] [--width SHARE]
// DIR receives picture.png (the target), frames/frame_0000.png ... and truth.jsonl,
// one line per frame: {"frame": i, "corners": [[x,y] x4] or null, "fully_visible": bool}.
// `arprint track --target T=DIR/picture.png:0.2 --images DIR/frames` then runs on it.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include <opencv2/imgcodecs.hpp>

#include "tracking/error.hpp"
#include "tracking/synth/sequence.hpp"
#include "tracking/target_model.hpp"

// Reads the options, then settles the target picture and optional background, from the given files
// or, for the picture, generated from the seed. These go with the look settings into one sequence
// object, which the loop asks for frames by index. Each frame is saved as a PNG and its corners as
// one JSON line, so line i of the truth file describes frame i. An exception on the way ends the
// run with exit code 1.
int main(int argc, char** argv) {
    using namespace tracking;
    CLI::App cli{"Write a synthetic tracking sequence with ground-truth corners"};
    std::string condition_name, out_dir, picture_file, background_file;
    synth::Look look;
    int frames = 90;
    std::uint64_t seed = 1;
    std::vector<std::string> names;
    // The option check and the later lookup both go through this one list, so a condition added to
    // it becomes selectable without other changes here.
    for (auto c : synth::kAllConditions)
        names.emplace_back(synth::condition_name(c));
    cli.add_option("--condition", condition_name, "One of the conditions")
        ->required()
        ->check(CLI::IsMember(names));
    cli.add_option("--out", out_dir, "Output folder")->required();
    cli.add_option("--frames", frames, "Number of frames")->check(CLI::Range(1, 100000));
    cli.add_option("--seed", seed, "Seed of the picture, background and noise");
    cli.add_option("--picture", picture_file, "Target picture (default: a generated one)");
    cli.add_option("--background", background_file, "Photograph behind the picture");
    cli.add_flag("--camera", look.camera, "Render as a camera sees: blur, vignetting, noise, JPEG");
    cli.add_option("--width", look.width, "Picture width as a share of the frame's")
        ->check(CLI::Range(0.02, 2.0));
    // Returns from main on a bad option or on --help, so no folder or file is touched before the
    // arguments hold.
    CLI11_PARSE(cli, argc, argv);

    // The initial value is only a placeholder: the IsMember check admits just names from the list
    // searched here.
    synth::Condition condition = synth::Condition::Static;
    for (auto c : synth::kAllConditions)
        if (synth::condition_name(c) == condition_name) condition = c;
    try {
        const auto colour = [](const std::string& file) {
            // Called for its exception alone, since cv::imread reports an unreadable file by
            // returning an empty image.
            read_grey(file);  // names the file when it is no readable image
            return cv::imread(file, cv::IMREAD_COLOR);
        };
        const cv::Mat picture = picture_file.empty() ? synth::make_picture(cv::Size(400, 300), seed)
                                                     : colour(picture_file);
        if (!background_file.empty()) look.background = colour(background_file);
        const std::filesystem::path dir = out_dir;
        // Must come before the writes below, because neither cv::imwrite nor std::ofstream creates
        // folders.
        std::filesystem::create_directories(dir / "frames");
        cv::imwrite((dir / "picture.png").string(), picture);
        std::ofstream truth(dir / "truth.jsonl");
        const synth::Sequence seq(picture, condition, frames, cv::Size(640, 480), seed, look);
        for (int i = 0; i < seq.size(); ++i) {
            const synth::SynthFrame f = seq.frame(i);
            char name[32];
            // The frame limit makes 99999 the highest index, and frame_99999.png is 15 characters,
            // well within the buffer.
            std::snprintf(name, sizeof name, "frame_%04d.png", i);
            cv::imwrite((dir / "frames" / name).string(), f.image);
            // Corners start as null and stay so when the frame has no truth.
            nlohmann::json line{
                {"frame", i}, {"corners", nullptr}, {"fully_visible", f.fully_visible}};
            if (f.truth) {
                line["corners"] = nlohmann::json::array();
                // Each corner becomes a nested array, so a point at 12.5, 40 is added as
                // [12.5,40.0].
                for (const auto& c : *f.truth)
                    line["corners"].push_back({c.x, c.y});
            }
            truth << line.dump() << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
