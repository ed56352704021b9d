// Start-up of the command line, against a hello-world program built in the
// same tree: each iteration runs the command and the hello-world program in
// turn, so that both see the same machine load. Counters: the command's
// milliseconds and its ratio to the hello-world program, its peak RSS, and
// the shared libraries the dynamic loader maps for the executable that runs
// it (arprint-check or arprint-full for the commands the front hands on).
// Targets: `--help` and `play` of the demo walk at most 15 ms, play at most
// 20 MiB. `check` runs in arprint-check, of the demo content and of the
// package `arprint new` writes, against the hello-world program and against
// the same checks run by arprint-full in turn with it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "stopwatch.hpp"

extern char** environ;

namespace {

const std::string kFront = ARPRINT_FRONT;
const std::string kFull = ARPRINT_FULL;
const std::string kCheck = ARPRINT_CHECK;
const std::string kHello = STARTUP_HELLO;
const std::string kDemo = std::string(ARPRINT_SOURCE_DIR) + "/content/demo";

// Runs `args` (the program first) with its output sent to /dev/null; the
// seconds from its start to its end, none when it could not run or failed.
std::optional<double> run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    bool ran = false;
    int status = 0;
    const double seconds = bench_support::seconds_of([&] {
        pid_t pid = 0;
        ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
              ::waitpid(pid, &status, 0) == pid;
    });
    posix_spawn_file_actions_destroy(&actions);
    if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return seconds;
}

// The shared libraries the loader maps for `program` (the loader and the
// kernel's vDSO not counted).
int loaded_libraries(const std::string& program) {
    const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    int count = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::string(line).find(" => ") != std::string::npos) ++count;
    ::pclose(pipe);
    return count;
}

// Through the hello-world program, which reports the peak RSS of the
// command alone (see startup_hello.cpp).
long peak_kib(const std::vector<std::string>& args) {
    std::string command = "'" + kHello + "' --peak-rss";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return -1;
    long kib = -1;
    char line[64];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        kib = std::atol(line);  // its last line; the command's own go before
    ::pclose(pipe);
    return kib;
}

// The package `arprint new` writes, made once for the run and removed after.
class NewPackage {
public:
    NewPackage() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "arprint-startup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        base_ = pattern;
        const std::string folder = (base_ / "package").string();
        if (run({kFront, "new", folder})) folder_ = folder;
    }
    ~NewPackage() {
        std::error_code ec;
        if (!base_.empty()) std::filesystem::remove_all(base_, ec);
    }
    NewPackage(const NewPackage&) = delete;
    NewPackage& operator=(const NewPackage&) = delete;

    // Empty when it could not be made: the check of it then fails, and says so.
    const std::string& folder() const { return folder_; }

private:
    std::filesystem::path base_;
    std::string folder_;
};

const NewPackage kTinyPackage;

// Seconds of `args` and of `baseline` summed over the iterations, run in
// turn; false (the benchmark skipped) when either failed.
bool run_beside(benchmark::State& state, const std::vector<std::string>& args,
                const std::vector<std::string>& baseline, double& command, double& reference) {
    for (auto _ : state) {
        const std::optional<double> seconds = run(args), other = run(baseline);
        if (!seconds || !other) {
            state.SkipWithError("the command or its baseline failed");
            return false;
        }
        command += *seconds;
        reference += *other;
        state.SetIterationTime(*seconds);
    }
    return true;
}

// `args` run by the front; `runs_in`: the executable that runs the command.
void BM_Startup(benchmark::State& state, const std::vector<std::string>& args,
                const std::string& runs_in) {
    double hello = 0.0, command = 0.0;
    if (!run_beside(state, args, {kHello}, command, hello)) return;
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms"] = command / n * 1e3;
    state.counters["hello_ms"] = hello / n * 1e3;
    state.counters["ratio_to_hello"] = command / hello;
    state.counters["rss_mib"] = static_cast<double>(peak_kib(args)) / 1024.0;
    state.counters["libs"] = loaded_libraries(runs_in);
}

// `check FOLDER` through the front (run by arprint-check) beside the same
// check run by arprint-full, which loads video input and every image codec
// as `check` did before arprint-check.
void BM_CheckPart(benchmark::State& state, const std::string& folder) {
    const std::vector<std::string> args{kFront, "check", folder}, full{kFull, "check", folder};
    double command = 0.0, in_full = 0.0;
    if (!run_beside(state, args, full, command, in_full)) return;
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms"] = command / n * 1e3;
    state.counters["full_ms"] = in_full / n * 1e3;
    state.counters["ratio_to_full"] = command / in_full;
    state.counters["rss_mib"] = static_cast<double>(peak_kib(args)) / 1024.0;
    state.counters["full_rss_mib"] = static_cast<double>(peak_kib(full)) / 1024.0;
    state.counters["libs"] = loaded_libraries(kCheck);
    state.counters["full_libs"] = loaded_libraries(kFull);
}

}  // namespace

#define STARTUP(name, runs_in, ...)                                                     \
    BENCHMARK_CAPTURE(BM_Startup, name, std::vector<std::string>{__VA_ARGS__}, runs_in) \
        ->UseManualTime()                                                               \
        ->Unit(benchmark::kMillisecond)

STARTUP(hello, kHello, kHello);
STARTUP(help, kFront, kFront, "--help");
STARTUP(components, kFront, kFront, "components");
STARTUP(play_demo_walk, kFront, kFront, "play", kDemo, "--script", kDemo + "/demo.session");
// Handed on: the front's start, the exec, and the part's.
STARTUP(render_help, kFull, kFront, "render", "--help");
STARTUP(check_demo, kCheck, kFront, "check", kDemo);
STARTUP(check_tiny, kCheck, kFront, "check", kTinyPackage.folder());
// The same checks beside arprint-full's, as they ran before arprint-check.
BENCHMARK_CAPTURE(BM_CheckPart, demo, kDemo)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckPart, tiny, kTinyPackage.folder())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
