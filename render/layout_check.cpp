#include "render/layout_check.hpp"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "render/frame_renderer.hpp"
#include "render/text_wrap.hpp"
#include "render/ui_layout.hpp"

namespace render {

namespace {

// Half a pixel either way is rounding, not a fault.
constexpr float kSlack = 0.5f;

bool inside(const ScreenRect& a, const ScreenRect& outer) {
    return a.x >= outer.x - kSlack && a.y >= outer.y - kSlack &&
           a.x + a.w <= outer.x + outer.w + kSlack && a.y + a.h <= outer.y + outer.h + kSlack;
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > kSlack &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > kSlack;
}

bool is_ancestor(const host::Object& a, const host::Object& o) {
    for (const host::Object* p = o.parent(); p != nullptr; p = p->parent())
        if (p == &a) return true;
    return false;
}

// Authored active, or on the way to the object shown on purpose.
bool authored_shown(const host::Object& o, const host::Object* forced) {
    for (const host::Object* a = &o; a != nullptr; a = a->parent())
        if (!a->active() && !(forced != nullptr && (a == forced || is_ancestor(*a, *forced))))
            return false;
    return true;
}

std::string screen_name(const scenefile::ScreenSpec& s) {
    return fmt::format("{}x{}", s.width, s.height);
}

struct Finding {
    std::string message;  // as seen on the first screen it was found on
    std::vector<std::string> screens;
};

// Findings by object and kind, in the order first found.
class Findings {
public:
    void add(const host::Object& o, int kind, std::string message, const std::string& screen) {
        const auto key = std::make_pair(&o, kind);
        auto it = index_.find(key);
        if (it == index_.end()) {
            it = index_.emplace(key, items_.size()).first;
            items_.push_back({&o, Finding{std::move(message), {}}});
        }
        auto& screens = items_[it->second].second.screens;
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

enum Kind { kOffScreen, kInInsets, kCovered, kTooWide, kTooTall, kTextOffScreen };

struct Placed {
    host::Object* object;
    ScreenRect rect;
};

std::vector<Placed> buttons_shown(const host::Scene& scene, const UiScreen& screen,
                                  const host::Object* forced) {
    std::vector<Placed> out;
    walk_ui(
        scene, screen,
        [&](host::Object& o, const ScreenRect& r, const CanvasFrame&) {
            const auto* b = o.get_component<host::Button>();
            if (b != nullptr && b->enabled() && b->interactable) out.push_back({&o, r});
        },
        [&](const host::Object& o) { return authored_shown(o, forced); });
    return out;
}

void check_buttons(const std::vector<Placed>& shown, const host::Object* forced,
                   const UiScreen& screen, const std::string& name, Findings& findings) {
    const ScreenRect whole{0, 0, screen.size.x, screen.size.y}, safe = safe_rect(screen);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        host::Object& o = *shown[i].object;
        if (forced != nullptr && &o != forced && !is_ancestor(*forced, o)) continue;
        const ScreenRect& r = shown[i].rect;
        if (!inside(r, whole))
            findings.add(o, kOffScreen, "the button lies partly off the screen", name);
        else if (!inside(r, safe))
            findings.add(o, kInInsets,
                         "the button reaches into the screen's safe-area insets (notch or "
                         "system bars); mark its rect \"safeArea\"",
                         name);
        for (std::size_t k = i + 1; k < shown.size(); ++k) {
            const host::Object& over = *shown[k].object;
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
    const LabelBlock b = lay_out_label(atlas, text, r.w, frame.scale);
    if (b.lines.empty()) return;
    const host::Object& o = text.object();
    if (b.width > r.w + kSlack)
        findings.add(
            o, kTooWide,
            text.wrap ? fmt::format("a word of the label \"{}\" is wider than its box", text.text)
                      : fmt::format("the label \"{}\" is wider than its box and cut "
                                    "off; let it wrap (\"wrap\": true) or widen the box",
                                    text.text),
            name);
    if (b.height > r.h + kSlack)
        findings.add(o, kTooTall,
                     fmt::format("the label \"{}\" needs {} line(s), taller than its box",
                                 text.text, b.lines.size()),
                     name);
    const ScreenRect drawn{r.x + (r.w - b.width) * 0.5f, r.y + (r.h - b.height) * 0.5f, b.width,
                           b.height};
    if (!inside(drawn, frame.screen))
        findings.add(o, kTextOffScreen,
                     fmt::format("the label \"{}\" runs off the screen", text.text), name);
}

void check_scene(const host::Scene& scene, const std::vector<scenefile::ScreenSpec>& screens,
                 TextAtlas& atlas, Findings& findings) {
    std::vector<const host::Object*> toggled;  // authored inactive: shown one at a time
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
        walk_ui(
            scene, screen,
            [&](host::Object& o, const ScreenRect& r, const CanvasFrame& frame) {
                if (const auto* t = o.get_component<host::Text>(); t != nullptr && t->enabled())
                    check_label(atlas, *t, r, frame, name, findings);
            },
            [](const host::Object&) { return true; });
        std::vector<const host::Object*> states{nullptr};
        states.insert(states.end(), toggled.begin(), toggled.end());
        for (const host::Object* forced : states) {
            const std::vector<Placed> shown = buttons_shown(scene, screen, forced);
            if (shown.empty()) continue;
            check_buttons(shown, forced, screen, name, findings);
        }
    }
}

}  // namespace

void check_layout(const scenefile::Content& content, const host::TypeRegistry& registry,
                  scenefile::Diagnostics& diags) {
    TextAtlas atlas(kDefaultFont, [](const std::string&) {});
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
        counts.record_sites = true;
        scenefile::instantiate_scene(*source.doc, source.file, context, scene, ignored, &counts);
        Findings findings;
        check_scene(scene, content.build.screens, atlas, findings);
        findings.report(counts.sites, diags);
    }
}

}  // namespace render
