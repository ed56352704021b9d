#pragma once
// Times one stage of a run (see StageTimes in scripted_run.hpp).

#include <chrono>

namespace app {

// Adds the seconds from its making to its end to `total`.
class StageTimer {
public:
    explicit StageTimer(double& total) : total_(total) {}
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;
    ~StageTimer() {
        total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    double& total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace app
