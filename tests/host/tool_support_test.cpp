// What the host offers tools (session scripts): a staged long frame, a
// component's running routines, the key names, operation results, and
// refused links logged against the component that asked.

#include <gtest/gtest.h>

#include "host/host.hpp"
#include "support/runtime_fixture.hpp"

namespace {

TEST(Clock, AStagedStepLengthensOneFrameAndTheClockGoesOnFromItsEnd) {
    host::Clock clock(0.1);
    // Ten advances reach frame 9 at 0.9 s, since frame 0 stands at time 0. The time checks below
    // count from there.
    for (int i = 0; i < 10; ++i)
        clock.advance();  // frames 0..9
    // Staging does not move the clock. The length is taken by the next advance, and the one after
    // it is back at the fixed 0.1 s.
    EXPECT_TRUE(clock.set_next_step(0.5));
    clock.advance();
    EXPECT_EQ(clock.frame(), 10u);
    // 0.9 + 0.5 = 1.4. The ordinary step that follows gives 1.5, so the long frame shifts later
    // frames rather than being caught up.
    EXPECT_NEAR(clock.unscaled_time(), 1.4, 1e-12);
    EXPECT_FLOAT_EQ(clock.delta(), 0.5f);
    clock.advance();
    EXPECT_NEAR(clock.unscaled_time(), 1.5, 1e-12);
    EXPECT_FLOAT_EQ(clock.delta(), 0.1f);
    // A negative or infinite step is refused through the return value, so a caller has to look at
    // it.
    EXPECT_FALSE(clock.set_next_step(-1.0));
    EXPECT_FALSE(clock.set_next_step(std::numeric_limits<double>::infinity()));
    // A clock built with step 0 takes no staged step, not even a length the stepped clock
    // accepted.
    host::Clock real(0.0);
    EXPECT_FALSE(real.set_next_step(0.5));
}

// Starts routines that do nothing but wait, and keeps their ids so that one can be stopped early
// while the others go on.
class Waiter final : public host::Component {
public:
    void begin(int n) {
        for (int i = 0; i < n; ++i)
            ids.push_back(start_routine(wait(), "wait"));
    }
    // Needs an earlier begin() with n of at least 1, as front() of an empty vector is undefined.
    // The id stays in the list, so a second call would name the same routine again.
    void end_one() { stop_routine(ids.front()); }
    std::vector<host::RoutineId> ids;

private:
    host::Routine wait() { co_await host::seconds(0.05f); }
};

TEST(Scheduler, CountsTheRoutinesOfOneComponentStillRunning) {
    testing_support::RuntimeFixture f(60.0);
    Waiter* a = nullptr;
    Waiter* b = nullptr;
    f.load([&](host::Scene& s) {
        a = &s.create_root("A").add_component<Waiter>();
        b = &s.create_root("B").add_component<Waiter>();
    });
    a->begin(3);
    b->begin(1);
    // Four routines are running by now. The 3 shows that the count is kept per component and
    // leaves out the one of b.
    EXPECT_EQ(f.runtime.scheduler().count_of(*a), 3u);
    a->end_one();
    EXPECT_EQ(f.runtime.scheduler().count_of(*a), 2u);
    EXPECT_EQ(f.runtime.scheduler().count_of(*b), 1u);
    // At 60 frames a second, frame 3 stands at 3/60 = 0.05 s, and four calls cover frames 0 to 3.
    f.frames(4);  // a 0.05 s wait begun before frame 0 resumes in frame 3
    EXPECT_EQ(f.runtime.scheduler().count_of(*a), 0u);
}

TEST(Input, KnowsTheHostsKeyNames) {
    // Both ends of each numbered range are tried. The key is streamed into the message because the
    // loop would otherwise not say which name failed.
    for (const char* k : {"a", "z", "0", "9", "num_0", "num_9", "f1", "f12", "space", "escape",
                          "left_shift", "right_alt", "page_down"})
        EXPECT_TRUE(host::Input::known_key(k)) << k;
    // Names must match exactly: an upper-case letter, a leading zero (f01), a number just past the
    // range (f13, num_10) or a missing side (shift) is enough to be refused.
    for (const char* k : {"", "A", "f0", "f13", "f01", "num_", "num_10", "shift", "spacebar", "aa"})
        EXPECT_FALSE(host::Input::known_key(k)) << k;
}

// Reaches open_url by three ways: straight from an operation, from a routine's first step inside
// an operation, and from a routine resumed a frame later. The log must name a different source for
// each.
class Asker final : public host::Component {
public:
    std::string url;
    // The bool becomes an int32 so that the caller finds that alternative in the OperationResult.
    std::int32_t Open() { return runtime().open_url(url) ? 1 : 0; }
    // The routine's first step runs inside this operation, and opens at once.
    void OpenNow() { start_routine(open_at_once(), "OpenAtOnce"); }
    void OpenNextFrame() { start_routine(open_soon(), "OpenSoon"); }
    // The names given here are the ones call_operation looks up, and "Open" is also what the log
    // line shows after the type.
    static void describe(host::Fields<Asker>& f) {
        f.operation("Open", &Asker::Open)
            .operation("OpenNow", &Asker::OpenNow)
            .operation("OpenNextFrame", &Asker::OpenNextFrame);
    }

private:
    // The co_return is what makes this body a coroutine; without it the function would run off its
    // end with no Routine to return.
    host::Routine open_at_once() {
        runtime().open_url(url);
        co_return;
    }
    // The url is read after the wait, so it must still hold the wanted address when the next frame
    // comes.
    host::Routine open_soon() {
        co_await host::next_frame();
        runtime().open_url(url);
    }
};

TEST(OpenUrl, ARefusedAddressIsLoggedAgainstTheComponentThatAsked) {
    host::TypeRegistry registry;
    registry.add<Asker>("Asker");
    testing_support::RuntimeFixture f(60.0, &registry);
    Asker* asker = nullptr;
    f.load([&](host::Scene& s) { asker = &s.create_root("Menu").add_component<Asker>(); });
    std::vector<std::string> opened;
    // Collects the addresses in place of opening them, so the test can see which ones got past the
    // refusal.
    f.runtime.urls().set_handler([&](const std::string& u) { opened.push_back(u); });

    // An empty store base gives a path; the system opener would take it for a file.
    asker->url = "/store/apps/details?id=com.x";
    host::OperationResult result;
    EXPECT_TRUE(host::call_operation(*asker, "Open", &result));
    EXPECT_EQ(std::get<std::int32_t>(result), 0);
    asker->url = "https://example.com/x";
    EXPECT_TRUE(host::call_operation(*asker, "Open", &result));
    EXPECT_EQ(std::get<std::int32_t>(result), 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/x"}));
    // Comparing the whole list also shows that the accepted address logged nothing.
    EXPECT_EQ(f.errors(), (std::vector<std::string>{
                              "error: Menu Asker.Open: open_url refused: the address has no "
                              "scheme (such as \"https:\" or \"mailto:\")"}));
    // A routine step names its routine, also when it runs inside an operation.
    asker->url = "no-scheme";
    host::call_operation(*asker, "OpenNow");
    // OpenNow has logged its refusal by the time it returns, while this one logs during the frames
    // below. That fixes the order of entries 1 and 2.
    host::call_operation(*asker, "OpenNextFrame");
    f.frames(2);
    const std::string why =
        ": open_url refused: the address has no scheme (such as \"https:\" or \"mailto:\")";
    // An assertion that stops the test, because the lines below index up to 2.
    ASSERT_EQ(f.errors().size(), 3u);
    EXPECT_EQ(f.errors()[1], "error: Menu Asker.OpenAtOnce" + why);
    EXPECT_EQ(f.errors()[2], "error: Menu Asker.OpenSoon" + why);
    // Outside any dispatch the refusal still says what was refused.
    EXPECT_FALSE(f.runtime.open_url("-x"));
    EXPECT_EQ(f.errors().back(), "error: open_url refused: the address starts with '-'");
}

TEST(OpenUrl, RefusesAddressesWithoutAScheme) {
    // In turn: a bare path, no colon, an empty scheme, a scheme starting with a digit, and one
    // with a space in it.
    for (const char* url : {"/store/apps", "example.com", ":x", "1http://x", "ht tp://x"})
        EXPECT_NE(host::UrlOpener::refusal(url), "") << url;
    // An accepted address gives an empty reason. "mailto:" passes with nothing after the colon, so
    // the scheme alone is judged.
    for (const char* url : {"https://x", "mailto:", "market://details?id=a", "a+b.c-d:x"})
        EXPECT_EQ(host::UrlOpener::refusal(url), "") << url;
}

}  // namespace
