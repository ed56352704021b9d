/*
 * Types a text into a label by writing ever longer prefixes of it. on_create() fetches the text,
 * and each activation starts a ShowText() routine that does the writing and whose id is kept for
 * on_disable(). ShowTXT_Public() starts a further routine on the same label, and the second
 * component calls it on two typewriters at start and in each update().
 */
#include "sequences/typewriter.hpp"

namespace sequences {

namespace {

TypeText& typewriter_on(const host::ObjectRef& holder) {
    return holder->require_component<TypeText>();
}

}  // namespace

void TypeText::describe(host::Fields<TypeText>& f) {
    f.about(
        "The typewriter: on each activation types its own Text's authored text into "
        "textUI, one more letter per step (the default speed gives a letter per frame). "
        "Deactivation stops it where it is.");
    f.needs_on_object<host::Text>();
    f.field("textUI", &TypeText::textUI, "The label typed into.").required();
    f.field("text", &TypeText::text,
            "The text typed: replaced on creation by the text of the Text on this object; "
            "kept only when there is none.");
    f.field("speed_write", &TypeText::speed_write,
            "Seconds after each letter; shorter than a frame means one letter per frame.");
    f.operation("ShowTXT_Public", &TypeText::ShowTXT_Public,
                "Clear textUI and type the text again, beside typing already under way.");
}

void TypeText::on_create() {
    // The own object's label, whatever `textUI` names; without one the
    // default text stays.
    text = object().require_component<host::Text>().text;
}

void TypeText::on_enable() {
    typing_ = start_routine(ShowText(text), "ShowText");
}

void TypeText::on_disable() {
    stop_routine(typing_);
}

void TypeText::ShowTXT_Public() {
    textUI->text.clear();
    // The id is not stored: `typing_` goes on naming the routine the activation started.
    start_routine(ShowText(text), "ShowText");
}

host::Routine TypeText::ShowText(std::string full) {
    textUI->text.clear();
    const std::size_t length = host::utf16_length(full);
    // `i` is a prefix length, not an index, hence the "<=": "Hi" is written as "", "H", "Hi".
    for (std::size_t i = 0; i <= length; ++i) {
        // Assigns the whole prefix instead of appending a letter, so the result does not depend on
        // what another routine left in the label.
        textUI->text = host::utf16_prefix(full, i);
        // `speed_write` is read again at each step, so a new value takes effect in the middle of a
        // text.
        co_await host::seconds(speed_write);
    }
}

void RefreshMove::describe(host::Fields<RefreshMove>& f) {
    f.about(
        "The typing restarter: at start and then every frame, restarts the typing of the "
        "TypeText on Text1 and on Text2, so both labels are typed once at a letter per "
        "frame and then stay whole.");
    f.field("Text1", &RefreshMove::Text1, "First object carrying a TypeText.")
        .carrying<TypeText>()
        .required();
    f.field("Text2", &RefreshMove::Text2, "Second object carrying a TypeText.")
        .carrying<TypeText>()
        .required();
}

void RefreshMove::start() {
    typewriter_on(Text1).textUI->text.clear();
    typewriter_on(Text2).textUI->text.clear();
    restart(Text1);
    restart(Text2);
}

// Restarting adds a routine and ends none. With the default wait a text of 20 units keeps a
// routine alive for 21 frames, so about 21 per typewriter run side by side.
void RefreshMove::update() {
    restart(Text1);
    restart(Text2);
}

void RefreshMove::restart(const host::ObjectRef& holder) const {
    // Looked up at every use; a failure inside the operation is the
    // typewriter's own and does not stop the second restart.
    invoke(typewriter_on(holder), &TypeText::ShowTXT_Public, "ShowTXT_Public");
}

}  // namespace sequences
