#include "sequences/typewriter.hpp"

namespace sequences {

namespace {

TypeText& typewriter_on(const host::ObjectRef& holder) {
    return holder->require_component<TypeText>();
}

}  // namespace

void TypeText::describe(host::Fields<TypeText>& f) {
    f.field("textUI", &TypeText::textUI).required();
    f.field("text", &TypeText::text);
    f.field("speed_write", &TypeText::speed_write);
    f.operation("ShowTXT_Public", &TypeText::ShowTXT_Public);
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
    start_routine(ShowText(text), "ShowText");
}

host::Routine TypeText::ShowText(std::string full) {
    textUI->text.clear();
    const std::size_t length = host::utf16_length(full);
    for (std::size_t i = 0; i <= length; ++i) {
        textUI->text = host::utf16_prefix(full, i);
        co_await host::seconds(speed_write);
    }
}

void RefreshMove::describe(host::Fields<RefreshMove>& f) {
    f.field("Text1", &RefreshMove::Text1).required();
    f.field("Text2", &RefreshMove::Text2).required();
}

void RefreshMove::start() {
    typewriter_on(Text1).textUI->text.clear();
    typewriter_on(Text2).textUI->text.clear();
    restart(Text1);
    restart(Text2);
}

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
