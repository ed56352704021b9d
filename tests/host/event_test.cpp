#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/runtime_fixture.hpp"

namespace {

using testing_support::RuntimeFixture;

// Only an event's publisher may raise it: from here (a component's point of
// view) `raise` is inaccessible, so this is checked when the test compiles.
template <class E, class... A>
concept raisable = requires(E& e, A... a) {
    e.raise(a...);
};
static_assert(!raisable<decltype(host::ImageTarget::found)>);
static_assert(!raisable<decltype(host::ImageTarget::lost)>);
static_assert(!raisable<decltype(host::DragSurface::drag), host::Vec2>);
static_assert(!raisable<decltype(host::DragSurface::begin_drag), host::Vec2>);
// A connection is a single owner: it moves, it does not copy.
static_assert(!std::is_copy_constructible_v<host::Connection>);
static_assert(std::is_nothrow_move_constructible_v<host::Connection>);

struct Publisher;
using Ping = host::Event<Publisher, int>;
struct Publisher {
    static void raise(Ping& e, int v) { e.raise(v); }
};

class Listener : public host::Component {
public:
    std::vector<int> seen;
    host::Connection connection;
    void listen(Ping& e) {
        connection = e.subscribe(*this, "ping", [this](int v) { seen.push_back(v); });
    }
};

struct EventFixture {
    RuntimeFixture f;
    Listener* a = nullptr;
    Listener* b = nullptr;
    EventFixture() {
        f.load([this](host::Scene& s) {
            a = &s.create_root("A").add_component<Listener>();
            b = &s.create_root("B").add_component<Listener>();
        });
    }
};

TEST(Event, DroppingTheConnectionEndsDeliveryToThatSubscriberOnly) {
    EventFixture x;
    Ping ping;
    x.a->listen(ping);
    x.b->listen(ping);
    Publisher::raise(ping, 1);
    x.a->connection = host::Connection{};
    EXPECT_EQ(ping.subscriber_count(), 1u);
    Publisher::raise(ping, 2);
    x.b->connection.disconnect();
    Publisher::raise(ping, 3);
    EXPECT_EQ(x.a->seen, (std::vector<int>{1}));
    EXPECT_EQ(x.b->seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(ping.subscriber_count(), 0u);
}

TEST(Event, ASubscriptionAlsoEndsWithItsSubscriber) {
    EventFixture x;
    Ping ping;
    x.a->listen(ping);
    x.b->listen(ping);
    x.f.at("A").destroy();
    x.f.frames(1);  // the destroy takes effect at the end of the frame
    Publisher::raise(ping, 1);
    EXPECT_EQ(x.b->seen, (std::vector<int>{1}));
    EXPECT_EQ(ping.subscriber_count(), 1u);
}

TEST(Event, AConnectionDroppedWhileRaisingStopsLaterDelivery) {
    EventFixture x;
    Ping ping;
    // A drops B's connection from inside its own call: B, later in the same
    // raise, is no longer called.
    x.a->connection = ping.subscribe(*x.a, "ping", [&](int v) {
        x.a->seen.push_back(v);
        x.b->connection.disconnect();
    });
    x.b->listen(ping);
    Publisher::raise(ping, 1);
    EXPECT_EQ(x.a->seen, (std::vector<int>{1}));
    EXPECT_TRUE(x.b->seen.empty());
}

// Under ASan these two show the event and its connection may die in either order.
TEST(Event, AConnectionOutlivingItsEventIsInert) {
    EventFixture x;
    auto ping = std::make_unique<Ping>();
    x.a->listen(*ping);
    ping.reset();
    EXPECT_TRUE(x.a->connection.connected());
    x.a->connection.disconnect();
    EXPECT_FALSE(x.a->connection.connected());
}

TEST(Event, AnEventOutlivingItsConnectionSkipsIt) {
    EventFixture x;
    Ping ping;
    {
        std::optional<host::Connection> held;
        held.emplace(ping.subscribe(*x.a, "ping", [&](int v) { x.a->seen.push_back(v); }));
        Publisher::raise(ping, 1);
    }
    Publisher::raise(ping, 2);
    EXPECT_EQ(x.a->seen, (std::vector<int>{1}));
    EXPECT_EQ(ping.subscriber_count(), 0u);
}

}  // namespace
