#include "tracking/feature_cache.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <system_error>

namespace tracking {

namespace {

constexpr char kMagic[8] = {'A', 'R', 'P', 'F', 'E', 'A', 'T', '1'};
// Sanity bounds for what a file may claim, so a damaged one cannot make us
// allocate without limit.
constexpr std::int32_t kMaxSide = 1 << 14;
constexpr std::int32_t kMaxCount = 1 << 20;

struct Key {
    std::uint64_t file_size = 0;
    std::int64_t mtime = 0;
    std::int32_t target_features = 0, target_max_side = 0, track_points = 0;
    bool operator==(const Key&) const = default;
};

std::optional<Key> key_of(const std::filesystem::path& image, const TrackerSettings& s) {
    std::error_code ec;
    Key k;
    k.file_size = std::filesystem::file_size(image, ec);
    if (ec) return std::nullopt;
    const auto t = std::filesystem::last_write_time(image, ec);
    if (ec) return std::nullopt;
    k.mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    k.target_features = s.target_features;
    k.target_max_side = s.target_max_side;
    k.track_points = s.track_points;
    return k;
}

class Writer {
public:
    explicit Writer(std::ofstream& out) : out_(out) {}
    template <class T>
    void put(const T& v) {
        out_.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void bytes(const void* p, std::size_t n) {
        out_.write(static_cast<const char*>(p), std::streamsize(n));
    }

private:
    std::ofstream& out_;
};

class Reader {
public:
    explicit Reader(std::ifstream& in) : in_(in) {}
    template <class T>
    bool get(T& v) {
        return bool(in_.read(reinterpret_cast<char*>(&v), sizeof v));
    }
    bool bytes(void* p, std::size_t n) {
        return bool(in_.read(static_cast<char*>(p), std::streamsize(n)));
    }
    bool count(std::int32_t& n, std::int32_t max) { return get(n) && n >= 0 && n <= max; }

private:
    std::ifstream& in_;
};

void write_model(const std::filesystem::path& file, const Key& key, const TargetModel& m) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const auto partial = file.string() + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::binary);
        if (!out) return;
        Writer w(out);
        w.bytes(kMagic, sizeof kMagic);
        w.put(key.file_size), w.put(key.mtime), w.put(key.target_features);
        w.put(key.target_max_side), w.put(key.track_points);
        w.put(std::int32_t(m.original_size.width));
        w.put(std::int32_t(m.original_size.height));
        w.put(std::int32_t(m.image.cols));
        w.put(std::int32_t(m.image.rows));
        const cv::Mat image = m.image.isContinuous() ? m.image : m.image.clone();
        w.bytes(image.data, image.total());
        w.put(std::int32_t(m.keypoints.size()));
        for (const auto& k : m.keypoints) {
            w.put(k.pt.x), w.put(k.pt.y), w.put(k.size), w.put(k.angle), w.put(k.response);
            w.put(std::int32_t(k.octave));
        }
        w.bytes(m.descriptors.data, m.descriptors.total());  // one 32-byte row per keypoint
        w.put(std::int32_t(m.track_points.size()));
        for (const auto& p : m.track_points)
            w.put(p.x), w.put(p.y);
        if (!out) {
            out.close();
            std::filesystem::remove(partial, ec);
            return;
        }
    }
    std::filesystem::rename(partial, file, ec);  // readers never see half a file
    if (ec) std::filesystem::remove(partial, ec);
}

std::optional<TargetModel> read_model(const std::filesystem::path& file, const Key& key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Reader r(in);
    char magic[sizeof kMagic];
    Key stored;
    if (!r.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return std::nullopt;
    if (!r.get(stored.file_size) || !r.get(stored.mtime) || !r.get(stored.target_features) ||
        !r.get(stored.target_max_side) || !r.get(stored.track_points) || !(stored == key))
        return std::nullopt;
    TargetModel m;
    std::int32_t ow = 0, oh = 0, w = 0, h = 0, n = 0;
    if (!r.count(ow, kMaxSide) || !r.count(oh, kMaxSide) || !r.count(w, kMaxSide) ||
        !r.count(h, kMaxSide) || w < kMinTargetSide || h < kMinTargetSide || ow < w || oh < h)
        return std::nullopt;
    m.original_size = {ow, oh};
    m.image.create(h, w, CV_8U);
    if (!r.bytes(m.image.data, m.image.total())) return std::nullopt;
    if (!r.count(n, kMaxCount) || n < kMinTargetFeatures) return std::nullopt;
    m.keypoints.resize(static_cast<std::size_t>(n));
    for (auto& k : m.keypoints) {
        std::int32_t octave = 0;
        if (!r.get(k.pt.x) || !r.get(k.pt.y) || !r.get(k.size) || !r.get(k.angle) ||
            !r.get(k.response) || !r.get(octave))
            return std::nullopt;
        k.octave = octave;
        if (!(k.pt.x >= 0 && k.pt.x <= float(w) && k.pt.y >= 0 && k.pt.y <= float(h)))
            return std::nullopt;
    }
    m.descriptors.create(n, 32, CV_8U);
    if (!r.bytes(m.descriptors.data, m.descriptors.total())) return std::nullopt;
    if (!r.count(n, kMaxCount)) return std::nullopt;
    m.track_points.resize(static_cast<std::size_t>(n));
    for (auto& p : m.track_points)
        if (!r.get(p.x) || !r.get(p.y) ||
            !(p.x >= 0 && p.x <= float(w) && p.y >= 0 && p.y <= float(h)))
            return std::nullopt;
    char extra;
    if (r.bytes(&extra, 1)) return std::nullopt;  // trailing bytes: not a file we wrote
    return m;
}

}  // namespace

std::optional<FeatureCache> FeatureCache::user_default() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
        return FeatureCache(std::filesystem::path(xdg) / "arprint" / "targets");
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return FeatureCache(std::filesystem::path(home) / ".cache" / "arprint" / "targets");
    return std::nullopt;
}

std::filesystem::path FeatureCache::file_for(const std::filesystem::path& image) const {
    std::error_code ec;
    const auto absolute = std::filesystem::weakly_canonical(image, ec);
    const std::size_t h = std::hash<std::string>{}((ec ? image : absolute).string());
    char name[32];
    std::snprintf(name, sizeof name, "%016zx.feat", h);
    return dir_ / name;
}

TargetModel FeatureCache::load(std::string name, const std::filesystem::path& image, float width_m,
                               const TrackerSettings& settings) const {
    const auto key = key_of(image, settings);
    if (!key) return load_target(std::move(name), image, width_m, settings);  // names the problem
    const auto file = file_for(image);
    if (auto cached = read_model(file, *key)) {
        if (!(width_m > 0.0f) || !std::isfinite(width_m))
            return load_target(std::move(name), image, width_m, settings);  // refuses the width
        cached->name = std::move(name);
        cached->width_m = width_m;
        return std::move(*cached);
    }
    TargetModel m = load_target(std::move(name), image, width_m, settings);
    write_model(file, *key, m);
    return m;
}

}  // namespace tracking
