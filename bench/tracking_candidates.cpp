/*
 * Finds a known picture in a frame by matching local features and fitting a homography. Plain
 * shrinks and describes the picture once, at construction; each locate then describes the frame,
 * matches the two sets and maps the picture's corners through the fit. Points pass between the
 * reduced model, the reduced frame and the full-size originals, and results leave in full-frame
 * pixels. Cascade chains two candidates behind the same interface, and nothing is carried from one
 * frame to the next.
 */
#include "tracking_candidates.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/quad.hpp"

namespace bench {

namespace {

using tracking::Quad;

// ORB's corners spread over the frame: many found with a low FAST
// threshold, then the strongest few of each cell of a 16 x 12 grid kept.
class GridOrb {
public:
    void detect_and_compute(const cv::Mat& grey, std::vector<cv::KeyPoint>& kp, cv::Mat& d) const {
        std::vector<cv::KeyPoint> all;
        orb_->detect(grey, all);
        constexpr int kCols = 16, kRows = 12, kPerCell = 12;
        std::vector<std::vector<cv::KeyPoint>> cells(kCols * kRows);
        for (const auto& k : all) {
            // On a 640 x 480 frame a cell is 40 x 40 pixels, so a corner at (130, 90) falls in
            // column 3, row 2, index 2 * 16 + 3 = 35. The min keeps a coordinate that rounds up to
            // the far edge inside the grid.
            const int cx = std::min(kCols - 1, int(k.pt.x * kCols / float(grey.cols)));
            const int cy = std::min(kRows - 1, int(k.pt.y * kRows / float(grey.rows)));
            cells[std::size_t(cy * kCols + cx)].push_back(k);
        }
        kp.clear();
        for (auto& c : cells) {
            // Corners tied with the twelfth strongest stay too. A sparse cell passes whole, and
            // its unused share goes to no other cell.
            cv::KeyPointsFilter::retainBest(c, kPerCell);
            kp.insert(kp.end(), c.begin(), c.end());
        }
        // Describing waits until after the thinning, so dropped corners cost nothing. compute may
        // remove keypoints as well, which keeps kp in step with the rows of d.
        orb_->compute(grey, kp, d);
    }

private:
    cv::Ptr<cv::ORB> orb_ = cv::ORB::create(8000, 1.2f, 8, 31, 0, 2, cv::ORB::FAST_SCORE, 31, 7);
};

class Plain final : public Candidate {
public:
    Plain(const cv::Mat& picture, Features f, double scale, bool into_frame)
        : features_(f), scale_(scale), into_frame_(into_frame) {
        cv::Mat grey;
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        // The longer side is brought down to 480 but never enlarged: 1920 x 1080 gives s = 0.25, a
        // 480 x 270 model and to_original_ = 4.
        const double s = 480.0 / std::max(grey.cols, grey.rows);
        cv::resize(grey, model_, cv::Size(), std::min(1.0, s), std::min(1.0, s), cv::INTER_AREA);
        to_original_ = double(picture.cols) / model_.cols;
        extract(model_, kp_, d_, true);
        corners_ = {cv::Point2f{0, 0},
                    {float(model_.cols), 0},
                    {float(model_.cols), float(model_.rows)},
                    {0, float(model_.rows)}};
    }
    std::optional<Quad> locate(const cv::Mat& grey) const override;

private:
    // Picture and frame must go through the same feature kind for their descriptors to be
    // comparable; target only changes how many keypoints are kept. For SIFT a limit of 0 keeps
    // them all, and the grid ignores target.
    void extract(const cv::Mat& grey, std::vector<cv::KeyPoint>& kp, cv::Mat& d,
                 bool target) const {
        switch (features_) {
            case Features::OrbHarris:
                cv::ORB::create(target ? 500 : 1000)->detectAndCompute(grey, cv::noArray(), kp, d);
                break;
            case Features::OrbGrid:
                grid_.detect_and_compute(grey, kp, d);
                break;
            case Features::Sift:
                cv::SIFT::create(target ? 500 : 0)->detectAndCompute(grey, cv::noArray(), kp, d);
                break;
            case Features::SiftLowContrast:
                cv::SIFT::create(target ? 250 : 0, 3, 0.02)
                    ->detectAndCompute(grey, cv::noArray(), kp, d);
                break;
        }
    }
    Features features_;
    double scale_;
    bool into_frame_;
    GridOrb grid_;
    cv::Mat model_;
    double to_original_ = 1;
    std::vector<cv::KeyPoint> kp_;
    cv::Mat d_;
    Quad corners_;
};

std::optional<Quad> Plain::locate(const cv::Mat& grey) const {
    cv::Mat small = grey;
    if (scale_ < 1) cv::resize(grey, small, cv::Size(), scale_, scale_, cv::INTER_AREA);
    std::vector<cv::KeyPoint> kp;
    cv::Mat d;
    extract(small, kp, d, false);
    // The ratio test needs two neighbours, so fewer than two descriptors cannot give a match.
    if (d.rows < 2) return std::nullopt;
    // ORB's descriptors are bit strings in bytes, compared by differing bits; SIFT's are float
    // vectors.
    const int norm = d.type() == CV_8U ? cv::NORM_HAMMING : cv::NORM_L2;
    std::vector<std::vector<cv::DMatch>> knn;
    // The query side gets at most one match per descriptor, so into_frame_ decides which side may
    // be matched repeatedly, and which index below belongs to the model.
    cv::BFMatcher(norm).knnMatch(into_frame_ ? d_ : d, into_frame_ ? d : d_, knn, 2);
    std::vector<cv::Point2f> a, b;
    for (const auto& m : knn) {
        // A match must clearly beat its runner-up: 40 against 60 passes (40 < 48), 50 does not.
        // Two equal distances fail, even at zero.
        if (m.size() < 2 || !(m[0].distance < 0.8f * m[1].distance)) continue;
        const auto& model_kp = kp_[std::size_t(into_frame_ ? m[0].queryIdx : m[0].trainIdx)];
        const auto& frame_kp = kp[std::size_t(into_frame_ ? m[0].trainIdx : m[0].queryIdx)];
        a.push_back(model_kp.pt);
        // Back to full-frame pixels before the fit, so the 5-pixel RANSAC tolerance means the same
        // at any scale.
        b.push_back(frame_kp.pt * float(1.0 / scale_));
    }
    if (a.size() < 12) return std::nullopt;
    std::vector<unsigned char> mask;
    const cv::Mat h = cv::findHomography(a, b, cv::RANSAC, 5.0, mask, 2000, 0.995);
    if (h.empty() || cv::countNonZero(mask) < 15) return std::nullopt;
    // h starts from model pixels, so a point in the original picture is first divided by
    // to_original_: with a factor of 4, (1920, 0) becomes (480, 0).
    const cv::Matx33d to_model(1 / to_original_, 0, 0, 0, 1 / to_original_, 0, 0, 0, 1);
    const Quad q = tracking::project(cv::Matx33d(h), corners_);
    if (!tracking::sane_quad(q, 12)) return std::nullopt;
    // Reported in the picture's own pixels, as the tracker reports.
    const float w = float(model_.cols * to_original_), hh = float(model_.rows * to_original_);
    return tracking::project(cv::Matx33d(h) * to_model,
                             Quad{cv::Point2f{0, 0}, {w, 0}, {w, hh}, {0, hh}});
}

class Cascade final : public Candidate {
public:
    Cascade(std::unique_ptr<Candidate> a, std::unique_ptr<Candidate> b)
        : a_(std::move(a)), b_(std::move(b)) {}
    std::optional<Quad> locate(const cv::Mat& grey) const override {
        // The second candidate runs only when the first finds nothing, so a miss costs both
        // searches.
        if (auto q = a_->locate(grey)) return q;
        return b_->locate(grey);
    }

private:
    std::unique_ptr<Candidate> a_, b_;
};

}  // namespace

std::unique_ptr<Candidate> plain_candidate(const cv::Mat& picture, Features f, double frame_scale,
                                           bool into_frame) {
    return std::make_unique<Plain>(picture, f, frame_scale, into_frame);
}

std::unique_ptr<Candidate> cascade(std::unique_ptr<Candidate> first,
                                   std::unique_ptr<Candidate> second) {
    return std::make_unique<Cascade>(std::move(first), std::move(second));
}

}  // namespace bench
