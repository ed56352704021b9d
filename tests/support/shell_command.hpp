#pragma once
// Running the built binary through a shell, for the tests of the command
// line: the words are the tests' own (paths without a single quote), the
// output is captured in files and read back.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// A file's bytes; "" when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One shell word in single quotes.
inline std::string quote(const std::string& word) {
    return "'" + word + "'";
}
inline std::string quote(const char* word) {
    return quote(std::string(word));
}
inline std::string quote(const std::filesystem::path& p) {
    return quote(p.string());
}

struct CommandOutcome {
    int code = -1;  // the exit code, or 128 + the signal that ended it
    std::string out, err;
};

// Runs `command` with its stdout and stderr sent to files in `scratch`.
inline CommandOutcome run_captured(const std::string& command,
                                   const std::filesystem::path& scratch) {
    const std::filesystem::path out = scratch / "out", err = scratch / "err";
    const int status = std::system((command + " >" + quote(out) + " 2>" + quote(err)).c_str());
    CommandOutcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace testing_support
