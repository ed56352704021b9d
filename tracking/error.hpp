#pragma once
// A problem with tracking input: an unreadable image, a featureless target,
// a nonsense calibration. The message names the file and the problem.

#include <stdexcept>
#include <string>

namespace tracking {

class TrackingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tracking
