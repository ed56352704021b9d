// What a component sees of the runtime: the bookkeeping that objects,
// components and scenes use lives behind host/detail/, out of reach of a
// component's hooks. Checked when this file compiles.
#include <gtest/gtest.h>

#include "host/host.hpp"

namespace {

template <class R>
concept queues_starts = requires(R& rt, host::Component& c) {
    rt.queue_start(c);
};
template <class R>
concept queues_destroys = requires(R& rt, host::Object& o) {
    rt.queue_destroy(o);
};
template <class R>
concept drops_destroys = requires(R& rt, const host::Scene& s) {
    rt.drop_pending_destroys(s);
};
template <class R>
concept guards_host_work = requires(R& rt) {
    rt.guard_host_work([] {});
};
template <class R>
concept counts_activation_depth = requires(R& rt) {
    rt.activation_depth_;
};

static_assert(!queues_starts<host::Runtime>);
static_assert(!queues_destroys<host::Runtime>);
static_assert(!drops_destroys<host::Runtime>);
static_assert(!guards_host_work<host::Runtime>);
static_assert(!counts_activation_depth<host::Runtime>);

}  // namespace
