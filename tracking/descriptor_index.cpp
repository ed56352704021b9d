#include "tracking/descriptor_index.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

namespace tracking {

namespace {

int hamming(const Descriptor& a, const Descriptor& b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

Descriptor row_of(const cv::Mat& m, int r) {
    Descriptor d;
    std::memcpy(d.data(), m.ptr(r), sizeof d);
    return d;
}

bool is_orb(const cv::Mat& m) {
    return m.type() == CV_8U && m.cols == static_cast<int>(sizeof(Descriptor));
}

}  // namespace

void DescriptorIndex::Best::offer(int row_index, int distance) {
    if (distance < first) {
        second = first;
        first = distance;
        row = row_index;
    } else if (distance < second) {
        second = distance;
    }
}

void DescriptorIndex::build(const std::vector<TargetModel>& models, IndexKind kind) {
    rows_.clear();
    owner_.clear();
    feature_.clear();
    first_row_.clear();
    for (std::size_t t = 0; t < models.size(); ++t) {
        first_row_.push_back(rows_.size());
        const cv::Mat& d = models[t].descriptors;
        if (!is_orb(d)) continue;
        for (int f = 0; f < d.rows; ++f) {
            rows_.push_back(row_of(d, f));
            owner_.push_back(static_cast<std::int32_t>(t));
            feature_.push_back(f);
        }
    }
    first_row_.push_back(rows_.size());
    lsh_ = kind == IndexKind::Lsh ||
           (kind == IndexKind::Auto && static_cast<int>(rows_.size()) >= kLshFromRows);
    if (!lsh_) return;
    std::mt19937 rng(20261230);  // fixed: the same tables on every run
    std::uniform_int_distribution<int> bit(0, 255);
    for (auto& table : bits_)
        for (auto& b : table)
            b = static_cast<std::uint8_t>(bit(rng));
    // About 8 rows per bucket.
    key_bits_ = 8;
    while (key_bits_ < kMaxKeyBits && (rows_.size() >> key_bits_) > 8)
        ++key_bits_;
    const std::size_t kKeys = std::size_t{1} << key_bits_;
    for (int t = 0; t < kTables; ++t) {
        std::vector<std::int32_t> count(kKeys + 1, 0);
        std::vector<std::uint32_t> keys(rows_.size());
        for (std::size_t r = 0; r < rows_.size(); ++r)
            ++count[(keys[r] = key(rows_[r], t)) + 1];
        for (std::size_t k = 0; k < kKeys; ++k)
            count[k + 1] += count[k];
        bucket_start_[static_cast<std::size_t>(t)] = count;
        auto& sorted = bucket_rows_[static_cast<std::size_t>(t)];
        sorted.assign(rows_.size(), 0);
        for (std::size_t r = 0; r < rows_.size(); ++r)
            sorted[static_cast<std::size_t>(count[keys[r]]++)] = static_cast<std::int32_t>(r);
    }
}

std::uint32_t DescriptorIndex::key(const Descriptor& d, int table) const {
    std::uint32_t k = 0;
    const auto& bits = bits_[static_cast<std::size_t>(table)];
    for (int i = 0; i < key_bits_; ++i) {
        const std::uint8_t b = bits[static_cast<std::size_t>(i)];
        k = (k << 1) | static_cast<std::uint32_t>((d[b >> 6] >> (b & 63)) & 1u);
    }
    return k;
}

void DescriptorIndex::Nearest::offer(int row_index, int d) {
    std::size_t k = row.size();
    while (k > 0 && d < distance[k - 1])
        --k;
    if (k == row.size()) return;
    for (std::size_t j = row.size() - 1; j > k; --j) {
        row[j] = row[j - 1];
        distance[j] = distance[j - 1];
    }
    row[k] = row_index;
    distance[k] = d;
}

template <class Found>
Found DescriptorIndex::scan(const Descriptor& q, std::size_t from, std::size_t to) const {
    Found found;
    for (std::size_t r = from; r < to; ++r)
        found.offer(static_cast<int>(r), hamming(q, rows_[r]));
    return found;
}

DescriptorIndex::Nearest DescriptorIndex::search_lsh(const Descriptor& q,
                                                     std::vector<std::uint32_t>& seen,
                                                     std::uint32_t stamp) const {
    Nearest n;
    for (int t = 0; t < kTables; ++t) {
        const auto& start = bucket_start_[static_cast<std::size_t>(t)];
        const auto& rows = bucket_rows_[static_cast<std::size_t>(t)];
        const std::uint32_t k = key(q, t);
        // An overfull bucket holds a pattern common to many pictures: it
        // costs much and tells little, so it is skipped.
        if (start[k + 1] - start[k] > kMaxBucket) continue;
        for (auto i = start[k]; i < start[k + 1]; ++i) {
            const auto r = static_cast<std::size_t>(rows[static_cast<std::size_t>(i)]);
            if (seen[r] == stamp) continue;  // a row found by two tables counts once
            seen[r] = stamp;
            n.offer(static_cast<int>(r), hamming(q, rows_[r]));
        }
    }
    return n;
}

bool DescriptorIndex::passes(const Best& b, float ratio) const {
    if (b.row < 0) return false;
    // With no second neighbour (LSH may find one row only) no ratio can be
    // taken: a close match alone is kept.
    constexpr int kCloseAlone = 40;
    return b.second < (1 << 30) ? float(b.first) < ratio * float(b.second) : b.first < kCloseAlone;
}

void DescriptorIndex::add_match(std::vector<IndexMatch>& out, int frame_feature, const Best& b,
                                float ratio) const {
    if (!passes(b, ratio)) return;
    const auto r = static_cast<std::size_t>(b.row);
    out.push_back({frame_feature, owner_[r], feature_[r]});
}

std::vector<IndexMatch> DescriptorIndex::match(const cv::Mat& frame_descriptors, float ratio,
                                               const std::vector<char>& wanted, int recheck,
                                               int min_votes) const {
    std::vector<IndexMatch> out;
    if (rows_.empty() || !is_orb(frame_descriptors)) return out;
    const std::size_t targets = first_row_.size() - 1;
    const auto owner = [&](int row) {
        return static_cast<std::size_t>(owner_[static_cast<std::size_t>(row)]);
    };
    // Votes: the ratio test over the nearest rows of all targets.
    std::vector<std::uint32_t> seen(lsh_ ? rows_.size() : 0, 0);
    std::vector<Nearest> nearest(static_cast<std::size_t>(frame_descriptors.rows));
    std::vector<int> votes(targets, 0);
    for (int i = 0; i < frame_descriptors.rows; ++i) {
        const Descriptor q = row_of(frame_descriptors, i);
        const Nearest& n = nearest[static_cast<std::size_t>(i)] =
            lsh_ ? search_lsh(q, seen, static_cast<std::uint32_t>(i + 1))
                 : scan<Nearest>(q, 0, rows_.size());
        Best b;
        for (std::size_t k = 0; k < 2; ++k)
            if (n.row[k] >= 0) b.offer(n.row[k], n.distance[k]);
        if (passes(b, ratio) && wanted[owner(b.row)]) ++votes[owner(b.row)];
    }
    const std::size_t most = static_cast<std::size_t>(std::max(0, recheck));
    std::vector<std::size_t> candidates;
    for (std::size_t t = 0; t < targets; ++t)
        if (votes[t] >= min_votes) candidates.push_back(t);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t a, std::size_t b) { return votes[a] > votes[b]; });
    if (candidates.size() > most) candidates.resize(most);
    std::vector<char> rechecked(targets, 0);
    for (std::size_t t : candidates)
        rechecked[t] = 1;
    // The other targets keep the ratio test over the nearest rows found,
    // less those of the rechecked targets.
    for (int i = 0; i < frame_descriptors.rows; ++i) {
        const Nearest& n = nearest[static_cast<std::size_t>(i)];
        Best b;
        for (std::size_t k = 0; k < n.row.size(); ++k)
            if (n.row[k] >= 0 && !rechecked[owner(n.row[k])]) b.offer(n.row[k], n.distance[k]);
        if (b.row >= 0 && wanted[owner(b.row)]) add_match(out, i, b, ratio);
    }
    // A rechecked target's rows are all searched and the ratio test taken
    // within them; a match must also be nearer than the nearest row of any
    // other target that the vote found.
    for (std::size_t t : candidates) {
        for (int i = 0; i < frame_descriptors.rows; ++i) {
            const Best b =
                scan<Best>(row_of(frame_descriptors, i), first_row_[t], first_row_[t + 1]);
            const Nearest& n = nearest[static_cast<std::size_t>(i)];
            int other = 1 << 30;
            for (std::size_t k = 0; k < n.row.size(); ++k)
                if (n.row[k] >= 0 && owner(n.row[k]) != t) {
                    other = n.distance[k];
                    break;
                }
            if (b.first < other) add_match(out, i, b, ratio);
        }
    }
    return out;
}

std::vector<IndexMatch> DescriptorIndex::match_target(const cv::Mat& frame_descriptors, float ratio,
                                                      std::size_t target) const {
    std::vector<IndexMatch> out;
    if (target + 1 >= first_row_.size() || !is_orb(frame_descriptors)) return out;
    for (int i = 0; i < frame_descriptors.rows; ++i)
        add_match(
            out, i,
            scan<Best>(row_of(frame_descriptors, i), first_row_[target], first_row_[target + 1]),
            ratio);
    return out;
}

}  // namespace tracking
