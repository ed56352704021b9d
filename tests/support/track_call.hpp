#pragma once
// `arprint track` run in-process on options a test fills, with what it
// printed kept for the test to read.

#include <sstream>

#include "app/cli/track_command.hpp"

namespace testing_support {

struct TrackCall {
    app::TrackOptions options;
    std::ostringstream out, err;

    int run() {
        out.str(""), err.str("");
        return app::run_track(options, out, err);
    }
};

}  // namespace testing_support
