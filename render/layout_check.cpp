/*
 * Lays out each scene that has a document on each configured screen and turns misplaced buttons
 * and labels into warnings. check_layout builds the scene in a scratch runtime, check_scene walks
 * it, and the findings are reported while the scene still exists, since they hold pointers to its
 * objects. Labels are measured in one walk per screen, whereas buttons are gathered and compared
 * again for each state: as authored, then with one inactive object at a time forced visible. One
 * work budget spans all button passes of a scene, and running out ends its check with what was
 * found so far.
 */
#include "render/layout_check.hpp"

#include <cmath>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "render/frame_renderer.hpp"
#include "render/text_wrap.hpp"
#include "render/ui_layout.hpp"

namespace render {

namespace {

// A label is quoted by its start.
constexpr std::size_t kQuotedBytes = 80;

// Half a pixel either way is rounding, not a fault.
constexpr float kSlack = 0.5f;

// The slack widens the outer rectangle on all four sides: against a left edge at 0, x = -0.5 still
// passes and x = -0.6 does not.
bool inside(const ScreenRect& a, const ScreenRect& outer) {
    return a.x >= outer.x - kSlack && a.y >= outer.y - kSlack &&
           a.x + a.w <= outer.x + outer.w + kSlack && a.y + a.h <= outer.y + outer.h + kSlack;
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > kSlack &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > kSlack;
}

// Strict: an object is not its own ancestor, so callers that want the object itself included test
// for it separately.
bool is_ancestor(const host::Object& a, const host::Object& o) {
    for (const host::Object* p = o.parent(); p != nullptr; p = p->parent())
        if (p == &a) return true;
    return false;
}

// The work the button check may do on one scene (objects visited, button
// pairs compared), so that a scene of many thousand panels cannot stall
// `check`; past it the check stops and says so.
constexpr std::size_t kWorkBudget = 20'000'000;

class Budget {
public:
    // False once nothing is left, which includes spending exactly the remainder. An overdraft
    // empties the budget instead of wrapping the unsigned count, and it then stays empty.
    bool spend(std::size_t n) {
        if (n > left_)
            left_ = 0;
        else
            left_ -= n;
        return left_ > 0;
    }
    bool exhausted() const { return left_ == 0; }

private:
    std::size_t left_ = kWorkBudget;
};

// The object shown on purpose and its ancestors: shown whatever their flag.
std::unordered_set<const host::Object*> chain_of(const host::Object* forced) {
    // A null object gives an empty set, so in the authored state only the objects' own flags
    // count.
    std::unordered_set<const host::Object*> chain;
    for (const host::Object* a = forced; a != nullptr; a = a->parent())
        chain.insert(a);
    return chain;
}

std::string screen_name(const scenefile::ScreenSpec& s) {
    return fmt::format("{}x{}", s.width, s.height);
}

// One warning in the making: the screens gather here until report() joins them into a single
// message.
struct Finding {
    std::string message;  // as seen on the first screen it was found on
    std::vector<std::string> screens;
};

// Findings by object and kind, in the order first found.
class Findings {
public:
    // The first message for an object and kind is kept and later ones only add their screen. A
    // button covered by two others therefore names just the first.
    void add(const host::Object& o, int kind, std::string message, const std::string& screen) {
        const auto key = std::make_pair(&o, kind);
        auto it = index_.find(key);
        if (it == index_.end()) {
            it = index_.emplace(key, items_.size()).first;
            items_.push_back({&o, Finding{std::move(message), {}}});
        }
        auto& screens = items_[it->second].second.screens;
        // Comparing with the last name is enough, because all passes for one screen finish before
        // the next begins. Several states that repeat a fault on one screen list it once.
        if (screens.empty() || screens.back() != screen) screens.push_back(screen);
    }
    void report(const std::unordered_map<const host::Object*, scenefile::ObjectSite>& sites,
                scenefile::Diagnostics& diags) const {
        for (const auto& [object, f] : items_) {
            scenefile::Diagnostic d;
            if (auto s = sites.find(object); s != sites.end()) {
                d.file = s->second.file;
                d.pointer = s->second.pointer;
            }
            // Reads the object through its stored pointer, so the scene must still be alive. An
            // object with no recorded site is still reported, by its path alone.
            d.object = object->path();
            d.severity = scenefile::Severity::Warning;
            d.message = fmt::format("{} (on {})", f.message, fmt::join(f.screens, ", "));
            diags.add(std::move(d));
        }
    }

private:
    std::map<std::pair<const host::Object*, int>, std::size_t> index_;
    std::vector<std::pair<const host::Object*, Finding>> items_;
};

// Half of the findings' key, so one object can carry several warnings as long as their kinds
// differ.
enum Kind { kOffScreen, kInInsets, kCovered, kTooWide, kTooTall, kTextOffScreen };

struct Placed {
    host::Object* object;
    ScreenRect rect;
};

// Keeps the order of the walk, which check_buttons takes as drawing order: a later button lies
// over an earlier one. When the budget runs out the list may be cut short, so the caller must test
// exhausted() before using it.
std::vector<Placed> buttons_shown(const host::Scene& scene, const UiScreen& screen,
                                  const host::Object* forced, Budget& budget) {
    const auto chain = chain_of(forced);
    std::vector<Placed> out;
    walk_ui(
        scene, screen,
        [&](host::Object& o, const ScreenRect& r, const CanvasFrame&) {
            const auto* b = o.get_component<host::Button>();
            // Buttons that are disabled or not interactable are left out entirely, so they are
            // neither checked nor counted as covering another.
            if (b != nullptr && b->enabled() && b->interactable) out.push_back({&o, r});
        },
        // The walk enters a child only through its parent, so the object's
        // own flag decides.
        [&](const host::Object& o) {
            // The charge comes first, so hidden objects cost work too. Once it fails, the walk
            // enters nothing more and winds down.
            return budget.spend(1) && (o.active() || chain.contains(&o));
        });
    return out;
}

void check_buttons(const std::vector<Placed>& shown, const host::Object* forced,
                   const UiScreen& screen, const std::string& name, Findings& findings,
                   Budget& budget) {
    const ScreenRect whole{0, 0, screen.size.x, screen.size.y}, safe = safe_rect(screen);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        host::Object& o = *shown[i].object;
        // With a forced object, only it and its descendants are judged, but the other buttons stay
        // in the list because they may cover them.
        if (forced != nullptr && &o != forced && !is_ancestor(*forced, o)) continue;
        // Charged for the whole row before comparing: 1 for the button and 1 for each later one,
        // so 4 buttons cost 4 + 3 + 2 + 1 = 10.
        if (!budget.spend(shown.size() - i)) return;
        const ScreenRect& r = shown[i].rect;
        // One or the other: a button off the screen is not also reported for the insets.
        if (!inside(r, whole))
            findings.add(o, kOffScreen, "the button lies partly off the screen", name);
        else if (!inside(r, safe))
            findings.add(o, kInInsets,
                         "the button reaches into the screen's safe-area insets (notch or "
                         "system bars); mark its rect \"safeArea\"",
                         name);
        // Starts after i because only buttons drawn later can cover this one.
        for (std::size_t k = i + 1; k < shown.size(); ++k) {
            const host::Object& over = *shown[k].object;
            // A button nested inside this one is part of it and does not count as a cover.
            if (is_ancestor(o, over) || !overlap(r, shown[k].rect)) continue;
            findings.add(o, kCovered,
                         "the button is covered by " + over.path() +
                             ", drawn over it, which takes its taps where they overlap",
                         name);
        }
    }
}

void check_label(TextAtlas& atlas, const host::Text& text, const ScreenRect& r,
                 const CanvasFrame& frame, const std::string& name, Findings& findings) {
    // Measured with the box width and the canvas scale, so the block's size is in the same units
    // as r. A label that yields no lines has nothing to check.
    const LabelBlock b = lay_out_label(atlas, text, r.w, frame.scale);
    if (b.lines.empty()) return;
    const std::string quoted = scenefile::utf8_prefix(text.text, kQuotedBytes);
    const host::Object& o = text.object();
    if (b.width > r.w + kSlack)
        findings.add(o, kTooWide,
                     text.wrap
                         ? fmt::format("a word of the label \"{}\" is wider than its box", quoted)
                         : fmt::format("the label \"{}\" is wider than its box and cut "
                                       "off; let it wrap (\"wrap\": true) or widen the box",
                                       quoted),
                     name);
    if (b.height > r.h + kSlack)
        findings.add(o, kTooTall,
                     fmt::format("the label \"{}\" needs {} line(s), taller than its box", quoted,
                                 b.lines.size()),
                     name);
    // The text block is centred on its box, so it can leave the screen while the box does not.
    // With a box at x = 10, 100 wide, and text 140 wide, drawing starts at 10 + (100 - 140) * 0.5
    // = -10.
    const ScreenRect drawn{r.x + (r.w - b.width) * 0.5f, r.y + (r.h - b.height) * 0.5f, b.width,
                           b.height};
    if (!inside(drawn, frame.screen))
        findings.add(o, kTextOffScreen, fmt::format("the label \"{}\" runs off the screen", quoted),
                     name);
}

// Objects authored inactive that hold a canvas (a target's content with its
// own HUD), outermost first: shown one at a time like panels.
std::vector<const host::Object*> inactive_above_canvases(const host::Scene& scene) {
    std::vector<host::Canvas*> canvases;
    scene.find_components(canvases, true);
    std::vector<const host::Object*> out;
    std::unordered_set<const host::Object*> seen;
    for (const host::Canvas* c : canvases) {
        std::vector<const host::Object*> above;
        // Starts at the parent, so the canvas's own object is not considered here.
        for (const host::Object* a = c->object().parent(); a != nullptr; a = a->parent())
            if (!a->active()) above.push_back(a);
        // The climb collected them innermost first, hence the reverse. The set keeps an ancestor
        // shared by two canvases from being listed, and later shown, twice.
        for (auto it = above.rbegin(); it != above.rend(); ++it)
            if (seen.insert(*it).second) out.push_back(*it);
    }
    return out;
}

// False when the button check ran out of its budget.
bool check_scene(const host::Scene& scene, const std::vector<scenefile::ScreenSpec>& screens,
                 TextAtlas& atlas, Findings& findings) {
    // One budget for all screens and states together, not one for each.
    Budget budget;
    std::vector<const host::Object*> toggled = inactive_above_canvases(scene);
    // Only the flags matter in this walk, so a default screen does. Entering everything also finds
    // inactive objects nested in other inactive ones.
    walk_ui(
        scene, UiScreen{},
        [&](host::Object& o, const ScreenRect&, const CanvasFrame&) {
            if (!o.active()) toggled.push_back(&o);
        },
        [](const host::Object&) { return true; });
    for (const scenefile::ScreenSpec& s : screens) {
        const UiScreen screen{{static_cast<float>(s.width), static_cast<float>(s.height)},
                              RenderOptions{}.reference_resolution,
                              {s.safe_left, s.safe_top, s.safe_right, s.safe_bottom}};
        const std::string name = screen_name(s);
        // Enters inactive objects too, so labels in hidden panels are measured here and need no
        // pass per state. This walk is not charged to the budget.
        walk_ui(
            scene, screen,
            [&](host::Object& o, const ScreenRect& r, const CanvasFrame& frame) {
                if (const auto* t = o.get_component<host::Text>(); t != nullptr && t->enabled())
                    check_label(atlas, *t, r, frame, name, findings);
            },
            [](const host::Object&) { return true; });
        // Null stands for the scene as authored and comes first. With 3 screens and 4 inactive
        // objects, the buttons are gathered 3 * 5 = 15 times.
        std::vector<const host::Object*> states{nullptr};
        states.insert(states.end(), toggled.begin(), toggled.end());
        for (const host::Object* forced : states) {
            const std::vector<Placed> shown = buttons_shown(scene, screen, forced, budget);
            // Tested before the comparison, since a list cut short would give incomplete results.
            if (budget.exhausted()) return false;
            check_buttons(shown, forced, screen, name, findings, budget);
        }
    }
    // The last comparison may itself use up the budget, with no later pass to notice it.
    return !budget.exhausted();
}

}  // namespace

void check_layout(const scenefile::Content& content, const host::TypeRegistry& registry,
                  scenefile::Diagnostics& diags) {
    TextAtlas atlas(kDefaultFont, [](const std::string&) {});
    // An unreadable font costs one warning and does not end the check; buttons need no font.
    if (!atlas.ready()) {
        scenefile::Diagnostic d;
        d.file = scenefile::kBuildFile;
        d.message = "labels were not measured: the label font " + std::string(kDefaultFont) +
                    " could not be read (fonts-dejavu-core)";
        d.severity = scenefile::Severity::Warning;
        diags.add(std::move(d));
    }
    host::Runtime scratch(host::RuntimeOptions{1.0 / 60.0, 1, false, &registry});
    const scenefile::SceneContext context = content.scene_context(registry);
    for (std::size_t i = 0; i < content.scenes.size(); ++i) {
        const scenefile::SceneSource& source = content.scenes[i];
        if (!source.doc) continue;
        host::Scene scene(scratch, static_cast<int>(i), source.name);
        scenefile::Diagnostics ignored;  // the content check reports these
        scenefile::SceneCounts counts;
        // Set before the scene is built, so that the sites report() looks up are recorded along
        // the way.
        counts.record_sites = true;
        scenefile::instantiate_scene(*source.doc, source.file, context, scene, ignored, &counts);
        // Fresh for each scene: the keys are object addresses, which a later scene could reuse.
        Findings findings;
        const bool whole = check_scene(scene, content.build.screens, atlas, findings);
        // Comes before the test for an early stop, so a partial check still delivers its findings.
        findings.report(counts.sites, diags);
        if (!whole) {
            scenefile::Diagnostic d;
            d.file = source.file;
            d.message =
                "the layout check stopped early: the scene has too many panels and "
                "buttons to check each panel's buttons";
            d.severity = scenefile::Severity::Warning;
            diags.add(std::move(d));
        }
    }
}

}  // namespace render
