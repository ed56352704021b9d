/*
 * Backs the host's audio, key names, drags, random numbers and address opening. Audio forwards to
 * an output when one is attached, but logs each non-null clip either way, so its record does not
 * depend on a device. Random draws build on one engine, so every call advances the state that
 * later calls see. An address goes through the refusal check before it is recorded or handed to
 * the handler.
 */
#include "host/services.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "host/log.hpp"
#include "host/ui.hpp"

// POSIX leaves this declaration to the program; spawn_system_opener passes it on so the child gets
// the host's environment.
extern char** environ;

namespace host {

namespace {

// The master volume as a gain: a negative or non-finite one is silence.
float unit_gain(float v) {
    // The finite test comes first because clamp would let NaN through. Positive infinity also
    // gives 0, not 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

void Audio::set_master_volume(float v) {
    // Kept as given; unit_gain is applied at each use.
    volume_ = v;
    if (output_ != nullptr) output_->set_master_volume(unit_gain(v));
}

void Audio::play(SoundClipPtr clip, float volume, std::uint64_t frame, double time) {
    if (!clip) return;
    const float gain = unit_gain(volume);
    if (output_ != nullptr) output_->play(*clip, gain);
    // The output got the clip's own gain, since it holds the master separately; the record stores
    // the product. Volume 0.5 under master 0.5 sends 0.5 and records 0.25. The clip is moved last,
    // after its use above.
    started_.push_back({std::move(clip), frame, time, gain * unit_gain(volume_)});
}

void Audio::set_output(AudioOutput* output) {
    output_ = output;
    // A newly attached output has not seen earlier volume changes, so it is given the current one.
    if (output_ != nullptr) output_->set_master_volume(unit_gain(volume_));
}

void Input::begin_drag(DragSurface& surface, Vec2 delta) {
    surface.begin_drag.raise(delta);
}

void Input::drag(DragSurface& surface, Vec2 delta) {
    surface.drag.raise(delta);
}

// `bound` must not be zero. For 10, the 64-bit maximum ends in 5 and the limit in 0, so draws from
// the limit up are redrawn and each remainder has equally many sources.
std::uint64_t Random::next_below(std::uint64_t bound) {
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % bound;
    std::uint64_t v;
    do {
        v = engine_();
    } while (v >= limit);
    return v % bound;
}

std::int32_t Random::range(std::int32_t min, std::int32_t max_exclusive) {
    if (max_exclusive <= min) return min;
    // Widened first: the full int32 range spans 4294967295, which would overflow 32 bits. The
    // early return keeps the span at least 1.
    const auto span = static_cast<std::uint64_t>(std::int64_t{max_exclusive} - std::int64_t{min});
    return static_cast<std::int32_t>(std::int64_t{min} +
                                     static_cast<std::int64_t>(next_below(span)));
}

// The largest result is 16777215/16777216, which a float holds exactly, so rounding never yields
// 1.
float Random::value() {
    // 24 random bits: every float in [0, 1) on a 2^-24 grid.
    return static_cast<float>(engine_() >> 40) * (1.0f / 16777216.0f);
}

bool Input::known_key(std::string_view name) {
    static constexpr std::string_view named[] = {
        "space",         "enter",    "escape",   "tab",        "backspace",   "delete",
        "insert",        "home",     "end",      "page_up",    "page_down",   "up",
        "down",          "left",     "right",    "left_shift", "right_shift", "left_control",
        "right_control", "left_alt", "right_alt"};
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.size() == 1) return lower(name[0]) || digit(name[0]);
    if (name.size() == 5 && name.substr(0, 4) == "num_") return digit(name[4]);
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const std::string_view n = name.substr(1);
        // Rejects a leading zero, so "f01" is no alias of "f1"; "f13" fails the range test below.
        if (!std::all_of(n.begin(), n.end(), digit) || n[0] == '0') return false;
        const int v = n.size() == 1 ? n[0] - '0' : (n[0] - '0') * 10 + (n[1] - '0');
        return v >= 1 && v <= 12;
    }
    return std::find(std::begin(named), std::end(named), name) != std::end(named);
}

// An empty result means accepted.
std::string_view UrlOpener::refusal(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (url.front() == '-') return "the address starts with '-'";
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);  // a byte, 0..255
        if (c < 0x20 || c == 0x7f) return "the address contains a control character";
    }
    // Without a scheme the system opener takes the address for a local file
    // (an empty store base gives "/store/apps/..."): refused, not guessed.
    const std::size_t colon = url.find(':');
    const auto scheme_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    };
    const bool has_scheme =
        colon != std::string_view::npos && colon > 0 &&
        std::isalpha(static_cast<unsigned char>(url[0])) &&
        std::all_of(url.begin(), url.begin() + static_cast<long>(colon), scheme_char);
    if (!has_scheme) return "the address has no scheme (such as \"https:\" or \"mailto:\")";
    return {};
}

bool UrlOpener::open(std::string_view url, Log& log) {
    if (const std::string_view why = refusal(url); !why.empty()) {
        log.error(std::string("error: open_url refused: ") + std::string(why));
        return false;
    }
    std::string address(url);
    if (keep_history_) opened_.push_back(address);
    if (handler_) handler_(address);
    return true;
}

bool spawn_system_opener(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    // argv takes mutable pointers, hence the local copies. No shell is involved, so the address
    // arrives as one argument.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the address to the desktop and exits; reap it so it
    // does not linger as a zombie.
    int status = 0;
    // Blocks the caller until the opener exits.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace host
