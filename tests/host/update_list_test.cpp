// The every-frame hooks run from a list of the components that have one and
// run; changes made by a hook during the walk follow scene order as a walk
// over the whole scene would.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/detail/update_hook.hpp"
#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

// Overrides a different hook, which must not put it among the components with an update.
class NoUpdate : public host::Component {
    void on_enable() override {}
};
// The override is private here and public in PublicUpdate; detection has to work for both.
class OwnUpdate final : public host::Component {
    void update() override {}
};
class Middle : public host::Component {
    void update() override {}
};
// Declares no update of its own. The one inherited from Middle must still count, or such a
// component would be left out of the every-frame list.
class BelowMiddle final : public Middle {};
class PublicUpdate final : public host::Component {
public:
    void update() override {}
};
static_assert(!host::detail::UpdateHook::declared_by<NoUpdate>());
// The base class's own update does not count as having one; otherwise every component would.
static_assert(!host::detail::UpdateHook::declared_by<host::Component>());
static_assert(host::detail::UpdateHook::declared_by<OwnUpdate>());
static_assert(host::detail::UpdateHook::declared_by<BelowMiddle>());
static_assert(host::detail::UpdateHook::declared_by<PublicUpdate>());

// Writes its name to a shared log each time it is updated, so the log shows who ran and in what
// order. The log is held by reference and must outlive the updates.
class Tally final : public host::Component {
public:
    Tally(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    std::function<void()> once;  // run by the next update, then dropped

private:
    void update() override {
        log_.push_back(name_);
        // The exchange empties once before the callback runs, so the change happens in a single
        // frame. The name is logged first, so a component that makes a change is itself already in
        // the log.
        if (once) std::exchange(once, nullptr)();
    }
    std::vector<std::string>& log_;
    std::string name_;
};

// Three roots made in the order a, b, c, which is the scene order the cases rely on.
struct Walk {
    RuntimeFixture f;
    std::vector<std::string> log;
    Tally* a = nullptr;
    Tally* b = nullptr;
    Tally* c = nullptr;
    Walk() {
        f.load([&](host::Scene& s) {
            a = &s.create_root("A").add_component<Tally>(log, "a");
            b = &s.create_root("B").add_component<Tally>(log, "b");
            c = &s.create_root("C").add_component<Tally>(log, "c");
        });
        // The starting frame is run and its entries dropped, so the cases see only frames in which
        // the three were already started.
        f.frames(1);  // all started
        log.clear();
    }
    std::vector<std::string> frame() {
        f.frames(1);
        // Hands over this frame's names and leaves the log empty for the next call.
        return std::exchange(log, {});
    }
};

// One change made from inside a hook, with the names expected in that frame and in the one after.
// before may be null when the case needs no preparation.
struct WalkCase {
    const char* name;
    std::function<void(Walk&)> before;  // between frames
    std::function<void(Walk&)> during;  // set up a hook's one-off change
    std::vector<std::string> this_frame;
    std::vector<std::string> next_frame;
};

class UpdateWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(UpdateWalk, FollowsSceneOrder) {
    const WalkCase& k = GetParam();
    Walk w;
    if (k.before) k.before(w);
    // This only stores the callback; the change itself happens inside the first frame() below. The
    // second frame runs without a callback and shows the lasting order.
    k.during(w);
    EXPECT_EQ(w.frame(), k.this_frame);
    EXPECT_EQ(w.frame(), k.next_frame);
}

// clang-format off
const WalkCase kWalkCases[] = {
    {.name = "EnabledLaterInOrderRunsThisFrame",
     .before = [](Walk& w) { w.c->set_enabled(false); },
     .during = [](Walk& w) { w.a->once = [&w] { w.c->set_enabled(true); }; },
     .this_frame = {"a", "b", "c"}, .next_frame = {"a", "b", "c"}},
    {.name = "EnabledEarlierInOrderWaitsForTheNextFrame",
     .before = [](Walk& w) { w.a->set_enabled(false); },
     .during = [](Walk& w) { w.c->once = [&w] { w.a->set_enabled(true); }; },
     .this_frame = {"b", "c"}, .next_frame = {"a", "b", "c"}},
    {.name = "DisabledBeforeItsTurnDoesNotRun",
     .before = nullptr,
     .during = [](Walk& w) { w.a->once = [&w] { w.b->set_enabled(false); }; },
     .this_frame = {"a", "c"}, .next_frame = {"a", "c"}},
    {.name = "DestroyedBeforeItsTurnDoesNotRun",
     .before = nullptr,
     .during = [](Walk& w) { w.a->once = [&w] { w.b->object().destroy(); }; },
     .this_frame = {"a", "c"}, .next_frame = {"a", "c"}},
    {.name = "ReactivatedLaterInOrderRunsThisFrame",
     .before = [](Walk& w) { w.c->object().set_active(false); },
     .during = [](Walk& w) { w.a->once = [&w] { w.c->object().set_active(true); }; },
     .this_frame = {"a", "b", "c"}, .next_frame = {"a", "b", "c"}},
    {.name = "NewObjectTakesItsPlaceFromTheNextFrame",
     .before = [](Walk& w) { w.c->set_enabled(false); },
     .during = [](Walk& w) { w.a->once = [&w] {
         // D is a child of A, so its place is after a and before b. It is still left out of the
         // frame that made it, and first shows in the next one as a, d, b, c.
         w.a->object().create_child("D").add_component<Tally>(w.log, "d");
         // Enabled by the same callback, c does run this frame. An existing component coming on
         // and a new object are thus treated differently within one walk.
         w.c->set_enabled(true);
     }; },
     .this_frame = {"a", "b", "c"}, .next_frame = {"a", "d", "b", "c"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Host, UpdateWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
