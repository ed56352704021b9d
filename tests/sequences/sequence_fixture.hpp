#pragma once
// A fixed-clock runtime that knows every component type, with a timetable
// of actions delivered in a chosen frame's event phase (as found and lost
// events are) and a record of the frames in which watched objects switched.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/component_types.hpp"
#include "support/runtime_fixture.hpp"

namespace testing_support {

class SequenceFixture : private AllComponentTypes, public RuntimeFixture {
public:
    static constexpr int kNever = -1;

    explicit SequenceFixture(double fps = 60.0) : RuntimeFixture(fps, &types) {}

    // Runs `action` in the event phase of frame `k`.
    void in_frame(std::uint64_t k, std::function<void()> action) {
        timetable_.emplace(k, std::move(action));
    }
    void set_active_at(std::uint64_t k, const std::string& path, bool active) {
        in_frame(k, [this, path, active] { at(path).set_active(active); });
    }

    // Objects whose own active flag is recorded after every frame.
    void watch(std::vector<std::string> paths) {
        for (auto& p : paths)
            watched_.emplace(std::move(p), Switches{});
    }

    // Runs every frame up to and including frame `k`.
    void run_through(std::uint64_t k) {
        while (!stepped_ || frame() < k) {
            const std::uint64_t next = stepped_ ? frame() + 1 : 0;
            auto [first, last] = timetable_.equal_range(next);
            for (auto it = first; it != last; ++it)
                runtime.post(it->second);
            runtime.step();
            stepped_ = true;
            record();
        }
    }

    // The first frame at or after `from` in which `path` was switched on
    // (off); kNever when it was not.
    int switched_on(const std::string& path, int from = 0) const { return first(path, true, from); }
    int switched_off(const std::string& path, int from = 0) const {
        return first(path, false, from);
    }
    bool self_active(const std::string& path) { return at(path).active(); }

private:
    struct Switch {
        int frame;
        bool on;
    };
    struct Switches {
        bool seen = false;
        bool last = false;
        std::vector<Switch> list;
    };

    void record() {
        for (auto& [path, s] : watched_) {
            const bool now = at(path).active();
            if (s.seen && now != s.last) s.list.push_back({static_cast<int>(frame()), now});
            s.seen = true;
            s.last = now;
        }
    }
    int first(const std::string& path, bool on, int from) const {
        for (const Switch& s : watched_.at(path).list)
            if (s.on == on && s.frame >= from) return s.frame;
        return kNever;
    }

    std::multimap<std::uint64_t, std::function<void()>> timetable_;
    std::map<std::string, Switches> watched_;
    bool stepped_ = false;
};

// A sequence on a "Content" root that starts hidden and is shown when its
// picture is found, switching objects under a "Stage" root that the test
// watches.
class StagedSequence : public ::testing::Test {
protected:
    void found(int k) { f.set_active_at(static_cast<std::uint64_t>(k), "Content", true); }
    void lost(int k) { f.set_active_at(static_cast<std::uint64_t>(k), "Content", false); }
    // The first frame at or after `from` in which Stage/`name` was switched
    // on (off), or kNever.
    int on(const std::string& name, int from = 0) const {
        return f.switched_on("Stage/" + name, from);
    }
    int off(const std::string& name, int from = 0) const {
        return f.switched_off("Stage/" + name, from);
    }

    SequenceFixture f;
};

}  // namespace testing_support
