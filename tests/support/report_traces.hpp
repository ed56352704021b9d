#pragma once
// Trace lines for the report tests: a frame's line with every key empty,
// then the keys a case sets.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenefile/json_text.hpp"

namespace report_test {

inline scenefile::Json trace_line(std::uint64_t frame, const char* keys = "{}", int scene = 0,
                                  double fps = 60) {
    scenefile::Json line = {{"frame", frame},
                            {"time", static_cast<double>(frame) / fps},
                            {"events", {}},
                            {"activated", {}},
                            {"deactivated", {}},
                            {"log", {}},
                            {"routines_started", {}},
                            {"routines_ended", {}},
                            {"urls", {}},
                            {"scene", scene}};
    for (auto& key : {"events", "activated", "deactivated", "log", "routines_started",
                      "routines_ended", "urls"})
        line[key] = scenefile::Json::array();
    line.update(scenefile::Json::parse(keys));
    return line;
}

// A long run for size and speed: `lanes` objects in subtrees of 100, each
// switched on and off five times at its own offset, a routine on every
// tenth, a log line every 100 frames and an event every 1000. Written as the
// trace writer writes, one line per frame.
inline void write_large_trace(const std::filesystem::path& path, std::uint64_t frames,
                              std::uint64_t lanes) {
    std::ofstream out(path, std::ios::binary);
    const std::uint64_t period = frames / 5;
    const auto name = [](std::uint64_t i) {
        return "\"Group_" + std::to_string(i / 100) + "/Object_" + std::to_string(i) + "\"";
    };
    // Which lanes change in a frame: lane i at offsets (i * 97) % period.
    std::vector<std::vector<std::uint64_t>> on(period), off(period);
    for (std::uint64_t i = 0; i < lanes; ++i) {
        const std::uint64_t at = 1 + (i * 97) % (period / 2);
        on[at].push_back(i);
        off[at + period / 2].push_back(i);
    }
    std::string line;
    for (std::uint64_t f = 0; f < frames; ++f) {
        const std::uint64_t phase = f % period;
        const auto list = [&](const std::vector<std::uint64_t>& ids) {
            std::string s = "[";
            for (std::size_t k = 0; k < ids.size(); ++k)
                s += (k ? "," : "") + name(ids[k]);
            return s + "]";
        };
        const auto routines = [&](const std::vector<std::uint64_t>& ids) {
            std::string s = "[";
            bool first = true;
            for (std::uint64_t i : ids) {
                if (i % 10 != 0) continue;
                s += std::string(first ? "" : ",") + "{\"object\":" + name(i) +
                     ",\"component\":\"Fader\",\"name\":\"FadeIn\"}";
                first = false;
            }
            return s + "]";
        };
        line = "{\"frame\":" + std::to_string(f) +
               ",\"time\":" + std::to_string(static_cast<double>(f) / 60.0) + ",\"events\":[" +
               (f % 1000 == 0 ? "\"click Group_0/Object_0\"" : "") +
               "],\"activated\":" + list(on[phase]) + ",\"deactivated\":" + list(off[phase]) +
               ",\"log\":[" + (f % 100 == 0 ? "\"tick " + std::to_string(f) + "\"" : "") +
               "],\"routines_started\":" + routines(on[phase]) +
               ",\"routines_ended\":" + routines(off[phase]) + ",\"urls\":[],\"scene\":0}\n";
        out << line;
    }
}

}  // namespace report_test
