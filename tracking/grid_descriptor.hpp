#pragma once
// A SIFT-like descriptor at a fraction of SIFT's cost: 4 x 4 cells x 8
// orientations, votes spread trilinearly and weighted by a Gaussian, the
// histogram normalised, clipped at 0.2 and normalised again, each value a
// whole number 0..255. Where SIFT's own histogram reads every pixel of a
// window of 1 200 to 4 800 pixels a keypoint, this one reads a fixed grid
// of bilinear samples, turned by the keypoint's angle and spaced by its
// scale, from the level of a pyramid blurred to about half that scale.
// The keypoints are SIFT's (positions, sizes and angles from its
// detector); targets and frames are described alike, since only
// descriptors made the same way compare.

#include <vector>

#include <opencv2/core.hpp>

namespace tracking {

// The image blurred to each scale a keypoint may be described at, a third
// of an octave apart as in SIFT's own scale space: a keypoint described on
// the image blurred toward its scale keeps a camera's noise out of the
// gradients. Each octave is the last one's halved. Built once an image.
class DescriptorPyramid {
public:
    explicit DescriptorPyramid(const cv::Mat& grey);

    struct Level {
        cv::Mat image;   // CV_32F
        int octave = 0;  // its pixels are 2^octave of the image's
    };
    // The level blurred nearest to `sigma` (in the image's pixels).
    const Level& level_for(float sigma) const;
    bool empty() const { return levels_.empty(); }

private:
    std::vector<Level> levels_;
};

class GridDescriber {
public:
    // `grid` samples a side over the window (five cells wide: the four
    // cells and half a cell around them, whose votes spread inwards).
    explicit GridDescriber(int grid);

    // One 128-value row (CV_32F, whole numbers 0..255) per keypoint, in the
    // pixels of the image the pyramid was built from.
    cv::Mat describe(const DescriptorPyramid& pyramid,
                     const std::vector<cv::KeyPoint>& keypoints) const;
    int grid() const { return grid_; }

private:
    // Where the samples of one row (or column) of the grid vote: the bin
    // of the cell before them (in a histogram padded by a cell on each
    // side) and their weights for it and the next, bilinear in the cells
    // times the window's Gaussian along that axis.
    struct Axis {
        int bin = 0;
        float first = 0, second = 0;
    };
    struct Scratch;
    void describe_one(const DescriptorPyramid& pyramid, const cv::KeyPoint& k, Scratch& scratch,
                      float* out) const;
    // Adds the samples' votes into the padded histogram.
    void vote(const float* magnitude, const float* bin, float* hist) const;

    int grid_;
    std::vector<Axis> axis_;  // one a row or column of the grid
};

}  // namespace tracking
