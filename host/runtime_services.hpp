#pragma once
// What a component may ask of the runtime that runs it: its scenes, outward
// links, random numbers, input, guarded calls, clock, audio and the
// application's identity. The rest of the runtime (scheduler, frame pool,
// handle table, tool hooks) is for the host and tools (host/runtime.hpp).

#include <string_view>
#include <type_traits>

#include "host/fwd.hpp"

namespace host {

class RuntimeServices {
public:
    explicit RuntimeServices(Runtime& runtime) : runtime_(&runtime) {}

    SceneManager& scenes() const;
    // Opens an outward link; a refused address is logged against the asker.
    bool open_url(std::string_view url) const;
    Random& random() const;
    Input& input() const;
    Clock& clock() const;
    Audio& audio() const;
    const Application& application() const;

    // Runs `fn` as a dispatch of `owner`: any exception is logged as
    // "error: <object path> <Component>.<what>: <message>" and swallowed.
    template <class F>
    bool guard(Component& owner, std::string_view what, F&& fn) const noexcept {
        using Fn = std::remove_reference_t<F>;
        return guarded(
            owner, what, [](void* f) { (*static_cast<Fn*>(f))(); },
            const_cast<void*>(static_cast<const void*>(&fn)));
    }

private:
    bool guarded(Component& owner, std::string_view what, void (*call)(void*),
                 void* fn) const noexcept;

    Runtime* runtime_;
};

}  // namespace host
