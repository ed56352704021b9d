/*
 * Finds pairs of pictures whose normalised grey thumbnails nearly coincide and words a warning for
 * each pair. Every picture is reduced once, then compared with those after it, so a pair comes out
 * once with the lower index first. Indices are the only link back to the names, so a picture that
 * cannot be read keeps an empty slot.
 */
#include "tracking/look_alikes.hpp"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tracking/error.hpp"
#include "tracking/target_model.hpp"

namespace tracking {

namespace {

constexpr int kThumb = 32;
constexpr double kAspectTolerance = 0.03;

struct Thumb {
    cv::Mat unit;  // CV_64F, zero mean, unit length; empty for a flat picture
    double aspect = 0;
};

Thumb thumb_of(const cv::Mat& image) {
    Thumb t;
    if (image.empty()) return t;
    cv::Mat grey = image;
    if (image.channels() != 1)
        cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    // Taken before the resize, which squeezes every picture into the same square and loses its
    // shape.
    t.aspect = double(grey.cols) / grey.rows;
    cv::Mat small;
    cv::resize(grey, small, cv::Size(kThumb, kThumb), 0, 0, cv::INTER_AREA);
    small.convertTo(t.unit, CV_64F);
    // With the mean removed here and the length divided out below, the dot product of two
    // thumbnails is their correlation, from -1 to 1.
    t.unit -= cv::mean(t.unit)[0];
    const double length = cv::norm(t.unit);
    if (length < 1e-6) {
        t.unit.release();
        return t;
    }
    t.unit /= length;
    return t;
}

bool alike(const Thumb& a, const Thumb& b) {
    // Must come before the division: an empty picture has aspect 0 as well as no thumbnail.
    if (a.unit.empty() || b.unit.empty()) return false;
    // 1.50 against 1.47 is 2 % off and passes; 1.50 against 1.40 is 7 % off and does not.
    if (std::abs(a.aspect / b.aspect - 1.0) > kAspectTolerance) return false;
    return a.unit.dot(b.unit) > kLookAlikeCorrelation;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> find_look_alikes(
    const std::vector<cv::Mat>& images) {
    std::vector<Thumb> thumbs;
    for (const auto& image : images)
        thumbs.push_back(thumb_of(image));
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < thumbs.size(); ++i)
        for (std::size_t j = i + 1; j < thumbs.size(); ++j)
            if (alike(thumbs[i], thumbs[j])) out.emplace_back(i, j);
    return out;
}

std::vector<std::string> look_alike_warnings(
    const std::vector<std::pair<std::string, std::filesystem::path>>& targets) {
    std::vector<std::string> names;
    std::vector<cv::Mat> images;
    for (const auto& [name, file] : targets) {
        names.push_back(name);
        try {
            images.push_back(read_grey(file));
        } catch (const TrackingError&) {
            images.emplace_back();  // named by the quality line already
        }
    }
    return look_alike_warnings(names, images);
}

std::vector<std::string> look_alike_warnings(const std::vector<std::string>& names,
                                             const std::vector<cv::Mat>& images) {
    std::vector<std::string> out;
    // The pairs index `images`, so `names` must be at least as long.
    for (const auto& [i, j] : find_look_alikes(images))
        out.push_back("warning: targets " + names[i] + " and " + names[j] +
                      " look alike to the tracker (the same picture in grey): neither can be "
                      "told from the other, so neither will be found");
    return out;
}

}  // namespace tracking
