#pragma once
// Generation-checked handles. Every object and component owns a slot in its
// runtime's HandleTable (host/detail/handle_table.hpp); destroying it bumps the slot's generation,
// so every handle that still names the old generation reads as empty at once.
//
// Between its destroy call and its removal at the end of the frame, a
// target is doomed: handles to it read as empty too. Only while its own
// teardown hooks run may references into the doomed subtree reach it, so a
// deactivation hook can still restore what it shows or hides there.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/detail/handle_table.hpp"  // IWYU pragma: keep (Ref's checks are inline)
#include "host/id.hpp"

namespace host {

// Thrown when an empty reference is used. The runtime catches it at the
// dispatch boundary and logs it; only the failing step is abandoned.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// A non-owning reference to an object or component. Empty when unset or when
// its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads as "unset"
    Ref(T* target)          // NOLINT(google-explicit-constructor)
    {
        reset(target);
    }
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
        Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : table_(other.table_),
          handle_(other.handle_),
          target_(other.target_),
          field_(other.field_) {}

    void reset(T* target = nullptr) {
        if (target == nullptr) {
            table_ = nullptr;
            handle_ = {};
            target_ = nullptr;
            return;
        }
        table_ = &target->handle_table();
        handle_ = target->handle();
        target_ = target;
    }

    // Names the authored field this reference fills, for failure messages.
    void set_field_name(std::string_view name) { field_ = name; }
    std::string_view field_name() const { return field_; }

    T* get() const { return (table_ != nullptr && table_->reachable(handle_)) ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    bool was_set() const { return table_ != nullptr; }

    T& operator*() const { return require(); }
    T* operator->() const { return &require(); }

    T& require() const {
        if (T* t = get()) return *t;
        throw MissingReference(describe_missing());
    }

    Handle handle() const { return handle_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    template <class U>
    friend class Ref;

    std::string describe_missing() const {
        std::string what = "missing reference";
        if (!field_.empty()) {
            what += " '";
            what += field_;
            what += "'";
        }
        what += was_set() ? ": the target has been destroyed" : ": not set";
        return what;
    }

    const HandleTable* table_ = nullptr;
    Handle handle_{};
    T* target_ = nullptr;
    std::string_view field_{};
};

}  // namespace host
