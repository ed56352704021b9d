#pragma once
// What a session player tells its listeners as a run goes: the trace
// writer, the narration on stderr and the contact sheet each take the hooks
// they need. Each hook is called in the frame it is about, as it happens,
// so a listener that prints keeps the log's order. The player is the
// runtime's listener during the run and passes the runtime's own events
// (activations, routines) on too.
//
// In a frame: its events, log lines, links, refused inputs and
// expectations as they happen, then the listed values, then end_frame().
// The last scene's teardown after the run is still narrated (event()), but
// not recorded: no frame holds it.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/runtime.hpp"
#include "scenefile/json_text.hpp"

namespace app {

class PlayerEvents : public host::RuntimeListener {
public:
    // The story as the narration tells it: each scripted event ("tap 0.5
    // 0.5"), scene switch ("scene 1 is running") and opened link ("open
    // URL"), with the frame and the unscaled time it happens in.
    virtual void event(std::uint64_t /*frame*/, double /*time*/, const std::string& /*text*/) {}

    // The frame's record, as the trace keeps it. An event of the frame: a
    // scripted input or poke (a command may add its own, a found or lost).
    virtual void frame_event(std::string_view /*text*/) {}
    virtual void log_line(std::string_view /*text*/, bool /*error*/) {}
    virtual void url(std::string_view /*url*/) {}
    // An expectation checked at script line `line`: `seen` is empty when it
    // held, else what was seen instead.
    virtual void expectation(int /*line*/, std::string_view /*expect*/, std::string_view /*seen*/) {
    }
    // An input that could not happen, with the text printed for it.
    virtual void refused_input(int /*line*/, std::string_view /*text*/) {}
    // A listed value as read at the frame's end ("field Canvas/Logo#Image.fillAmount").
    virtual void value(const std::string& /*name*/, const scenefile::Json& /*v*/) {}
    virtual void end_frame(std::uint64_t /*frame*/, double /*time*/, int /*scene*/) {}

    // True once the listener can take no more (a trace whose write failed):
    // the run stops there, as the frames after would be lost anyway.
    virtual bool failed() const { return false; }
};

}  // namespace app
