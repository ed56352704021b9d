#include "scenefile/suggest.hpp"

#include <algorithm>
#include <cctype>

namespace scenefile {
namespace {

// Edit distance in half-steps: a substitution that only changes case costs 1,
// every other edit 2.
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        prev[j] = 2 * j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = 2 * i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const unsigned char x = static_cast<unsigned char>(a[i - 1]);
            const unsigned char y = static_cast<unsigned char>(b[j - 1]);
            std::size_t sub = 2;
            if (x == y) {
                sub = 0;
            } else if (std::tolower(x) == std::tolower(y)) {
                sub = 1;
            }
            cur[j] = std::min({prev[j] + 2, cur[j - 1] + 2, prev[j - 1] + sub});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

}  // namespace

std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates) {
    // Long names are not compared: the quadratic distance would let one huge
    // key in a hostile file cost seconds.
    constexpr std::size_t kMaxCompared = 256;
    // Likewise a failure among many thousands of names: repeated for each
    // bad reference it would make checking quadratic.
    constexpr std::size_t kMaxCandidates = 1000;
    if (name.size() > kMaxCompared || candidates.size() > kMaxCandidates) return {};
    std::string_view best;
    std::size_t best_distance = SIZE_MAX;
    for (std::string_view c : candidates) {
        if (c.size() > kMaxCompared) continue;
        const std::size_t d = distance(name, c);
        if (d < best_distance) {
            best_distance = d;
            best = c;
        }
    }
    // Plausible: at most about a third of the longer name changed.
    const std::size_t longest = std::max(name.size(), best.size());
    if (best.empty() || best_distance > 2 * std::max<std::size_t>(1, (longest + 2) / 3)) return {};
    return std::string(best);
}

std::string did_you_mean(std::string_view name, const std::vector<std::string_view>& candidates) {
    const std::string best = closest_name(name, candidates);
    return best.empty() ? std::string{} : ", did you mean \"" + best + "\"?";
}

}  // namespace scenefile
