#include "host/services.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <limits>

#include "host/log.hpp"

extern char** environ;

namespace host {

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
    const auto span = static_cast<std::uint64_t>(std::int64_t{max_exclusive} - std::int64_t{min});
    return static_cast<std::int32_t>(std::int64_t{min} +
                                     static_cast<std::int64_t>(next_below(span)));
}

float Random::value() {
    // 24 random bits: every float in [0, 1) on a 2^-24 grid.
    return static_cast<float>(engine_() >> 40) * (1.0f / 16777216.0f);
}

std::string_view UrlOpener::refusal(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (url.front() == '-') return "the address starts with '-'";
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return "the address contains a control character";
    }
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
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the address to the desktop and exits; reap it so it
    // does not linger as a zombie.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace host
