/*
 * Keeps a run's outputs from landing on its inputs or on each other. Paths become entries holding
 * two spellings and, where something exists, a device and inode pair; a claim is compared with
 * what was registered so far, then its kind and folder are checked. Inputs must therefore be added
 * before outputs are claimed. An empty string means accepted, and a refused claim is not recorded.
 */
#include "output/output_rule.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "output/place.hpp"

namespace output {

namespace fs = std::filesystem;

namespace {

bool within(const fs::path& inner, const fs::path& folder) {
    // Compares whole components, so /a/bc is not inside /a/b though the text begins alike; a
    // folder counts as inside itself.
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), inner.begin(), inner.end());
    return end == folder.end();
}

// The nearest folder at or above `folder` that exists.
fs::path existing_ancestor(fs::path folder) {
    std::error_code ec;
    while (!fs::exists(folder, ec) && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

}  // namespace

OutputRule::Entry OutputRule::entry(const fs::path& path, std::string what, bool folder) {
    std::error_code ec;
    Entry e{.place = place_of(path),
            .resolved = fs::weakly_canonical(fs::absolute(path, ec), ec),
            .id = std::nullopt,
            .what = std::move(what),
            .folder = folder};
    struct stat st {};
    // stat follows links, so symlinks and hard links to one file share the pair; a path that does
    // not exist yet has none.
    if (::stat(e.place.c_str(), &st) == 0) e.id = std::pair(st.st_dev, st.st_ino);
    return e;
}

void OutputRule::add_input(const fs::path& path, std::string what) {
    inputs_.push_back(entry(path, std::move(what), false));
}

void OutputRule::add_input_folder(const fs::path& folder, std::string what) {
    inputs_.push_back(entry(folder, std::move(what), true));
}

std::string OutputRule::clash(const Entry& e) const {
    // Two empty ids would compare equal, hence the test of e.id: two new files are not the same
    // file.
    const auto same = [&e](const Entry& other) {
        return e.place == other.place || e.resolved == other.resolved ||
               e.place == other.resolved || e.resolved == other.place || (e.id && e.id == other.id);
    };
    for (const Entry& input : inputs_) {
        if (same(input))
            return "expected a path that is not an input of the run, found " + input.what;
        if (input.folder && (within(e.place, input.resolved) || within(e.resolved, input.resolved)))
            return "expected a path outside " + input.what + " " + input.resolved.string() +
                   ", found one inside it";
    }
    // Lying inside another output's folder is no clash, so files can be claimed within a claimed
    // folder.
    for (const Entry& output : outputs_)
        if (same(output))
            return "expected a path no other output of the run writes, found the one of " +
                   output.what;
    return {};
}

bool OutputRule::in_claimed_folder(const fs::path& place) const {
    return std::any_of(outputs_.begin(), outputs_.end(),
                       [&place](const Entry& o) { return o.folder && within(place, o.place); });
}

std::string OutputRule::claim(Entry e) {
    if (std::string p = clash(e); !p.empty()) return p;
    if (std::string p = kind_problem(e.place, e.folder); !p.empty()) return p;
    std::error_code ec;
    const bool exists = fs::exists(e.place, ec);
    if (e.folder && !exists && fs::is_symlink(e.place, ec))
        return "expected a folder or a new name, found a symlink that points nowhere";
    fs::path folder = e.folder && exists ? e.place : e.place.parent_path();
    // Folders still to be created are climbed over: with only /out present, claiming the folder
    // /out/run checks /out, and so does claiming the file /out/run/a.png afterwards. A file
    // elsewhere has its direct parent checked.
    if (e.folder || in_claimed_folder(folder)) folder = existing_ancestor(folder);
    if (std::string p = folder_problem(folder); !p.empty()) return p;
    outputs_.push_back(std::move(e));
    return {};
}

std::string OutputRule::claim_file(const fs::path& path, std::string what) {
    return claim(entry(path, std::move(what), false));
}

std::string OutputRule::claim_folder(const fs::path& path, std::string what) {
    return claim(entry(path, std::move(what), true));
}

std::string OutputRule::check_file(const fs::path& path) const {
    // Records nothing and leaves kind and folder unchecked; the empty name does not show, as the
    // messages name the other entry.
    return clash(entry(path, {}, false));
}

}  // namespace output
