/*
 * Matches a frame's descriptors against the rows of all targets, numbered in one sequence and
 * searched exactly or with KD-trees. build fills owner_, feature_ and first_row_, through which a
 * row number leads back to its target and feature. vote searches once and keeps nearest rows,
 * votes and any distances in a Query; candidates, recheck and vote_matches work from that Query,
 * and match chains them. A Query refers to rows by number, so it is valid only until the next
 * build.
 */
#include "tracking/descriptor_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/features2d.hpp>

namespace tracking {

void DescriptorIndex::build(const std::vector<TargetModel>& models, IndexKind kind,
                            IndexSearch search) {
    checks_ = search.checks;
    owner_.clear();
    feature_.clear();
    first_row_.clear();
    target_rows_.clear();
    tree_.reset();
    std::size_t rows = 0;
    for (std::size_t t = 0; t < models.size(); ++t) {
        // Recorded even for a model whose descriptors are refused, so target numbers stay equal to
        // model positions. Models with 250, 0 and 300 rows give 0, 250, 250 and, with the closing
        // entry, 550.
        first_row_.push_back(rows);
        const cv::Mat& d = models[t].descriptors;
        const bool usable_rows =
            !d.empty() && (d.type() == CV_8U || d.type() == CV_32F) && d.cols == kDescriptorSize;
        // Copying a cv::Mat shares its pixels, so the model's descriptors must not be changed in
        // place while the index is in use.
        target_rows_.push_back(usable_rows ? d : cv::Mat());
        if (!usable_rows) continue;
        for (int f = 0; f < d.rows; ++f) {
            owner_.push_back(static_cast<std::int32_t>(t));
            feature_.push_back(f);
        }
        rows += static_cast<std::size_t>(d.rows);
    }
    // The closing entry lets target t's rows be read as first_row_[t] up to first_row_[t + 1] for
    // the last target too.
    first_row_.push_back(rows);
    rows_.release();
    if (rows == 0) return;
    // The searches compare in float: every row converted once, in place.
    rows_.create(static_cast<int>(rows), kDescriptorSize, CV_32F);
    // Each slice already has the size and type convertTo asks for, so it writes into rows_ rather
    // than allocating a matrix of its own.
    for (std::size_t t = 0; t < target_rows_.size(); ++t)
        if (!target_rows_[t].empty())
            target_rows_[t].convertTo(rows_.rowRange(static_cast<int>(first_row_[t]),
                                                     static_cast<int>(first_row_[t + 1])),
                                      CV_32F);
    // Auto takes the forest from exactly kTreeFromRows: 12 targets of 250 rows make 3000 and get
    // it, 2999 rows do not. The other two kinds ignore the count.
    const bool tree = kind == IndexKind::KdTree ||
                      (kind == IndexKind::Auto && static_cast<int>(rows) >= kTreeFromRows);
    if (!tree) return;
    // Seeded by OpenCV's own RNG state: reset it so the same forest is
    // built on every run.
    cv::theRNG().state = 20270103;
    tree_ = std::make_unique<cv::flann::Index>(rows_, cv::flann::KDTreeIndexParams(search.trees),
                                               cvflann::FLANN_DIST_L2);
    // The forest keeps a copy of its own (81 MB at 1000 targets): the
    // rechecks read each target's rows from its model instead, a quarter
    // of the size as bytes.
    rows_.release();
}

bool DescriptorIndex::usable(const cv::Mat& frame_descriptors) const {
    // The size test covers an index never built or built from no models, the back() test one whose
    // models all lacked usable rows. Frame descriptors must be float already, though a model's may
    // be bytes.
    return first_row_.size() > 1 && first_row_.back() > 0 && !frame_descriptors.empty() &&
           frame_descriptors.type() == CV_32F && frame_descriptors.cols == kDescriptorSize;
}

std::vector<DescriptorIndex::Nearest> DescriptorIndex::search(const cv::Mat& q,
                                                              cv::Mat& distances) const {
    std::vector<Nearest> out(static_cast<std::size_t>(q.rows));
    // With only two rows in the index k is 2, and the third entry keeps its row of -1; readers
    // must check the row before trusting its distance.
    const int k = static_cast<int>(std::min<std::size_t>(kNear, first_row_.back()));
    if (tree_) {
        cv::Mat idx, dist;  // squared distances
        tree_->knnSearch(q, idx, dist, k, cv::flann::SearchParams(checks_));
        for (int i = 0; i < q.rows; ++i)
            for (int j = 0; j < k; ++j) {
                auto& n = out[static_cast<std::size_t>(i)];
                n.row[std::size_t(j)] = idx.at<int>(i, j);
                // The ratio test needs plain distances: at ratio 0.8, squares 49 and 64 would pass
                // (49 < 51.2), while 7 and 8 rightly fail (7 < 6.4 is false).
                n.distance[std::size_t(j)] = std::sqrt(dist.at<float>(i, j));
            }
        return out;
    }
    // Every distance once: the nearest rows come from it, and so do a
    // rechecked target's own two nearest (scan), without a second pass.
    cv::batchDistance(q, rows_, distances, CV_32F, cv::noArray(), cv::NORM_L2);
    for (int i = 0; i < q.rows; ++i) {
        Nearest& n = out[static_cast<std::size_t>(i)];
        n.distance.fill(std::numeric_limits<float>::max());
        const float* d = distances.ptr<float>(i);
        for (int r = 0; r < distances.cols; ++r) {
            // On equal distances the row met first keeps its place.
            if (!(d[r] < n.distance[kNear - 1])) continue;
            std::size_t j = kNear - 1;
            // Insertion into a sorted list: with 2, 5, 9 held, a distance of 3 moves 5 over the 9
            // and lands second, giving 2, 3, 5.
            for (; j > 0 && d[r] < n.distance[j - 1]; --j)
                n.row[j] = n.row[j - 1], n.distance[j] = n.distance[j - 1];
            n.row[j] = r, n.distance[j] = d[r];
        }
    }
    return out;
}

// Both ways of scanning return row numbers of the whole index, not of the target, so callers can
// look them up in feature_.
std::vector<DescriptorIndex::Best> DescriptorIndex::scan(const cv::Mat& q, std::size_t target,
                                                         const cv::Mat& distances) const {
    std::vector<Best> out(static_cast<std::size_t>(q.rows));
    const std::size_t from = first_row_[target], to = first_row_[target + 1];
    // One row has no second neighbour to compare with, so every feature keeps row -1, meaning no
    // match.
    if (to - from < 2) return out;
    if (!distances.empty()) {
        for (int i = 0; i < q.rows; ++i) {
            const float* d = distances.ptr<float>(i);
            Best& b = out[static_cast<std::size_t>(i)];
            b.first = b.second = std::numeric_limits<float>::max();
            for (std::size_t r = from; r < to; ++r) {
                if (d[r] < b.first) {
                    // The old nearest becomes the second: distances 5, 3, 4 end with first 3 and
                    // second 4.
                    b.second = b.first, b.first = d[r], b.row = static_cast<int>(r);
                } else if (d[r] < b.second) {
                    b.second = d[r];
                }
            }
        }
        return out;
    }
    std::vector<std::vector<cv::DMatch>> knn;
    // Only the header is copied; the conversion below gives own new storage and leaves the model's
    // bytes as they are.
    cv::Mat own = target_rows_[target];
    if (own.type() != CV_32F) own.convertTo(own, CV_32F);  // 250 rows: a few microseconds
    cv::BFMatcher(cv::NORM_L2).knnMatch(q, own, knn, 2);
    for (std::size_t i = 0; i < knn.size(); ++i) {
        if (knn[i].size() < 2) continue;
        // trainIdx counts within the target: 7 in a target starting at row 250 becomes row 257.
        out[i] = {knn[i][0].trainIdx + static_cast<int>(from), knn[i][0].distance,
                  knn[i][1].distance};
    }
    return out;
}

// Call only after usable() has passed: with first_row_ empty, size() - 1 would wrap round.
std::vector<int> DescriptorIndex::votes_of(const std::vector<Nearest>& nearest, float ratio) const {
    // The ratio test over the nearest rows of all targets, wanted or not: a
    // target tracked already (not wanted) is in view all the same.
    std::vector<int> votes(first_row_.size() - 1, 0);
    for (const Nearest& n : nearest)
        if (n.row[1] >= 0 && n.distance[0] < ratio * n.distance[1]) ++votes[owner(n.row[0])];
    return votes;
}

DescriptorIndex::Query DescriptorIndex::vote(const cv::Mat& frame_descriptors, float ratio,
                                             int min_votes) const {
    Query query;
    query.usable_ = usable(frame_descriptors);
    query.ratio_ = ratio, query.min_votes_ = min_votes;
    // Sized before the early return, so an unusable query still has a zero vote per target and
    // candidates finds none.
    query.votes_.assign(first_row_.empty() ? 0 : first_row_.size() - 1, 0);
    if (!query.usable_) return query;
    query.nearest_ = search(frame_descriptors, query.distances_);
    query.votes_ = votes_of(query.nearest_, ratio);
    return query;
}

std::vector<std::size_t> DescriptorIndex::candidates(const Query& query,
                                                     const std::vector<char>& wanted, int least,
                                                     int cap) const {
    std::vector<std::size_t> out;
    // The floor of one keeps targets without votes out even when least is zero or negative.
    for (std::size_t t = 0; t < query.votes_.size(); ++t)
        if (wanted[t] && query.votes_[t] >= std::max(1, least)) out.push_back(t);
    // Equal votes keep target order, so the result is repeatable: votes 5, 9, 5 give targets 1, 0,
    // 2.
    std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
        return query.votes_[a] > query.votes_[b];
    });
    // A negative cap counts as zero; cast directly it would become a huge size and limit nothing.
    if (out.size() > static_cast<std::size_t>(std::max(0, cap)))
        out.resize(static_cast<std::size_t>(std::max(0, cap)));
    return out;
}

// q must be the descriptors the query was voted with, since nearest_ and distances_ are read by
// the same feature number.
std::vector<IndexMatch> DescriptorIndex::recheck(const cv::Mat& q, const Query& query,
                                                 std::size_t t) const {
    // All of the target's rows are searched and the ratio test taken within
    // them; a match must also be nearer than the nearest row of any other
    // target the vote found in view (rows of targets without support are
    // only crowding, the more the more targets are loaded).
    std::vector<IndexMatch> out;
    if (!query.usable_) return out;
    const std::vector<Best> best = scan(q, t, query.distances_);
    for (std::size_t i = 0; i < best.size(); ++i) {
        const Best& b = best[i];
        // The strict comparison also refuses two identical rows: distances 0 and 0 fail at any
        // ratio.
        if (b.row < 0 || !(b.first < query.ratio_ * b.second)) continue;
        float other = std::numeric_limits<float>::max();
        // The rows are sorted, so the first supported rival is the nearest. When none of the kNear
        // rows belongs to one, other stays at the maximum and does not block the match.
        for (std::size_t k = 0; k < kNear; ++k) {
            const int r = query.nearest_[i].row[k];
            if (r >= 0 && owner(r) != t && query.votes_[owner(r)] >= query.min_votes_) {
                other = query.nearest_[i].distance[k];
                break;
            }
        }
        if (b.first < other)
            out.push_back({int(i), static_cast<int>(t), feature_[std::size_t(b.row)]});
    }
    return out;
}

std::vector<IndexMatch> DescriptorIndex::vote_matches(const Query& query,
                                                      const std::vector<char>& wanted,
                                                      const std::vector<char>& rechecked,
                                                      const std::vector<char>& claimed) const {
    // The ratio test over the nearest rows of all targets, a rechecked
    // target's rows among them (a feature as near to it is no other's).
    std::vector<IndexMatch> out;
    for (std::size_t i = 0; i < query.nearest_.size(); ++i) {
        const Nearest& n = query.nearest_[i];
        // A feature nearest to a rechecked target is dropped even if the recheck refused it.
        if (claimed[i] || n.row[1] < 0 || rechecked[owner(n.row[0])]) continue;
        if (wanted[owner(n.row[0])] && n.distance[0] < query.ratio_ * n.distance[1])
            out.push_back({int(i), owner_[std::size_t(n.row[0])], feature_[std::size_t(n.row[0])]});
    }
    return out;
}

std::vector<IndexMatch> DescriptorIndex::match(const cv::Mat& frame_descriptors, float ratio,
                                               const std::vector<char>& wanted, int recheck_count,
                                               int min_votes, int recheck_votes) const {
    const Query query = vote(frame_descriptors, ratio, min_votes);
    if (!query.usable_) return {};
    std::vector<char> rechecked(query.votes_.size(), 0), claimed(query.nearest_.size(), 0);
    std::vector<IndexMatch> own;
    for (std::size_t t : candidates(query, wanted, recheck_votes, recheck_count)) {
        // Set even when the recheck yields nothing, so the vote's weaker matches for this target
        // do not come back.
        rechecked[t] = 1;
        for (const IndexMatch& m : recheck(frame_descriptors, query, t)) {
            own.push_back(m);
            claimed[std::size_t(m.frame_feature)] = 1;
        }
    }
    // Runs after the loop because it needs the final rechecked and claimed marks; rechecked
    // matches follow in the result, best-voted target first.
    std::vector<IndexMatch> out = vote_matches(query, wanted, rechecked, claimed);
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

std::vector<IndexMatch> DescriptorIndex::match_target(const cv::Mat& frame_descriptors, float ratio,
                                                      std::size_t target) const {
    std::vector<IndexMatch> out;
    // Adding to target instead of subtracting from size() keeps the bound right when the index was
    // never built.
    if (target + 1 >= first_row_.size() || !usable(frame_descriptors)) return out;
    // The empty matrix makes scan compute distances to this target's rows itself, so no vote is
    // needed and no rival target is considered.
    const std::vector<Best> best = scan(frame_descriptors, target, cv::Mat());
    for (std::size_t i = 0; i < best.size(); ++i)
        if (best[i].row >= 0 && best[i].first < ratio * best[i].second)
            out.push_back({int(i), static_cast<int>(target), feature_[std::size_t(best[i].row)]});
    return out;
}

}  // namespace tracking
