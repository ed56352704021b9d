#pragma once
// An event with subscribers that are components, raised only by its
// publisher: `raise` is private and `Publisher` its one friend, so a
// component that can see an event can subscribe to it but cannot fake it
// (`e.raise()` from anywhere else does not compile).
//
// `subscribe` returns a Connection; the subscription ends when the
// connection is dropped or when its subscriber goes, whichever comes first.
// Either side may outlive the other: the event holds only a weak link to
// the connection's token, and the connection never reaches into the event.
//
// Each call runs as the subscriber's own dispatch, so a failing subscriber
// is logged and the others still run. Subscribers added while raising wait
// for the next raise.

#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "host/component.hpp"

namespace host {

bool dispatch_guarded(Component& subscriber, std::string_view what,
                      const std::function<void()>& call);

// Keeps one subscription alive. Move-only; dropping it unsubscribes.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() = default;

    bool connected() const { return token_ != nullptr; }
    void disconnect() { token_.reset(); }

private:
    template <class, class...>
    friend class Event;
    explicit Connection(std::shared_ptr<const char> token) : token_(std::move(token)) {}
    std::shared_ptr<const char> token_;
};

template <class Publisher, class... Args>
class Event {
public:
    [[nodiscard]] Connection subscribe(Component& subscriber, std::string_view name,
                                       std::function<void(Args...)> fn) {
        compact();
        auto token = std::make_shared<const char>('\0');
        subs_.push_back(Sub{&subscriber.handle_table(), subscriber.handle(), &subscriber, name,
                            std::move(fn), token});
        return Connection(std::move(token));
    }

    std::size_t subscriber_count() const {
        std::size_t n = 0;
        for (const Sub& s : subs_)
            n += live(s) ? 1u : 0u;
        return n;
    }

private:
    friend Publisher;

    void raise(Args... args) {
        ++raising_;
        const std::size_t n = subs_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Sub& s = subs_[i];
            if (!live(s)) continue;
            dispatch_guarded(*s.subscriber, s.name, [&] { s.fn(args...); });
        }
        --raising_;
        compact();
    }

    struct Sub {
        const HandleTable* table;
        Handle handle;
        Component* subscriber;
        std::string_view name;
        std::function<void(Args...)> fn;
        std::weak_ptr<const char> token;
    };
    static bool live(const Sub& s) { return !s.token.expired() && s.table->alive(s.handle); }
    void compact() {
        if (raising_ > 0) return;  // a deque keeps references stable while raising
        std::erase_if(subs_, [](const Sub& s) { return !live(s); });
    }

    std::deque<Sub> subs_;
    int raising_ = 0;
};

}  // namespace host
