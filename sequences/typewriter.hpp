#pragma once
// The typewriter and the typing restarter.
//
// Typing counts and cuts texts in UTF-16 code units: a text of L units takes
// L + 1 writes (the empty prefix first, the whole text last) and L + 1 waits
// of `speed_write`. The default wait is shorter than any frame, so each write
// after the first lands one frame after the one before: started in frame f,
// the whole text stands in frame f + L and the routine ends in f + L + 1.
// A prefix that would end between the two halves of a surrogate pair (a
// character outside the Basic Multilingual Plane) leaves that character out,
// so a label never holds half a character: "a😀b" (4 units) is written as
// "", "a", "a", "a😀", "a😀b" — still five writes, on the same frames.

#include <string>

#include "host/host.hpp"

namespace sequences {

class TypeText final : public host::Component {
public:
    host::Ref<host::Text> textUI;
    std::string text = "Пару слов about War ";
    float speed_write = 1e-4f;

    static void describe(host::Fields<TypeText>& f);

    // Clears the label and starts one more typing routine beside any that
    // are already typing into it.
    void ShowTXT_Public();

private:
    void on_create() override;
    void on_enable() override;
    void on_disable() override;

    // Holds its own copy of the text.
    host::Routine ShowText(std::string full);

    host::RoutineId typing_{};  // the routine the activation started
};

// Clears both typewriters' labels and restarts their typing at start and
// again in every frame.
class RefreshMove final : public host::Component {
public:
    host::ObjectRef Text1;
    host::ObjectRef Text2;

    static void describe(host::Fields<RefreshMove>& f);

private:
    void start() override;
    void update() override;

    void restart(const host::ObjectRef& holder) const;
};

}  // namespace sequences
