/*
 * Loads a target's model from a feature file on disk, or extracts the features and writes that
 * file. FeatureCache::load takes a key from the picture and the settings, decodes the picture,
 * then has read_payload check the file's header and checksum and read_features its contents. When
 * either refuses, the features are extracted anew and write_model replaces the file. Key and
 * descriptor name together must cover whatever shapes the features, or an old file would pass for
 * a current one.
 */
#include "tracking/feature_cache.hpp"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tracking {

namespace {

// Version 4: descriptors sampled on a grid (tracking/grid_descriptor.hpp);
// a file of version 3 holds SIFT's own and is rebuilt.
constexpr char kMagic[8] = {'A', 'R', 'P', 'F', 'E', 'A', 'T', '4'};
// What made the features, so a file of another detector or descriptor is
// never read as this one's.
constexpr char kDetector[16] = "SIFT";
constexpr std::size_t kNameSize = 16;

// "GRID20-128-u8" for a grid of 20 samples a side, "SIFT-128-u8" for SIFT's own.
std::array<char, kNameSize> descriptor_name(const TrackerSettings& s) {
    const std::string text = s.descriptor_grid > 0
                                 ? "GRID" + std::to_string(s.descriptor_grid) + "-128-u8"
                                 : std::string("SIFT-128-u8");
    // Zero-filled and cut to 15 characters, so the unused bytes of equal names are equal too and
    // memcmp can compare all 16.
    std::array<char, kNameSize> name{};
    text.copy(name.data(), name.size() - 1);
    return name;
}
// Sanity bounds for what a file may claim, so a damaged one cannot make us
// allocate without limit.
constexpr std::int32_t kMaxSide = 1 << 14;
constexpr std::int32_t kMaxCount = 1 << 16;
constexpr std::uint64_t kMaxPayload = std::uint64_t{64} << 20;

// What a file was made from, compared whole by read_payload. Its fields come to 8 + 8 + 4 x 4 + 4
// + 4 = 40 bytes. The target's width is left out because load gives it to make_model_image each
// time.
struct Key {
    std::uint64_t file_size = 0;
    std::int64_t mtime = 0;
    std::int32_t target_features = 0, target_detect_side = 0, target_max_side = 0, track_points = 0;
    float sift_contrast = 0;
    std::int32_t reserved = 0;  // no padding bytes: the key is written as it is
    bool operator==(const Key&) const = default;
};

// Gives nothing when the picture's size or time cannot be read; load then goes to load_target
// without the cache.
std::optional<Key> key_of(const std::filesystem::path& image, const TrackerSettings& s) {
    std::error_code ec;
    Key k;
    k.file_size = std::filesystem::file_size(image, ec);
    if (ec) return std::nullopt;
    const auto t = std::filesystem::last_write_time(image, ec);
    if (ec) return std::nullopt;
    k.mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    k.target_features = s.target_features;
    k.target_detect_side = s.target_detect_side;
    k.target_max_side = s.target_max_side;
    k.track_points = s.track_points;
    k.sift_contrast = s.sift_contrast;
    return k;
}

// FNV-1a, 64 bits: enough to tell a damaged payload from the one written.
std::uint64_t checksum(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast a negative char would be sign-extended and flip the upper bits as well.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Appends values as they lie in memory, in the machine's own byte order, so a type put here must
// be plain data without padding.
class Writer {
public:
    template <class T>
    void put(const T& v) {
        bytes(&v, sizeof v);
    }
    void bytes(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
    const std::string& str() const { return out_; }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <class T>
    bool get(T& v) {
        return bytes(&v, sizeof v);
    }
    bool bytes(void* p, std::size_t n) {
        // `at_` never exceeds the size, so the subtraction cannot wrap; a failed read leaves the
        // position where it was.
        if (in_.size() - at_ < n) return false;
        std::memcpy(p, in_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool count(std::int32_t& n, std::int32_t max) { return get(n) && n >= 0 && n <= max; }
    bool at_end() const { return at_ == in_.size(); }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// What detection needs, no more: keypoint positions, descriptors (their
// values are whole numbers 0..255, so one byte each holds them exactly)
// and the track points. The image is decoded again from the picture.
std::string payload_of(const TargetModel& m) {
    // Layout: original size, image size, keypoint count, then two floats and kDescriptorSize bytes
    // per keypoint, track point count, two floats per point. read_features reads in the same
    // order, so a change here needs one there and a new kMagic.
    Writer w;
    w.put(std::int32_t(m.original_size.width)), w.put(std::int32_t(m.original_size.height));
    w.put(std::int32_t(m.image.cols)), w.put(std::int32_t(m.image.rows));
    w.put(std::int32_t(m.keypoints.size()));
    const cv::Mat& bytes = m.descriptors;  // CV_8U
    for (std::size_t i = 0; i < m.keypoints.size(); ++i) {
        w.put(m.keypoints[i].pt.x), w.put(m.keypoints[i].pt.y);
        w.bytes(bytes.ptr(int(i)), kDescriptorSize);
    }
    w.put(std::int32_t(m.track_points.size()));
    for (const auto& p : m.track_points)
        w.put(p.x), w.put(p.y);
    return w.str();
}

// A file that cannot be written is passed over quietly: load has its model already, and the next
// load extracts again.
void write_model(const std::filesystem::path& file, const Key& key, const TargetModel& m,
                 const std::array<char, kNameSize>& descriptor) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string payload = payload_of(m);
    Writer head;
    head.bytes(kMagic, sizeof kMagic);
    head.bytes(kDetector, sizeof kDetector), head.bytes(descriptor.data(), descriptor.size());
    head.put(key);
    head.put(std::uint64_t(payload.size())), head.put(checksum(payload));
    // The process id keeps two processes that fill the cache at once from writing into one partial
    // file.
    const auto partial = file.string() + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::binary);
        if (!out) return;
        out.write(head.str().data(), std::streamsize(head.str().size()));
        out.write(payload.data(), std::streamsize(payload.size()));
        // Closing flushes the buffer, so a full disk may show only now; the test has to follow it.
        out.close();
        if (!out) {
            std::filesystem::remove(partial, ec);
            return;
        }
    }
    std::filesystem::rename(partial, file, ec);  // readers never see half a file
    if (ec) std::filesystem::remove(partial, ec);
}

// The payload of a file written for `key`, when its checksum holds;
// otherwise why the file cannot be used (empty when there is none).
struct Stored {
    std::optional<std::string> payload;
    std::string problem;
};

// Header first, then key, then payload, so a file of another layout is refused before its key or
// size is believed. The reasons returned go into load's notice.
Stored read_payload(const std::filesystem::path& file, const Key& key,
                    const std::array<char, kNameSize>& descriptor) {
    std::error_code ec;
    // No problem text, so a first load extracts without a notice.
    if (!std::filesystem::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {std::nullopt, "cannot be read"};
    char head[sizeof kMagic + sizeof kDetector + kNameSize];
    Key stored;
    std::uint64_t size = 0, sum = 0;
    if (!in.read(head, sizeof head) || !in.read(reinterpret_cast<char*>(&stored), sizeof stored) ||
        !in.read(reinterpret_cast<char*>(&size), sizeof size) ||
        !in.read(reinterpret_cast<char*>(&sum), sizeof sum))
        return {std::nullopt, "is cut short"};
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return {std::nullopt, "is not a feature file of this version"};
    if (std::memcmp(head + sizeof kMagic, kDetector, sizeof kDetector) != 0 ||
        std::memcmp(head + sizeof kMagic + sizeof kDetector, descriptor.data(), kNameSize) != 0)
        return {std::nullopt, "holds another detector's features"};
    if (!(stored == key)) return {std::nullopt, "is stale (the picture or the settings changed)"};
    if (size > kMaxPayload) return {std::nullopt, "claims a payload too large to be one"};
    std::string payload(size, '\0');
    if (!in.read(payload.data(), std::streamsize(size))) return {std::nullopt, "is cut short"};
    if (in.peek() != EOF) return {std::nullopt, "has bytes past its end"};
    if (checksum(payload) != sum) return {std::nullopt, "is damaged (its checksum does not match)"};
    return {std::move(payload), ""};
}

// Edges count as inside. A NaN coordinate fails each comparison and so is outside.
bool inside(cv::Point2f p, const cv::Mat& image) {
    return p.x >= 0 && p.x <= float(image.cols) && p.y >= 0 && p.y <= float(image.rows);
}

// Fills `m` (its image made already) from a payload; false when the payload
// does not fit the image.
bool read_features(std::string_view payload, TargetModel& m) {
    Reader r(payload);
    std::int32_t ow = 0, oh = 0, w = 0, h = 0, n = 0;
    // Positions are in pixels of the image, so both sizes must equal those just made from the
    // picture.
    if (!r.count(ow, kMaxSide) || !r.count(oh, kMaxSide) || !r.count(w, kMaxSide) ||
        !r.count(h, kMaxSide) || cv::Size(ow, oh) != m.original_size ||
        cv::Size(w, h) != m.image.size())
        return false;
    if (!r.count(n, kMaxCount) || n < kMinTargetFeatures) return false;
    m.keypoints.resize(static_cast<std::size_t>(n));
    cv::Mat bytes(n, kDescriptorSize, CV_8U);
    for (int i = 0; i < n; ++i) {
        auto& k = m.keypoints[std::size_t(i)];
        if (!r.get(k.pt.x) || !r.get(k.pt.y) || !inside(k.pt, m.image) ||
            !r.bytes(bytes.ptr(i), kDescriptorSize))
            return false;
    }
    m.descriptors = bytes;
    if (!r.count(n, kMaxCount)) return false;
    m.track_points.resize(static_cast<std::size_t>(n));
    for (auto& p : m.track_points)
        if (!r.get(p.x) || !r.get(p.y) || !inside(p, m.image)) return false;
    // Bytes left over mean the counts do not describe this payload.
    return r.at_end();
}

}  // namespace

// An unset, empty or relative variable is passed over: XDG_CACHE_HOME is tried first, then HOME,
// then there is no cache at all.
std::optional<FeatureCache> FeatureCache::user_default(Notice notice) {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
        return FeatureCache(std::filesystem::path(xdg) / "arprint" / "targets", std::move(notice));
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return FeatureCache(std::filesystem::path(home) / ".cache" / "arprint" / "targets",
                            std::move(notice));
    return std::nullopt;
}

std::filesystem::path FeatureCache::file_for(const std::filesystem::path& image) const {
    std::error_code ec;
    // Different spellings of one path resolve to one file; when resolving fails the path is hashed
    // as given.
    const auto absolute = std::filesystem::weakly_canonical(image, ec);
    const std::size_t h = std::hash<std::string>{}((ec ? image : absolute).string());
    char name[32];
    // 16 hex digits, ".feat" and the terminator take 22 of the 32 bytes.
    std::snprintf(name, sizeof name, "%016zx.feat", h);
    return dir_ / name;
}

TargetModel FeatureCache::load(std::string name, const std::filesystem::path& image, float width_m,
                               const TrackerSettings& settings) const {
    // Taken before the picture is decoded: if the picture changes in between, the new features are
    // stored under the old key and the next load finds them stale.
    const auto key = key_of(image, settings);
    if (!key) return load_target(std::move(name), image, width_m, settings);  // names the problem
    // read_features checks sizes and positions against this image, so it has to be made first.
    TargetModel m =
        make_model_image(std::move(name), read_grey(image), width_m, settings, image.string());
    const auto file = file_for(image);
    const auto descriptor = descriptor_name(settings);
    Stored stored = read_payload(file, *key, descriptor);
    if (stored.payload && read_features(*stored.payload, m)) return m;
    // A payload still here passed its checksum but was refused by read_features.
    if (stored.payload) stored.problem = "does not fit the picture";
    if (!stored.problem.empty() && notice_)
        notice_("target features " + file.string() + " for " + image.string() + " " +
                stored.problem + ": extracted again");
    extract_target_features(m, settings, image.string());
    write_model(file, *key, m, descriptor);
    return m;
}

}  // namespace tracking
