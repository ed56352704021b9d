#pragma once
// The one progress line of the long commands (render, demo, track):
// "[#########.....................]  30%  <tail>", kept on the terminal's
// last line and redrawn in place, with every other line printed above it;
// silent elsewhere, so piped output stays clean.

#include <cstdint>
#include <ostream>
#include <string>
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
    // A whole line ("...\n") printed above the bar, which is then redrawn;
    // printed as it is when no bar is open.
    void print_above(std::string_view line);
    // Ends the line if it is still open.
    void finish();

private:
    std::ostream& err_;
    std::uint64_t total_;
    bool shown_;
    bool open_ = false;
    int last_percent_ = -1;
    std::string drawn_;  // the bar as last drawn
};

}  // namespace app
