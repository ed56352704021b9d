#pragma once
// An event with subscribers that are components. A subscription ends with
// its subscriber; each call runs as the subscriber's own dispatch, so a
// failing subscriber is logged and the others still run.

#include <deque>
#include <functional>
#include <string_view>

#include "host/component.hpp"

namespace host {

bool dispatch_guarded(Component& subscriber, std::string_view what,
                      const std::function<void()>& call);

template <class... Args>
class Event {
public:
    void subscribe(Component& subscriber, std::string_view name, std::function<void(Args...)> fn) {
        compact();
        subs_.push_back(
            Sub{&subscriber.handle_table(), subscriber.handle(), &subscriber, name, std::move(fn)});
    }

    void raise(Args... args) {
        ++raising_;
        // Subscribers added while raising wait for the next raise.
        const std::size_t n = subs_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Sub& s = subs_[i];
            if (!live(s)) continue;
            dispatch_guarded(*s.subscriber, s.name, [&] { s.fn(args...); });
        }
        --raising_;
        compact();
    }

    std::size_t subscriber_count() const {
        std::size_t n = 0;
        for (const Sub& s : subs_)
            n += live(s) ? 1 : 0;
        return n;
    }

private:
    struct Sub {
        const HandleTable* table;
        Handle handle;
        Component* subscriber;
        std::string_view name;
        std::function<void(Args...)> fn;
    };
    static bool live(const Sub& s) { return s.table->alive(s.handle); }
    void compact() {
        if (raising_ > 0) return;  // a deque keeps references stable while raising
        std::erase_if(subs_, [](const Sub& s) { return !live(s); });
    }

    std::deque<Sub> subs_;
    int raising_ = 0;
};

}  // namespace host
