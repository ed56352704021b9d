// The expectations, checked at the end of the frame they are due in,
// after its routines. seen() is empty when one holds, else what was seen.

#include <algorithm>

#include "app/session/session_verbs.hpp"
#include "host/object.hpp"
#include "host/renderer.hpp"
#include "scenefile/field_json.hpp"

namespace app {

std::optional<ExpectActive> ExpectActive::parse(Args& a) {
    if (!a.count(1, "expect " + std::string(a.word()) + " PATH")) return std::nullopt;
    // The word inactive also ends in active, so the test is for the longer ending: self-inactive
    // gives active = false and self = true, while plain active gives true and false.
    const bool self = a.word().starts_with("self-");
    return ExpectActive{a[0], !a.word().ends_with("inactive"), self};
}

std::string ExpectActive::describe() const {
    return std::string("expect ") + (self ? "self-" : "") + (active ? "active " : "inactive ") +
           path;
}

// The self- forms read the object's own flag, the others its state in the hierarchy. A path that
// finds nothing fails active and inactive alike; ExpectAbsent is the check that holds then.
std::string ExpectActive::seen(PlayState& s) const {
    const auto found = s.object(path);
    if (found.object == nullptr) return found.problem;
    const bool is = self ? found.object->active() : found.object->active_in_hierarchy();
    if (is == active) return {};
    return std::string(self ? "self-" : "") + (is ? "active" : "inactive");
}

std::optional<ExpectEnabled> ExpectEnabled::parse(Args& a) {
    if (!a.count(1, "expect " + std::string(a.word()) + " PATH#Type")) return std::nullopt;
    auto c = a.component(0);
    if (!c) return std::nullopt;
    return ExpectEnabled{std::move(*c), a.word() == "enabled"};
}

std::string ExpectEnabled::describe() const {
    return std::string("expect ") + (enabled ? "enabled " : "disabled ") + target.describe();
}

// The component has to be found before its flag counts, so a missing one does not pass as
// disabled.
std::string ExpectEnabled::seen(PlayState& s) const {
    const auto found = s.component(target);
    if (found.component == nullptr) return found.problem;
    const bool is = found.component->enabled();
    if (is == enabled) return {};
    return is ? "enabled" : "disabled";
}

// The subject is parsed first, because it decides how many words it takes (n) and which form
// follows. A bare subject is followed by VALUE directly; the others need an operator at a[n] and
// the value at a[n + 1].
std::optional<ExpectValue> ExpectValue::parse(Args& a) {
    const std::string word(a.word());
    auto subject = parse_subject(word, a, 0);
    if (!subject) return std::nullopt;
    const std::size_t n = subject_arity(*subject);
    if (subject_is_bare(*subject)) {
        if (!a.count(n + 1, "expect " + subject_usage(*subject) + " VALUE")) return std::nullopt;
        auto value = a.json(n, word);
        if (!value) return std::nullopt;
        return ExpectValue{std::move(*subject), std::move(*value), std::nullopt};
    }
    const auto forms = [&] {
        const std::string head = "expect " + subject_usage(*subject);
        a.fail("expected \"at T " + head + " == VALUE\" or \"at T " + head + " ~ VALUE TOL\"");
    };
    // The size is compared first, so a[n] is read only when it exists. An operator in quotes is
    // text and is refused.
    if (a.size() != n + 2 || (a[n] != "==" && a[n] != "~") || a.quoted(n)) {
        forms();
        return std::nullopt;
    }
    if (a[n] == "==") {
        auto value = a.json(n + 1, "==");
        if (!value) return std::nullopt;
        return ExpectValue{std::move(*subject), std::move(*value), std::nullopt};
    }
    // VALUE and TOL arrive together in one raw token, which is why both operators pass the same
    // size check of n + 2.
    auto vt = a.value_and_tolerance(n + 1);
    if (!vt) return std::nullopt;
    return ExpectValue{std::move(*subject), std::move(vt->first), vt->second};
}

std::string ExpectValue::describe() const {
    std::string out = "expect " + app::describe(subject);
    if (subject_is_bare(subject)) return out + " " + dump(value);
    if (!tolerance) return out + " == " + dump(value);
    return out + " ~ " + dump(value) + " " + number_text(*tolerance);
}

// A subject that cannot be read fails with its own problem, before any comparison. `tolerance` is
// empty for the bare and == forms and set only for ~.
std::string ExpectValue::seen(PlayState& s) const {
    const Reading r = read(subject, s);
    if (!r.problem.empty()) return r.problem;
    return matches(subject, value, r.value, tolerance) ? std::string{} : dump(r.value);
}

std::optional<ExpectMaterialOf> ExpectMaterialOf::parse(Args& a) {
    constexpr std::string_view usage = "expect material-of PATH#Type[I] shared NAME|own";
    // The own form leaves `shared` empty, and describe() and seen() tell the two forms apart by
    // that alone.
    const bool own = a.size() == 2 && a[1] == "own";
    const bool shared = a.size() == 3 && a[1] == "shared";
    if (!own && !shared) {
        a.usage(usage);
        return std::nullopt;
    }
    const std::string& text = a[0];
    const std::size_t hash = text.rfind('#');
    const std::size_t open = hash == std::string::npos ? std::string::npos : text.find('[', hash);
    std::size_t index = 0;
    // Path, type and index must each have at least one character. In A/B#Image[2] the hash is at
    // 3, the bracket at 9 and the size is 12, so 9 + 2 < 12 holds; with an empty [] the size is 11
    // and the test fails.
    bool ok = hash != std::string::npos && hash > 0 && open != std::string::npos &&
              open > hash + 1 && text.back() == ']' && open + 2 < text.size();
    if (ok) {
        // Four digits at most keep the index at 9999 or below, so std::stoul cannot overflow, and
        // the digit test turns away signs and blanks that it would accept.
        const std::string digits = text.substr(open + 1, text.size() - open - 2);
        ok = std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; }) &&
             digits.size() <= 4;
        if (ok) index = std::stoul(digits);
    }
    if (!ok) {
        a.fail("expected PATH#Type[I], found \"" + text + "\"");
        return std::nullopt;
    }
    return ExpectMaterialOf{{text.substr(0, hash), text.substr(hash + 1, open - hash - 1)},
                            index,
                            shared ? a[2] : std::string()};
}

std::string ExpectMaterialOf::describe() const {
    return "expect material-of " + target.describe() + "[" + std::to_string(index) + "] " +
           (shared.empty() ? "own" : "shared " + shared);
}

// Reuses the check of a material subject on the same slot. The property name only completes that
// subject; seen() reads no property.
void ExpectMaterialOf::validate(Validation& v) const {
    MaterialSubject{target, index, "_Color"}.validate(v);
}

// Finds the material drawn in the slot, then decides whether it is the asset itself or the
// component's own. A Renderer has a list of materials and a RawImage just one, in slot 0. Any
// other component leaves `drawn` null and is reported as having no material in the slot.
std::string ExpectMaterialOf::seen(PlayState& s) const {
    const auto found = s.component(target);
    if (found.component == nullptr) return found.problem;
    host::MaterialPtr drawn;
    bool own_copies = false;
    if (auto* r = dynamic_cast<host::Renderer*>(found.component)) {
        const auto& materials = r->drawn_materials();
        if (index >= materials.size())
            return "it draws " + std::to_string(materials.size()) + " materials";
        drawn = materials[index];
        own_copies = r->owns_copies();
    } else if (auto* raw = dynamic_cast<host::RawImage*>(found.component)) {
        if (index > 0) return "it draws 1 material";
        drawn = raw->material;
    }
    if (!drawn) return "no material in slot " + std::to_string(index);
    // The name alone does not settle it, since a copy can bear the name of its asset. Shared means
    // being the very object the assets hold under that name, and a renderer that owns copies is
    // not counted as sharing even then.
    const host::MaterialPtr asset = s.runtime.assets().material(drawn->name());
    const bool is_shared = !own_copies && asset == drawn;
    const std::string what = is_shared ? "shared " + drawn->name() : "own (" + drawn->name() + ")";
    // own fails only when the material is shared. shared NAME needs both the sharing and the name,
    // so a different shared asset fails too, and the text shows which one it was.
    if (shared.empty()) return is_shared ? what : std::string{};
    return is_shared && drawn->name() == shared ? std::string{} : what;
}

std::optional<ExpectLog> ExpectLog::parse(Args& a) {
    const std::string usage = "expect " + std::string(a.word()) + " \"TEXT\" count N";
    if (!a.count(3, usage)) return std::nullopt;
    if (a[1] != "count") {
        a.usage(usage);
        return std::nullopt;
    }
    const auto n = a.at_least_zero(2, "a count");
    if (!n) return std::nullopt;
    return ExpectLog{a[0], *n, a.word() == "log-prefix"};
}

std::string ExpectLog::describe() const {
    return std::string(prefix ? "expect log-prefix " : "expect log ") + json_string(text) +
           " count " + std::to_string(count);
}

std::string ExpectLog::seen(PlayState& s) const {
    const auto& counts = prefix ? s.watched.log_prefixes : s.watched.log_lines;
    // The text must already be a key in the watched map, with 0 for a line not logged yet, because
    // the result of find() is used directly.
    const std::uint64_t n = counts.find(text)->second;
    return n == static_cast<std::uint64_t>(count) ? std::string{} : "count " + std::to_string(n);
}

std::optional<ExpectUrl> ExpectUrl::parse(Args& a) {
    constexpr std::string_view usage = "expect url \"URL\" [count N]";
    if (a.size() == 1) return ExpectUrl{a[0], std::nullopt};
    if (a.size() != 3 || a[1] != "count") {
        a.usage(usage);
        return std::nullopt;
    }
    const auto n = a.at_least_zero(2, "a count");
    if (!n) return std::nullopt;
    return ExpectUrl{a[0], *n};
}

std::string ExpectUrl::describe() const {
    return "expect url " + json_string(url) + (count ? " count " + std::to_string(*count) : "");
}

// Without a count, one opening or more is enough. With one the number must be exact, so count 0
// states that the link was not opened. As with the log texts, the link must already be a key in
// its map.
std::string ExpectUrl::seen(PlayState& s) const {
    const std::uint64_t n = s.watched.urls.find(url)->second;
    if (!count) return n > 0 ? std::string{} : "it not opened";
    return n == static_cast<std::uint64_t>(*count) ? std::string{} : "count " + std::to_string(n);
}

std::optional<ExpectScene> ExpectScene::parse(Args& a) {
    if (!a.count(1, "expect scene N")) return std::nullopt;
    // number() records no error, so the message is given here, for a word that is not an int and
    // for a negative index alike.
    const auto n = a.number<int>(0);
    if (!n || *n < 0) {
        a.fail("expected a build index of at least 0, found \"" + a[0] + "\"");
        return std::nullopt;
    }
    return ExpectScene{*n};
}

std::string ExpectScene::seen(PlayState& s) const {
    const int active = s.runtime.scenes().active_index();
    return active == index ? std::string{} : "scene " + std::to_string(active);
}

std::optional<ExpectErrors> ExpectErrors::parse(Args& a) {
    // no-errors is errors 0 under another word and goes through the same check.
    if (a.word() == "no-errors") {
        if (!a.count(0, "expect no-errors")) return std::nullopt;
        return ExpectErrors{0};
    }
    if (!a.count(1, "expect errors N")) return std::nullopt;
    const auto n = a.at_least_zero(0, "a count");
    if (!n) return std::nullopt;
    return ExpectErrors{*n};
}

std::string ExpectErrors::seen(PlayState& s) const {
    // Read before account_for_errors(), so the comparison uses the number as it stood. The
    // expected count is what gets accounted for, not the one seen, and this happens even when the
    // two differ.
    const std::uint64_t n = s.errors();
    s.account_for_errors(static_cast<std::uint64_t>(count));
    return n == static_cast<std::uint64_t>(count)
               ? std::string{}
               : std::to_string(n) + (n == 1 ? " error" : " errors") + " logged";
}

std::optional<ExpectAbsent> ExpectAbsent::parse(Args& a) {
    if (!a.count(1, "expect absent PATH")) return std::nullopt;
    return ExpectAbsent{a[0]};
}

// Here a failed lookup is the success, whatever problem it reports. An inactive object still
// counts as there, and the text tells the two cases apart.
std::string ExpectAbsent::seen(PlayState& s) const {
    const auto found = s.object(path);
    if (found.object == nullptr) return {};
    return found.object->active_in_hierarchy() ? "it there, active" : "it there, inactive";
}

std::optional<ExpectReturned> ExpectReturned::parse(Args& a) {
    if (!a.count(1, "expect returned VALUE")) return std::nullopt;
    auto value = a.json(0, "returned");
    if (!value) return std::nullopt;
    return ExpectReturned{std::move(*value)};
}

// Having no returned value is a failure of its own, so even an expected null does not hold without
// a call that returned.
std::string ExpectReturned::seen(PlayState& s) const {
    if (!s.returned) return "no call that returned";
    return scenefile::json_matches(value, *s.returned) ? std::string{} : dump(*s.returned);
}

}  // namespace app
