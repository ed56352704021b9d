/*
 * Pools scores into a Row per table line or cell and prints the sums as Markdown. Cases and scores
 * are parallel lists: scores[i] belongs to cases[i], so scores must be at least as long as cases
 * and in the same order. Both tables take their groups from groups_of and feed matching cases
 * through Row::add, which keeps failed cases out of the figures; print_tables then lists those
 * failures with their messages.
 */
#include "heldout_table.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "heldout_scenes.hpp"

namespace bench::heldout {

namespace {

// The groups in the order their first case comes.
std::vector<std::string> groups_of(const std::vector<Case>& cases) {
    std::vector<std::string> groups;
    for (const Case& c : cases)
        if (std::find(groups.begin(), groups.end(), c.group) == groups.end())
            groups.push_back(c.group);
    return groups;
}

// Multiplying by 100.0 first keeps the division in floating point: 1 of 3 gives "33.3 %". A zero
// whole gives a dash, so "nothing to measure" stays distinct from 0.0 %.
std::string percent(int part, int whole) {
    return whole > 0 ? fmt::format("{:.1f} %", 100.0 * part / whole) : "—";
}

struct Row {
    int visible = 0, hits = 0, found = 0, false_found = 0, wrong = 0, never = 0, failed = 0;
    int found_cases = 0, to_found = 0, slow = 0;  // slow: found more than 3 frames late
    std::vector<double> pose;

    void add(const Case& c, const Score& s) {
        // A failed case adds to the failed count alone, so its other scores can't dilute the sums.
        if (!s.failure.empty()) {
            ++failed;
            return;
        }
        visible += s.visible, hits += s.hits, found += s.found_visible;
        false_found += s.false_found, wrong += s.wrong;
        pose.insert(pose.end(), s.pose_error.begin(), s.pose_error.end());
        // Cases without a picture have nothing to find; going on would count them in never or in
        // the mean time to find.
        if (!c.picture) return;
        if (s.to_found < 0) {
            ++never;
            return;
        }
        // Cases found after 1 and 4 frames give found_cases 2, to_found 5 and slow 1, printed as a
        // mean of 2.50.
        ++found_cases, to_found += s.to_found, slow += s.to_found > 3;
    }
    // Reorders pose, so it can't be const. With an even count it takes the upper middle value: the
    // third smallest of four.
    std::string median_pose() {
        if (pose.empty()) return "—";
        std::nth_element(pose.begin(), pose.begin() + long(pose.size() / 2), pose.end());
        return fmt::format("{:.1f} %", 100 * pose[pose.size() / 2]);
    }
};

void condition_table(const std::vector<Case>& cases, const std::vector<Score>& scores,
                     std::ostream& out) {
    out << "| cases | precision at 5 px | over found frames | to found | found > 3 late | never "
           "| false found | wrong frames | pose error (median) | failed |\n"
        << "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const std::string& g : groups_of(cases)) {
        Row r;
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (cases[i].group == g) r.add(cases[i], scores[i]);
        const std::string to_found =
            r.found_cases ? fmt::format("{:.2f}", double(r.to_found) / r.found_cases) : "—";
        out << fmt::format("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", g,
                           percent(r.hits, r.visible), percent(r.hits, r.found), to_found, r.slow,
                           r.never, r.false_found, r.wrong, r.median_pose(), r.failed);
    }
}

// Precision per picture, in tables of at most `width` groups.
void picture_table(const std::vector<Case>& cases, const std::vector<Score>& scores,
                   std::ostream& out) {
    std::vector<std::string> groups = groups_of(cases);
    // These cases have no picture, so their column would hold nothing but dashes.
    groups.erase(std::remove(groups.begin(), groups.end(), "target_free"), groups.end());
    constexpr std::size_t width = 10;
    // 23 groups give tables of 10, 10 and 3 columns.
    for (std::size_t from = 0; from < groups.size(); from += width) {
        const std::size_t to = std::min(groups.size(), from + width);
        out << "\n| picture |";
        for (std::size_t g = from; g < to; ++g)
            out << ' ' << groups[g] << " |";
        out << "\n|---|";
        for (std::size_t g = from; g < to; ++g)
            out << "---|";
        out << '\n';
        for (std::size_t p = 0; p < pictures().size(); ++p) {
            out << "| " << pictures()[p].name << " |";
            for (std::size_t g = from; g < to; ++g) {
                Row r;
                for (std::size_t i = 0; i < cases.size(); ++i)
                    if (cases[i].group == groups[g] && cases[i].picture == p)
                        r.add(cases[i], scores[i]);
                // One failed case marks the whole cell, even if others in it scored.
                out << ' ' << (r.failed ? "failed" : percent(r.hits, r.visible)) << " |";
            }
            out << '\n';
        }
    }
}

}  // namespace

void print_tables(const std::vector<Case>& cases, const std::vector<Score>& scores,
                  std::ostream& out) {
    condition_table(cases, scores, out);
    picture_table(cases, scores, out);
    bool any = false;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (scores[i].failure.empty()) continue;
        if (!any) out << "\nFailed cases:\n";
        any = true;
        const std::string who = cases[i].picture ? pictures()[*cases[i].picture].name : "all";
        out << "- " << cases[i].group << ", " << who << ": " << scores[i].failure << '\n';
    }
}

}  // namespace bench::heldout
