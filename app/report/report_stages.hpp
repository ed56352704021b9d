#pragma once
// Where a run's wall-clock time went, on the report page of a run that
// measured it (`arprint demo`): one overview line with a bar of the stages
// in proportion and each stage's seconds, as the command's closing line
// gives them. A page of a trace alone has no such line: traces hold only
// what the run did, the same on every run, never how long it took.

#include <span>
#include <string>

namespace app {

struct StageTime {
    std::string name;  // "decode", "track", ...
    double seconds = 0.0;
};

// Appends the overview's line of `stages` (in the order given; their sum
// is the run's time); nothing when there are none.
void append_stage_times(std::string& out, std::span<const StageTime> stages);

}  // namespace app
