#include "app/report/report_trace.hpp"

#include <charconv>
#include <cmath>
#include <fstream>

namespace app {

namespace {

using scenefile::Json;

// What a trace line must hold, key by key; empty when it does.
std::string string_list_problem(const Json& line, const char* key) {
    const auto it = line.find(key);
    if (it == line.end() || !it->is_array())
        return std::string("expected \"") + key + "\" as a list of texts";
    for (const Json& v : *it)
        if (!v.is_string()) return std::string("expected \"") + key + "\" to hold only texts";
    return {};
}

std::string routine_list_problem(const Json& line, const char* key) {
    const auto it = line.find(key);
    if (it == line.end() || !it->is_array())
        return std::string("expected \"") + key + "\" as a list of routines";
    for (const Json& r : *it) {
        if (!r.is_object()) return std::string("expected \"") + key + "\" to hold only objects";
        for (const char* k : {"object", "component", "name"}) {
            const auto v = r.find(k);
            if (v == r.end() || !v->is_string())
                return std::string("expected each of \"") + key + "\" to have a text \"" + k + "\"";
        }
    }
    return {};
}

std::string entries_problem(const Json& line, const char* key,
                            std::initializer_list<std::pair<const char*, Json::value_t>> fields) {
    const auto it = line.find(key);
    if (it == line.end()) return {};  // optional keys
    if (!it->is_array()) return std::string("expected \"") + key + "\" as a list";
    for (const Json& e : *it) {
        if (!e.is_object()) return std::string("expected \"") + key + "\" to hold only objects";
        for (const auto& [k, type] : fields) {
            const auto v = e.find(k);
            const bool ok =
                v != e.end() && (v->type() == type ||
                                 (type == Json::value_t::number_integer && v->is_number_integer()));
            if (!ok) return std::string("expected each of \"") + key + "\" to have \"" + k + "\"";
        }
    }
    return {};
}

std::string line_problem(const Json& line, const std::optional<std::uint64_t>& previous) {
    if (!line.is_object()) return "expected a JSON object per line";
    const auto frame = line.find("frame");
    if (frame == line.end() || !frame->is_number_unsigned())
        return "expected \"frame\" as a whole number";
    if (previous && frame->get<std::uint64_t>() <= *previous) {
        return "expected frame numbers to increase, found frame " +
               std::to_string(frame->get<std::uint64_t>()) + " after frame " +
               std::to_string(*previous);
    }
    const auto time = line.find("time");
    if (time == line.end() || !time->is_number()) return "expected \"time\" as a number";
    const auto scene = line.find("scene");
    if (scene == line.end() || !scene->is_number_integer())
        return "expected \"scene\" as a whole number";
    for (const char* key : {"events", "activated", "deactivated", "log", "urls"})
        if (std::string p = string_list_problem(line, key); !p.empty()) return p;
    for (const char* key : {"routines_started", "routines_ended"})
        if (std::string p = routine_list_problem(line, key); !p.empty()) return p;
    if (line.contains("destroyed"))
        if (std::string p = string_list_problem(line, "destroyed"); !p.empty()) return p;
    if (const auto errors = line.find("errors"); errors != line.end()) {
        if (!errors->is_array()) return "expected \"errors\" as a list of log indices";
        for (const Json& i : *errors)
            if (!i.is_number_unsigned()) return "expected \"errors\" as a list of log indices";
    }
    using T = Json::value_t;
    if (std::string p = entries_problem(
            line, "expectations",
            {{"line", T::number_integer}, {"expect", T::string}, {"passed", T::boolean}});
        !p.empty())
        return p;
    if (const auto checks = line.find("expectations"); checks != line.end()) {
        for (const Json& c : *checks) {
            const auto saw = c.find("saw");
            if (!c.at("passed").get<bool>() && (saw == c.end() || !saw->is_string()))
                return "expected a failed expectation to have \"saw\"";
        }
    }
    return entries_problem(line, "refused", {{"line", T::number_integer}, {"text", T::string}});
}

// Most frames of a run have nothing happen in them. Such a line, in exactly
// the form the trace writer writes it, is read without building a JSON
// value; anything else (other spacing, more keys) takes the full parse.
bool read_quiet_line(std::string_view text, QuietFrame& out) {
    constexpr std::string_view kStart = "{\"frame\":";
    constexpr std::string_view kTime = ",\"time\":";
    constexpr std::string_view kEmpty =
        ",\"events\":[],\"activated\":[],\"deactivated\":[],\"log\":[],"
        "\"routines_started\":[],\"routines_ended\":[],\"urls\":[],\"scene\":";
    const char* at = text.data();
    const char* end = text.data() + text.size();
    const auto literal = [&](std::string_view l) {
        if (static_cast<std::size_t>(end - at) < l.size() || std::string_view(at, l.size()) != l)
            return false;
        at += l.size();
        return true;
    };
    const auto digits = [&](auto& value) {
        // JSON has no leading '+' and no leading zeros but 0 itself.
        if (at == end || *at < '0' || *at > '9' ||
            (*at == '0' && at + 1 < end && at[1] >= '0' && at[1] <= '9'))
            return false;
        const auto r = std::from_chars(at, end, value);
        if (r.ec != std::errc()) return false;
        at = r.ptr;
        return true;
    };
    if (!literal(kStart) || !digits(out.frame) || !literal(kTime)) return false;
    // The writer's numbers: digits, a point, digits, maybe an exponent.
    const char* time_start = at;
    while (at < end && ((*at >= '0' && *at <= '9') || *at == '.' || *at == 'e' || *at == 'E' ||
                        *at == '-' || *at == '+'))
        ++at;
    if (at == time_start || *time_start == '-' || *time_start == '.' || *time_start == '+')
        return false;
    const auto r = std::from_chars(time_start, at, out.time);
    if (r.ec != std::errc() || r.ptr != at || !std::isfinite(out.time)) return false;
    if (!literal(kEmpty)) return false;
    bool negative = false;
    if (at < end && *at == '-') {
        negative = true;
        ++at;
    }
    if (!digits(out.scene)) return false;
    if (negative) out.scene = -out.scene;
    return at + 1 == end && *at == '}';
}

}  // namespace

TraceRead read_trace_for_report(const std::filesystem::path& trace) {
    const std::string name = trace.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(trace, ec))
        return {std::nullopt,
                name + ": expected a trace file, found " +
                    (std::filesystem::exists(trace, ec) ? "something else" : "no such file")};
    std::ifstream in(trace, std::ios::binary);
    if (!in)
        return {std::nullopt,
                name + ": expected a readable trace file, found one that cannot be opened"};
    RunBuilder builder;
    std::optional<std::uint64_t> previous;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        // The writer ends every line; one without an end was cut short.
        if (in.eof())
            return {std::nullopt, where +
                                      "expected a line ending in a newline, found the file "
                                      "ending mid-line (a truncated trace?)"};
        QuietFrame quiet;
        if (read_quiet_line(text, quiet)) {
            if (previous && quiet.frame <= *previous)
                return {std::nullopt, where + "expected frame numbers to increase, found frame " +
                                          std::to_string(quiet.frame) + " after frame " +
                                          std::to_string(*previous)};
            previous = quiet.frame;
            builder.add_quiet(quiet);
            continue;
        }
        const Json line = Json::parse(text, nullptr, false);
        if (line.is_discarded())
            return {std::nullopt, where + "expected a JSON object, found text that is not JSON"};
        if (std::string p = line_problem(line, previous); !p.empty())
            return {std::nullopt, where + p};
        previous = line.at("frame").get<std::uint64_t>();
        builder.add(line);
    }
    if (in.bad()) return {std::nullopt, name + ": reading the trace failed"};
    if (number == 0)
        return {std::nullopt,
                name + ":1: expected a trace of at least one frame, found an empty file"};
    return {builder.finish(), {}};
}

}  // namespace app
