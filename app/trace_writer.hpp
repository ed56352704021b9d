#pragma once
// The per-frame trace of a headless run: one JSON line per frame. It is
// written to a temporary file beside the target and renamed only when the
// run completes, so a failed run never leaves a partial trace.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/runtime.hpp"
#include "scenefile/json_text.hpp"

namespace app {

class TraceWriter final : public host::RuntimeListener {
public:
    // Throws std::runtime_error when the temporary file cannot be created.
    explicit TraceWriter(std::filesystem::path target);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void event(std::string text) { events_.push_back(std::move(text)); }
    void log_line(std::string_view text) { log_.emplace_back(text); }
    void url(std::string_view url) { urls_.emplace_back(url); }

    // Writes the frame's line and starts collecting the next one.
    void end_frame(std::uint64_t frame, double time, int scene);
    // Moves the trace into place; false (and the reason) when that fails.
    bool finish(std::string& problem);

private:
    void object_activated(const host::Object& o) override;
    void object_deactivated(const host::Object& o) override;
    void routine_started(const host::Component& c, std::string_view name, host::RoutineId) override;
    void routine_ended(const host::Component& c, std::string_view name, host::RoutineId) override;

    using Line = nlohmann::ordered_json;  // keys in the documented order
    static Line routine(const host::Component& c, std::string_view name);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::ofstream out_;
    bool finished_ = false;
    std::vector<std::string> events_, activated_, deactivated_, log_, urls_;
    std::vector<Line> started_, ended_;
};

}  // namespace app
