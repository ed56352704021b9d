#pragma once
// The output rule of one run. A command names its inputs (the script, the
// content folder, the clip, the calibration, the target pictures) and then
// claims each output before any work starts; a claim is refused when the
// output is an input, lies in an input folder, is another output of the
// run, is something other than a regular file or a folder (a FIFO, a
// device, a socket), or has no writable folder to go in. Paths are compared
// as the file system resolves them (see place.hpp), so a symlink or `..`
// does not hide a clash. The files themselves are written with AtomicFile.
//
//   output::OutputRule rule;
//   rule.add_input(script, "the session script");
//   rule.add_input_folder(content, "the content folder");
//   if (std::string p = rule.claim_file(video, "--video"); !p.empty()) → "error: --video V: " + p

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace output {

class OutputRule {
public:
    // `what` names the input in refusals ("the session script").
    void add_input(const std::filesystem::path& path, std::string what);
    // The folder and everything below it.
    void add_input_folder(const std::filesystem::path& folder, std::string what);

    // "" and the file is claimed, or why it may not be written. Its folder
    // must exist, unless it lies in a claimed output folder.
    std::string claim_file(const std::filesystem::path& path, std::string what);
    // "" and the folder is claimed, or why not. A missing folder is fine
    // when the nearest folder above it that exists is writable.
    std::string claim_folder(const std::filesystem::path& path, std::string what);

    // For a file made inside a claimed folder as the run goes (a frame):
    // "" unless it is an input or another claimed output. Claims nothing;
    // safe to call from several threads once the claims are made.
    std::string check_file(const std::filesystem::path& path) const;

private:
    struct Entry {
        std::filesystem::path place;                // see place_of
        std::filesystem::path resolved;             // with the last name's symlink followed too
        std::optional<std::pair<dev_t, ino_t>> id;  // when it exists
        std::string what;
        bool folder = false;
    };
    static Entry entry(const std::filesystem::path& path, std::string what, bool folder);
    std::string clash(const Entry& e) const;
    std::string claim(Entry e);
    bool in_claimed_folder(const std::filesystem::path& place) const;

    std::vector<Entry> inputs_, outputs_;
};

}  // namespace output
