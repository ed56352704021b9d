#pragma once
// Small platform services the components reach through their runtime.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets.hpp"
#include "host/fwd.hpp"
#include "host/math.hpp"
#include "host/name_set.hpp"

namespace host {

// Seeded and portable: the same seed gives the same numbers on every
// standard library (no implementation-defined distributions).
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t s) { engine_.seed(s); }
    // Whole number in [min, max_exclusive); min itself when the range is empty.
    std::int32_t range(std::int32_t min, std::int32_t max_exclusive);
    // Float in [0, 1).
    float value();

private:
    std::uint64_t next_below(std::uint64_t bound);
    std::mt19937_64 engine_;
};

// Keys held down, by lower-case name ("space", "a", "escape").
class Input {
public:
    // The names this host gives keys: "a".."z", "0".."9", "num_0".."num_9",
    // "f1".."f12", "space", "enter", "escape", "tab", "backspace", "delete",
    // "insert", "home", "end", "page_up", "page_down", "up", "down", "left",
    // "right", and "left_|right_" + "shift|control|alt".
    static bool known_key(std::string_view name);

    void set_key(std::string_view key, bool down) { held_.set(key, down); }
    bool held(std::string_view key) const { return held_.contains(key); }
    void release_all() { held_.clear(); }

    // The pointer's drags on a UI drag surface, `delta` in pixels; the only
    // way a drag surface's events are raised.
    void begin_drag(DragSurface& surface, Vec2 delta);
    void drag(DragSurface& surface, Vec2 delta);

private:
    NameSet held_;
};

// A clip that began to play: in which frame, at which unscaled time, and how
// loud (the source's volume times the master volume then, 0..1). Enough to
// mix a run's sound afterwards, sample-exact: a clip started in frame k of a
// fixed 60 fps run begins at sample k * 48000 / 60 = 800 k.
struct SoundStart {
    SoundClipPtr clip;
    std::uint64_t frame = 0;
    double time = 0.0;
    float volume = 1.0f;
};

// Where sound is heard while a run plays live (a device); headless runs have none.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void play(const SoundClip& clip, float volume) = 0;
    virtual void set_master_volume(float volume) = 0;
};

class Audio {
public:
    float master_volume() const { return volume_; }
    void set_master_volume(float v);

    // Starts `clip` at `volume` (clamped to 0..1) in the current frame.
    void play(SoundClipPtr clip, float volume, std::uint64_t frame, double time);
    const std::vector<SoundStart>& started() const { return started_; }

    // Not owned; null for none.
    void set_output(AudioOutput* output);

private:
    float volume_ = 1.0f;
    std::vector<SoundStart> started_;
    AudioOutput* output_ = nullptr;
};

struct Application {
    std::string package_id;
    std::string store_base;  // e.g. "https://play.example.com"
};

// Opens outward links. Addresses are checked before they reach the system
// opener: never through a shell, always one argument, byte for byte.
class UrlOpener {
public:
    using Handler = std::function<void(const std::string& url)>;

    // Headless runs record instead of spawning anything.
    void set_handler(Handler h) { handler_ = std::move(h); }
    // Returns false (and logs) when the address is refused.
    bool open(std::string_view url, Log& log);
    const std::vector<std::string>& opened() const { return opened_; }
    void keep_history(bool keep) { keep_history_ = keep; }

    // Why an address is refused, or empty when it is acceptable.
    static std::string_view refusal(std::string_view url);

private:
    Handler handler_;
    std::vector<std::string> opened_;
    bool keep_history_ = true;
};

// Spawns `xdg-open <url>` with posix_spawnp: argv only, no shell.
// Returns false when the opener could not be started.
bool spawn_system_opener(const std::string& url);

}  // namespace host
