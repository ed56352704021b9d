#pragma once
// A cache of target features on disk, so a large target set loads without
// extracting every picture's features again.
//
// One file per target image, named after a hash of the image's absolute
// path, holding what detection needs (keypoint positions, descriptors,
// track points; the grey image is decoded again from the picture) and what
// it was made from: the detector and descriptor by name, the image's size
// and modification time and the settings that shape a model. A checksum
// covers the payload. A file whose key or checksum does not match, or that
// is short or malformed in any way, is ignored and rewritten, and the
// notice is told why; a cache folder that cannot be written only costs the
// speed.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tracking/settings.hpp"
#include "tracking/target_model.hpp"

namespace tracking {

class FeatureCache {
public:
    // One line: which file was not used, why, and that it is rebuilt.
    using Notice = std::function<void(const std::string&)>;

    explicit FeatureCache(std::filesystem::path dir, Notice notice = {})
        : dir_(std::move(dir)), notice_(std::move(notice)) {}
    // $XDG_CACHE_HOME/arprint/targets, or ~/.cache/arprint/targets.
    static std::optional<FeatureCache> user_default(Notice notice = {});

    // The model of `image`, from the cache when it holds a current one;
    // otherwise made (load_target) and written for the next time.
    TargetModel load(std::string name, const std::filesystem::path& image, float width_m,
                     const TrackerSettings& settings) const;

    std::filesystem::path file_for(const std::filesystem::path& image) const;
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    Notice notice_;
};

}  // namespace tracking
