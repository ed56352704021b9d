/*
 * Supplies the target pictures and backgrounds from files installed on the system, and loads them
 * as three-channel images. The two lists are built on first use and then shared by reference, and
 * cases refer to their entries by index. missing_packages walks the same lists, so a caller can
 * learn what to install before reading_colour meets an absent file.
 */
#include "heldout_scenes.hpp"

#include <algorithm>

#include <opencv2/imgcodecs.hpp>

#include "tracking/printed_picture.hpp"

namespace bench::heldout {

namespace {

const std::filesystem::path kPuzzles = "/usr/share/palapeli/collection";
const std::filesystem::path kPlotData = "/usr/share/matplotlib/mpl-data/sample_data";
const std::filesystem::path kWallpapers = "/usr/share/backgrounds";

// Which package each folder comes from, for the message when it is missing.
std::string package_of(const std::filesystem::path& file) {
    // Only the parent folder is compared. Any folder other than the first two falls through to the
    // wallpapers package, so a source from a new folder needs its own line here.
    const std::string dir = file.parent_path().string();
    if (dir == kPuzzles.string()) return "palapeli-data";
    if (dir == kPlotData.string()) return "python-matplotlib-data";
    return "lomiri-wallpapers-16.04";
}

}  // namespace

// Order matters: a case stores an index into this list, so inserting an entry in the middle
// changes which picture existing cases use.
const std::vector<Source>& pictures() {
    static const std::vector<Source> all{
        {kPuzzles / "castle-maintenon.jpg", "castle", "scene photo (architecture)"},
        {kPuzzles / "cincinnati-bridge.jpg", "bridge", "night scene photo"},
        {kPuzzles / "citrus-fruits.jpg", "citrus", "repeated pattern"},
        {kPuzzles / "european-honey-bee.jpg", "bee", "nature close-up"},
        {kPuzzles / "panther-chameleon-female.jpg", "chameleon", "nature photo, portrait"},
        {kPlotData / "grace_hopper.jpg", "hopper", "portrait photo"},
        {kPlotData / "logo2.png", "mpl-logo", "wide logo, large lettering"},
        {kPlotData / "Minduka_Present_Blue_Pack.png", "present", "small clip-art, transparent"},
        {kWallpapers / "friends_by_Aitzol_Berasategi.jpg", "dogs", "dogs at a wooden window"},
        {kWallpapers / "Picture_0B_by_freespace.jpg", "fig", "low-texture still life"},
    };
    return all;
}

const std::vector<Source>& backgrounds() {
    static const std::vector<Source> all{
        {kWallpapers / "Picture_1A_by_freespace.jpg", "brushes", "paint brushes"},
        {kWallpapers / "Dragonfly_by_Bolly.jpg", "foliage", "foliage"},
        {kWallpapers / "Wine_by_Jakkub_Mede.jpg", "room", "furniture and bottles"},
        {kWallpapers / "life_by_Aitzol_Berasategi.jpg", "stream", "rocks and trees"},
        {kWallpapers / "seeding_by_Clements_Engelhardt.jpg", "seeds", "a field of seed heads"},
    };
    return all;
}

std::vector<std::string> missing_packages() {
    std::vector<std::string> missing;
    for (const auto* list : {&pictures(), &backgrounds()})
        for (const Source& s : *list)
            if (!std::filesystem::exists(s.file)) missing.push_back(package_of(s.file));
    // unique drops only neighbouring duplicates, hence the sort: two absent puzzles and one absent
    // wallpaper give two names.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    return missing;
}

cv::Mat read_colour(const std::filesystem::path& file) {
    // Read unchanged first because IMREAD_COLOR would drop the alpha channel. Files without one
    // are read again, which turns grey images into BGR too. An unreadable file comes back as an
    // empty image, not an exception.
    const cv::Mat raw = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    if (raw.channels() == 4) return tracking::on_paper(raw);
    return cv::imread(file.string(), cv::IMREAD_COLOR);
}

}  // namespace bench::heldout
