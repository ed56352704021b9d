/*
 * Forwards component requests to the runtime behind the handle. The bodies sit here because they
 * need the full Runtime type, which the header only forward-declares.
 */
#include "host/runtime_services.hpp"

#include "host/runtime.hpp"

namespace host {

SceneManager& RuntimeServices::scenes() const {
    return runtime_->scenes();
}

bool RuntimeServices::open_url(std::string_view url) const {
    return runtime_->open_url(url);
}

Random& RuntimeServices::random() const {
    return runtime_->random();
}

Input& RuntimeServices::input() const {
    return runtime_->input();
}

Clock& RuntimeServices::clock() const {
    return runtime_->clock();
}

Audio& RuntimeServices::audio() const {
    return runtime_->audio();
}

const Application& RuntimeServices::application() const {
    return runtime_->application();
}

// The header's guard() passes its callable as a function and pointer pair; fn is borrowed and used
// only during this call.
bool RuntimeServices::guarded(Component& owner, std::string_view what, void (*call)(void*),
                              void* fn) const noexcept {
    return runtime_->guard(owner, what, [call, fn] { call(fn); });
}

}  // namespace host
