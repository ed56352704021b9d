#pragma once
// The one progress line of the long commands (render, demo, track):
// "[#########.....................]  30%  <tail>", redrawn in place on a
// terminal and silent elsewhere, so piped output stays clean.

#include <cstdint>
#include <ostream>
#include <string_view>

namespace app {

class ProgressBar {
public:
    // A total of 0 is a run of unknown length: the bar then cycles and the
    // line shows the count instead of a percentage.
    ProgressBar(std::ostream& err, std::uint64_t total, bool shown)
        : err_(err), total_(total), shown_(shown) {}
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar() { finish(); }

    // Redrawn only when the percentage moves; the line ends at the total.
    void update(std::uint64_t done, std::string_view tail = {});
    // Ends the line if it is still open.
    void finish();

private:
    std::ostream& err_;
    std::uint64_t total_;
    bool shown_;
    bool open_ = false;
    int last_percent_ = -1;
};

}  // namespace app
