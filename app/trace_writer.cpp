/*
 * Collects what happens during one frame in separate lists and writes them out as a single JSON
 * line. Listener callbacks and the header's small adders fill the lists until end_frame() empties
 * them into the temporary file. A call to finish() then closes that file and renames it to the
 * target. If finish() never succeeds, the destructor deletes the temporary file.
 */
#include "app/trace_writer.hpp"

#include <stdexcept>
#include <system_error>

#include "host/object.hpp"

namespace app {

namespace {

template <class T>
nlohmann::ordered_json take(std::vector<T>& items) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (T& item : items)
        a.push_back(std::move(item));
    // Moving the items out leaves the vector at its old size, so without this the next frame would
    // repeat hollow entries.
    items.clear();
    return a;
}

}  // namespace

TraceWriter::TraceWriter(std::filesystem::path target)
    : target_(std::move(target)), temporary_(target_.string() + ".partial") {
    out_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!out_) throw std::runtime_error("cannot write the trace file " + temporary_.string());
}

TraceWriter::~TraceWriter() {
    if (finished_) return;
    out_.close();
    // With an error code, a failed removal is ignored rather than thrown from the destructor.
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
}

void TraceWriter::end_frame(std::uint64_t frame, double time, int scene) {
    const Line line = {
        {"frame", frame},
        {"time", time},
        {"events", take(events_)},
        {"activated", take(activated_)},
        {"deactivated", take(deactivated_)},
        {"log", take(log_)},
        {"routines_started", take(started_)},
        {"routines_ended", take(ended_)},
        {"urls", take(urls_)},
        {"scene", scene},
    };
    // Component text may hold broken UTF-8; the trace stays valid JSON.
    out_ << line.dump(-1, ' ', false, Line::error_handler_t::replace) << '\n';
}

bool TraceWriter::finish(std::string& problem) {
    // Closing flushes what is still buffered, so the check below also catches a write that fails
    // only now.
    out_.close();
    if (!out_) {
        problem = "writing the trace failed";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        problem = "cannot move the trace into place: " + ec.message();
        return false;
    }
    // Set only after the rename, so that either failure above still leaves the destructor to
    // remove the temporary file.
    finished_ = true;
    return true;
}

void TraceWriter::object_activated(const host::Object& o) {
    activated_.push_back(o.path());
}
void TraceWriter::object_deactivated(const host::Object& o) {
    deactivated_.push_back(o.path());
}

TraceWriter::Line TraceWriter::routine(const host::Component& c, std::string_view name) {
    // A component with no object gets an empty path, since there is no object to ask.
    return {{"object", c.attached() ? c.object().path() : std::string()},
            {"component", std::string(c.type_name())},
            {"name", std::string(name)}};
}

void TraceWriter::routine_started(const host::Component& c, std::string_view name,
                                  host::RoutineId) {
    started_.push_back(routine(c, name));
}

void TraceWriter::routine_ended(const host::Component& c, std::string_view name, host::RoutineId) {
    ended_.push_back(routine(c, name));
}

}  // namespace app
