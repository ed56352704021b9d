// The input verbs: what a user or the tracker does (click, found, lost,
// key, drag), applied in the frame's event phase. An input that cannot
// happen as written fails the run at its line.

#include <algorithm>
#include <cmath>

#include "app/session/session_verbs.hpp"
#include "host/object.hpp"
#include "scenefile/field_json.hpp"

namespace app {

// Inclusive: 100000 frames are accepted, 100001 are not.
inline constexpr int kMaxDragFrames = 100000;

std::optional<Click> Click::parse(Args& a) {
    if (!a.count(1, "click PATH")) return std::nullopt;
    return Click{a[0]};
}

// The note comes before the checks, so a refused click is still told as an event. A Button that is
// both disabled and not interactable is refused as disabled, as that is tested first.
void Click::perform(PlayState& s) const {
    s.note(describe());
    host::Button* button = s.input_target<host::Button>("click", path, "Button");
    if (button == nullptr) return;
    if (!button->enabled()) return s.refuse("cannot click " + path + ": the Button is disabled");
    if (!button->interactable)
        return s.refuse("cannot click " + path + ": the Button is not interactable");
    button->click();
}

std::optional<View> View::parse(Args& a) {
    // Both words share this type; the word itself picks the flag and the usage text.
    const bool found = a.word() == "found";
    if (!a.count(1, found ? "found TARGET" : "lost TARGET")) return std::nullopt;
    return View{a[0], found};
}

void View::perform(PlayState& s) const {
    s.note(describe());
    s.runtime.ar().set_in_view(target, in_view);
}

std::optional<Key> Key::parse(Args& a) {
    if (!a.count(2, "key K down|up")) return std::nullopt;
    if (a[1] != "down" && a[1] != "up") {
        a.fail("expected \"down\" or \"up\", found \"" + a[1] + "\"");
        return std::nullopt;
    }
    // The empty test is needed because all_of is true for an empty range. An empty name therefore
    // counts as badly spelled and never reaches known_key.
    const bool lower_case = !a[0].empty() && std::all_of(a[0].begin(), a[0].end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    // Spelling and knowledge fail with different messages: "Space" is told about lower-case
    // letters below, while "spcae" is spelled properly and left to known_key here.
    if (lower_case && !host::Input::known_key(a[0])) {
        a.fail("expected a key name the host knows (see docs/session-scripts.md), found " +
               quoted_text(a[0]));
        return std::nullopt;
    }
    if (!lower_case) {
        a.fail(
            "expected a key name of lower-case letters, digits and \"_\" (\"space\", \"a\", "
            "\"left_shift\"), found " +
            quoted_text(a[0]));
        return std::nullopt;
    }
    return Key{a[0], a[1] == "down"};
}

void Key::perform(PlayState& s) const {
    s.note(describe());
    s.runtime.input().set_key(key, down);
}

std::optional<Drag> Drag::parse(Args& a) {
    constexpr std::string_view usage = "drag PATH DX DY frames N";
    if (!a.count(5, usage)) return std::nullopt;
    // The word "frames" is counted as an argument, which makes five in all and puts N at a[4].
    if (a[3] != "frames") {
        a.usage(usage);
        return std::nullopt;
    }
    const auto dx = a.number<float>(1);
    const auto dy = a.number<float>(2);
    const auto frames = a.number<int>(4);
    // Infinity and NaN are refused along with text that is no number, since perform splits the
    // distances into steps.
    if (!dx || !dy || !std::isfinite(*dx) || !std::isfinite(*dy)) {
        a.fail("expected finite pixel distances DX DY, found \"" + a[1] + " " + a[2] + "\"");
        return std::nullopt;
    }
    // The lower bound keeps perform from dividing by zero.
    if (!frames || *frames < 1 || *frames > kMaxDragFrames) {
        a.fail("expected a frame count from 1 to " + std::to_string(kMaxDragFrames) + ", found \"" +
               a[4] + "\"");
        return std::nullopt;
    }
    return Drag{a[0], *dx, *dy, *frames};
}

std::string Drag::describe() const {
    return "drag " + path + " " + scenefile::Json(dx).dump() + " " + scenefile::Json(dy).dump() +
           " frames " + std::to_string(frames);
}

void Drag::perform(PlayState& s) const {
    s.note(describe());
    host::DragSurface* surface = s.input_target<host::DragSurface>("drag", path, "DragSurface");
    if (surface == nullptr) return;
    if (!surface->enabled())
        return s.refuse("cannot drag " + path + ": the DragSurface is disabled");
    // DX and DY are the whole distance, shared evenly: "drag P 100 50 frames 4" moves by (25,
    // 12.5) in each step.
    const host::Vec2 step{dx / static_cast<float>(frames), dy / static_cast<float>(frames)};
    s.runtime.input().begin_drag(*surface, host::Vec2{0.0f, 0.0f});
    // The first of the N drag steps comes in the same frame as the begin.
    ActiveDrag drag{host::Ref<host::DragSurface>(surface), path, step, frames};
    s.step_drag(drag);
    // Kept only while steps remain. The state takes over the drag, and its continue_drags moves it
    // on in later frames.
    if (drag.remaining > 0) s.drags.push_back(std::move(drag));
}

}  // namespace app
