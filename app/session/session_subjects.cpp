/*
 * Turns the words of a script line into a subject, a value that can be read from the running
 * scene, and compares that value with an expected one. parse_subject picks the variant alternative
 * whose word matches; validate then checks its names against the registry, and read fetches the
 * current value as JSON from PlayState. A reading carries either a value or a problem text, so a
 * failed lookup stays distinct from a value that is null. The free functions at the end dispatch
 * over the Subject variant, so a new kind of subject joins them by being added to that variant.
 */
#include "app/session/session_subjects.hpp"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

#include <charconv>
#include <cmath>

#include "host/object.hpp"
#include "host/renderer.hpp"
#include "host/transform.hpp"
#include "scenefile/field_json.hpp"

namespace app {

namespace {

using scenefile::Json;

Json floats(std::initializer_list<float> values) {
    Json a = Json::array();
    for (float v : values)
        a.push_back(scenefile::float_json(v));
    return a;
}

// The problem text, not the null value, marks a failed reading: an empty texture slot also reads
// as null, but with no problem.
Reading missing(std::string problem) {
    return {nullptr, std::move(problem)};
}

// Compares exact types, so a new renderer type has to be added here before a script naming it
// passes validation, even though drawn_materials would accept it through its base class.
bool is_renderer_type(const host::TypeInfo& t) {
    return t.type == std::type_index(typeid(host::MeshRenderer)) ||
           t.type == std::type_index(typeid(host::SkinnedMeshRenderer)) ||
           t.type == std::type_index(typeid(host::RawImage));
}

// The materials a renderer or raw image draws with now.
std::vector<host::MaterialPtr> drawn_materials(host::Component& c) {
    // A renderer can draw several materials, while a raw image has the single slot 0. That slot
    // may hold null, which MaterialSubject::read reports separately from an index out of range.
    if (auto* r = dynamic_cast<host::Renderer*>(&c)) return r->drawn_materials();
    if (auto* raw = dynamic_cast<host::RawImage*>(&c)) return {raw->material};
    return {};
}

// Looks for a float, then a color, then a texture, so a name present as more than one kind reads
// as the first of them.
Reading material_property(const host::Material& m, const std::string& property) {
    if (m.has_float(property)) return {scenefile::float_json(m.get_float(property)), {}};
    if (m.has_color(property)) {
        const host::Color c = m.get_color(property);
        return {floats({c.r, c.g, c.b, c.a}), {}};
    }
    if (auto it = m.textures().find(property); it != m.textures().end()) {
        // The property exists but holds no texture, which is a valid null value rather than a
        // problem.
        if (!it->second) return {nullptr, {}};
        return {Json{{"texture", it->second->name}}, {}};
    }
    return missing("material \"" + m.name() + "\" has no property \"" + property + "\"");
}

// The tolerance is inclusive and applies to each number by itself, not to the length of the
// difference. Arrays must have equal sizes and are compared element by element; anything else,
// including a number against a non-number, must be equal.
bool within(const Json& e, const Json& a, double tol, bool angles) {
    if (e.is_number() && a.is_number()) {
        double d = std::fabs(e.get<double>() - a.get<double>());
        if (angles) {
            // Takes the shorter way round the circle: 359.5 against 0.25 differs by 359.25, which
            // becomes min(359.25, 0.75) = 0.75.
            d = std::fmod(d, 360.0);
            d = std::min(d, 360.0 - d);
        }
        return d <= tol;
    }
    if (e.is_array() && a.is_array()) {
        if (e.size() != a.size()) return false;
        for (std::size_t i = 0; i < e.size(); ++i)
            if (!within(e[i], a[i], tol, angles)) return false;
        return true;
    }
    return e == a;
}

// Flips the sign of each number and keeps other elements as they are. A quaternion and its
// negation are the same rotation, which matches relies on.
Json negated(const Json& a) {
    Json out = Json::array();
    for (const Json& v : a)
        out.push_back(v.is_number() ? Json(-v.get<double>()) : v);
    return out;
}

}  // namespace

// ---- field ------------------------------------------------------------------------------------

std::optional<FieldSubject> FieldSubject::parse(Args& a, std::size_t i) {
    auto m = a.member(i, "field");
    if (!m) return std::nullopt;
    return FieldSubject{std::move(m->first), std::move(m->second)};
}

std::string FieldSubject::describe() const {
    return "field " + target.describe() + "." + field;
}

void FieldSubject::validate(Validation& v) const {
    // The field is looked up only when the type is known, so a misspelt type gives one error
    // instead of two.
    if (const host::TypeInfo* t = v.type(target.type)) v.field(*t, field);
}

Reading FieldSubject::read(const PlayState& s) const {
    const auto found = s.component(target);
    if (found.component == nullptr) return missing(found.problem);
    const host::TypeInfo* type = s.registry.find(target.type);
    const host::FieldInfo* f = type == nullptr ? nullptr : type->field(field);
    if (f == nullptr) return missing("no field " + field + " on " + target.type);
    return {scenefile::field_json(*f, *found.component), {}};
}

// ---- transform --------------------------------------------------------------------------------

std::optional<TransformSubject> TransformSubject::parse(Args& a, std::size_t i) {
    // Reads three words from i on without checking that they exist; parse_subject has compared the
    // word count with the arity before calling.
    TransformSubject t;
    t.path = a[i];
    if (a[i + 1] != "local" && a[i + 1] != "world") {
        a.fail("expected \"local\" or \"world\", found \"" + a[i + 1] + "\"");
        return std::nullopt;
    }
    t.world = a[i + 1] == "world";
    const std::string& part = a[i + 2];
    if (part == "position") {
        t.part = Part::Position;
    } else if (part == "rotation") {
        t.part = Part::Rotation;
    } else if (part == "euler") {
        t.part = Part::Euler;
    } else if (part == "scale") {
        t.part = Part::Scale;
    } else {
        a.fail("expected position, rotation, euler or scale, found \"" + part + "\"");
        return std::nullopt;
    }
    return t;
}

std::string TransformSubject::describe() const {
    // Indexed by the numeric value of part, so the names must stay in the order of the Part
    // enumerators.
    static constexpr const char* parts[] = {"position", "rotation", "euler", "scale"};
    return "transform " + path + (world ? " world " : " local ") + parts[static_cast<int>(part)];
}

// Rotations need the sign-blind comparison and Euler angles the one that wraps at 360 degrees;
// position and scale compare as plain numbers.
Compare TransformSubject::compare() const {
    if (part == Part::Rotation) return Compare::Rotation;
    if (part == Part::Euler) return Compare::Angles;
    return Compare::Plain;
}

Reading TransformSubject::read(const PlayState& s) const {
    const auto found = s.object(path);
    if (found.object == nullptr) return missing(found.problem);
    const host::Transform& t = found.object->transform();
    const host::Quat q = world ? t.rotation() : t.local_rotation;
    switch (part) {
        case Part::Position: {
            const host::Vec3 p = world ? t.position() : t.local_position;
            return {floats({p.x, p.y, p.z}), {}};
        }
        case Part::Rotation:
            return {floats({q.x, q.y, q.z, q.w}), {}};
        case Part::Euler: {
            // The angles rotate_local_euler takes: z, then x, then y.
            float y = 0, x = 0, z = 0;
            // The function fills its results in the order y, x, z, while the reading lists them as
            // x, y, z.
            glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
            const auto degrees = [](float r) {
                // Negative angles move up by a full turn, so -90 reads as 270.
                const float d = glm::degrees(r);
                return d < 0.0f ? d + 360.0f : d + 0.0f;  // -0 reads as 0
            };
            return {floats({degrees(x), degrees(y), degrees(z)}), {}};
        }
        case Part::Scale: {
            // Local scale is the stored value with its sign. World scale comes from lengths and is
            // never negative, so a mirrored axis of -1 reads as 1.
            if (!world) return {floats({t.local_scale.x, t.local_scale.y, t.local_scale.z}), {}};
            // The lengths of the world matrix's axes.
            const host::Mat4 m = t.local_to_world();
            return {floats({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                            glm::length(glm::vec3(m[2]))}),
                    {}};
        }
    }
    // Reached only if part holds a value outside the enumerators, as each case above returns.
    return missing("unknown transform part");
}

// ---- material ---------------------------------------------------------------------------------

std::optional<MaterialSubject> MaterialSubject::parse(Args& a, std::size_t i) {
    const std::string& text = a[i];
    // For "Canvas/Logo#RawImage[0].tint" the hash is at 11, the brackets at 20 and 22, and the
    // property starts at 24. Searching for the hash from the end lets the path itself contain one.
    // Each search starts from the previous match, and a failed one carries npos forward, so the
    // single test below also catches a missing hash.
    const std::size_t hash = text.rfind('#');
    const std::size_t open = hash == std::string::npos ? std::string::npos : text.find('[', hash);
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find(']', open);
    // Besides missing marks, this refuses an empty path, an empty type, a closing bracket not
    // followed by a dot, and an empty property.
    if (hash == 0 || open == std::string::npos || close == std::string::npos || open == hash + 1 ||
        close + 1 >= text.size() || text[close + 1] != '.' || close + 2 == text.size()) {
        a.fail("expected PATH#Type[I].PROPERTY, found \"" + text + "\"");
        return std::nullopt;
    }
    const std::string index_text = text.substr(open + 1, close - open - 1);
    std::size_t index = 0;
    const auto [end, ec] =
        std::from_chars(index_text.data(), index_text.data() + index_text.size(), index);
    // from_chars stops at the first character that is not a digit, so the end must be checked too:
    // "2x" would otherwise pass as 2. Empty text, a minus sign and an overflowing number come back
    // as errors in ec.
    if (ec != std::errc{} || end != index_text.data() + index_text.size() || index > 1000) {
        a.fail("expected a material slot from 0 to 1000, found \"" + index_text + "\"");
        return std::nullopt;
    }
    return MaterialSubject{{text.substr(0, hash), text.substr(hash + 1, open - hash - 1)},
                           index,
                           text.substr(close + 2)};
}

std::string MaterialSubject::describe() const {
    return "material " + target.describe() + "[" + std::to_string(index) + "]." + property;
}

void MaterialSubject::validate(Validation& v) const {
    const host::TypeInfo* t = v.type(target.type);
    // An unknown type has already been reported by type(), so only a registered type of the wrong
    // kind adds an error here.
    if (t != nullptr && !is_renderer_type(*t))
        v.fail("expected a renderer or RawImage type, found \"" + target.type + "\"");
}

Reading MaterialSubject::read(const PlayState& s) const {
    const auto found = s.component(target);
    if (found.component == nullptr) return missing(found.problem);
    const auto materials = drawn_materials(*found.component);
    // The number of slots is known only from the live component, so the index is checked at each
    // reading and not in validate.
    if (index >= materials.size())
        return missing("it draws " + std::to_string(materials.size()) + " materials");
    if (!materials[index]) return missing("slot " + std::to_string(index) + " has no material");
    return material_property(*materials[index], property);
}

// ---- material asset ---------------------------------------------------------------------------

std::optional<MaterialAssetSubject> MaterialAssetSubject::parse(Args& a, std::size_t i) {
    const std::string& text = a[i];
    // Splits at the last dot, so the name may contain dots but the property may not:
    // "ui.logo.tint" gives "ui.logo" and "tint".
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
        a.fail("expected NAME.PROPERTY, found \"" + text + "\"");
        return std::nullopt;
    }
    return MaterialAssetSubject{text.substr(0, dot), text.substr(dot + 1)};
}

std::string MaterialAssetSubject::describe() const {
    return "material-asset " + name + "." + property;
}

Reading MaterialAssetSubject::read(const PlayState& s) const {
    // Looks the material up by name among the runtime's assets, without going through a scene
    // object as MaterialSubject does.
    const host::MaterialPtr m = s.runtime.assets().material(name);
    if (!m) return missing("no shared material \"" + name + "\"");
    return material_property(*m, property);
}

// ---- camera -----------------------------------------------------------------------------------

std::optional<CameraSubject> CameraSubject::parse(Args& a, std::size_t i) {
    if (a[i + 1] != "projection" && a[i + 1] != "view") {
        a.fail("expected \"projection\" or \"view\", found \"" + a[i + 1] + "\"");
        return std::nullopt;
    }
    return CameraSubject{a[i], a[i + 1] == "projection"};
}

std::string CameraSubject::describe() const {
    return "camera " + path + (projection ? " projection" : " view");
}

Reading CameraSubject::read(const PlayState& s) const {
    const auto found = s.object(path);
    if (found.object == nullptr) return missing(found.problem);
    const auto* camera = found.object->get_component<host::Camera>();
    if (camera == nullptr) return missing("there is no Camera on it");
    const host::Mat4 m =
        projection ? camera->projection_matrix() : camera->world_to_camera_matrix();
    // Writes 16 numbers column by column, as glm stores them, so the translation of a view matrix
    // is at indices 12 to 14. Expected values in a script must use the same order.
    Json a = Json::array();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            a.push_back(scenefile::float_json(m[c][r]));
    return {a, {}};
}

// ---- volume, time scale, routines -------------------------------------------------------------

Reading VolumeSubject::read(const PlayState& s) const {
    return {scenefile::float_json(s.runtime.audio().master_volume()), {}};
}

Reading TimeScaleSubject::read(const PlayState& s) const {
    return {scenefile::float_json(s.runtime.clock().time_scale()), {}};
}

std::optional<RoutinesSubject> RoutinesSubject::parse(Args& a, std::size_t i) {
    auto c = a.component(i);
    if (!c) return std::nullopt;
    return RoutinesSubject{std::move(*c)};
}

void RoutinesSubject::validate(Validation& v) const {
    // The returned type is not needed; the call is made for the error it records when the name is
    // unknown.
    v.type(target.type);
}

Reading RoutinesSubject::read(const PlayState& s) const {
    const auto found = s.component(target);
    if (found.component == nullptr) return missing(found.problem);
    return {Json(s.runtime.scheduler().count_of(*found.component)), {}};
}

// ---- the subject table ------------------------------------------------------------------------

namespace {

template <class F, std::size_t... I>
bool any_subject(F&& f, std::index_sequence<I...>) {
    // The fold stops at the first alternative for which f returns true, so a callback returns true
    // to end the search and false to go on to the next type.
    return (f.template operator()<std::variant_alternative_t<I, Subject>>() || ...);
}

template <class F>
bool any_subject(F&& f) {
    return any_subject(f, std::make_index_sequence<std::variant_size_v<Subject>>{});
}

}  // namespace

bool is_subject_word(std::string_view word) {
    return any_subject([&]<class T>() { return T::word == word; });
}

// An empty result means either that the word names no subject, which records no error, or that its
// arguments were refused. Use is_subject_word to tell the two apart.
std::optional<Subject> parse_subject(std::string_view word, Args& a, std::size_t first) {
    std::optional<Subject> out;
    any_subject([&]<class T>() {
        if (T::word != word) return false;
        // With 3 words, first at 2 and an arity of 2, this reports 2 expected and 1 found. It
        // returns true although parsing failed, because the word did match and the search is over.
        if (a.size() < first + T::arity) {
            a.fail("expected " + std::to_string(T::arity) + " words after \"" + std::string(word) +
                   "\", found " + std::to_string(a.size() - first));
            return true;
        }
        if (auto s = T::parse(a, first)) out = std::move(*s);
        return true;
    });
    return out;
}

std::size_t subject_arity(const Subject& s) {
    return std::visit([](const auto& v) { return std::decay_t<decltype(v)>::arity; }, s);
}

std::string subject_usage(const Subject& s) {
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The separating space is left out when the subject takes no arguments, so the text
            // has no trailing blank.
            return std::string(T::word) + (T::usage.empty() ? "" : " ") + std::string(T::usage);
        },
        s);
}

bool subject_is_bare(const Subject& s) {
    return std::visit([](const auto& v) { return std::decay_t<decltype(v)>::bare; }, s);
}

std::string describe(const Subject& s) {
    return std::visit([](const auto& v) { return v.describe(); }, s);
}

void validate(const Subject& s, Validation& v) {
    std::visit(
        [&](const auto& subject) {
            // A subject type without a validate member is skipped here, so it needs no empty
            // function; its problems show up when it is read.
            if constexpr (requires { subject.validate(v); }) subject.validate(v);
        },
        s);
}

Reading read(const Subject& s, const PlayState& state) {
    return std::visit([&](const auto& v) { return v.read(state); }, s);
}

// Angle wrapping and the quaternion sign are handled here only when a tolerance is given;
// otherwise json_matches alone decides.
bool matches(const Subject& s, const Json& expected, const Json& actual,
             std::optional<double> tolerance) {
    if (!tolerance) return scenefile::json_matches(expected, actual);
    const Compare how = std::visit([](const auto& v) { return v.compare(); }, s);
    if (how == Compare::Angles) return within(expected, actual, *tolerance, true);
    if (within(expected, actual, *tolerance, false)) return true;
    // Expected [0, 0, 0, 1] against actual [0, 0, 0, -1] differs by 2 in the last element and
    // fails the direct comparison, but matches once the actual value is negated.
    return how == Compare::Rotation && actual.is_array() &&
           within(expected, negated(actual), *tolerance, false);
}

std::string subject_words() {
    std::string out;
    any_subject([&]<class T>() {
        out += (out.empty() ? "" : ", ") + std::string(T::word);
        // Returning false keeps the fold going through every alternative, so the list has all the
        // words in variant order.
        return false;
    });
    return out;
}

}  // namespace app
