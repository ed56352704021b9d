#pragma once
// Whether a component class has an every-frame hook of its own, found at
// compile time, so the update phase lists only the components that have one.
// Hooks are private: naming T::update from here (a friend of Component)
// compiles only when the name found is Component's own, i.e. when no class
// from T up to Component declares one. Anything else counts as a hook, which
// at worst lists a component whose update does nothing.

#include <type_traits>

#include "host/component.hpp"

namespace host::detail {

struct UpdateHook {
    template <class T>
    static constexpr bool declared_by() {
        if constexpr (requires { &T::update; }) {
            return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        } else {
            return true;
        }
    }
    template <class T>
    static void mark(T& component) {
        static_cast<Component&>(component).update_hook_ = declared_by<T>();
    }
};

}  // namespace host::detail
