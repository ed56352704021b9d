#pragma once
// Values a script can read from a running scene: a component's field, a
// transform, a material property, a camera matrix, the master volume, the
// time scale, a component's running routines. Expectations compare them
// (`expect field A#Image.fillAmount ~ 0.5 0.001`); --trace-values records
// them per frame (one subject per line of its file).
//
// Each subject holds its parse, description, check and read together.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/session/session_args.hpp"
#include "app/session/session_state.hpp"

namespace app {

// How read values compare with a tolerance: numbers within it, element by
// element; rotations also as the same rotation with all signs flipped
// (q and -q turn alike); angles in degrees modulo 360.
enum class Compare { Plain, Rotation, Angles };

struct Reading {
    scenefile::Json value;
    std::string problem;  // why there is no value (no object, no camera…)
};

struct FieldSubject {
    static constexpr std::string_view word = "field";
    static constexpr std::string_view usage = "PATH#Type.field";
    static constexpr std::size_t arity = 1;  // PATH#Type.field
    static constexpr bool bare = false;
    ComponentPath target;
    std::string field;

    static std::optional<FieldSubject> parse(Args& a, std::size_t i);
    std::string describe() const;
    void validate(Validation& v) const;
    Reading read(const PlayState& s) const;
    Compare compare() const { return Compare::Plain; }
};

struct TransformSubject {
    static constexpr std::string_view word = "transform";
    static constexpr std::string_view usage = "PATH local|world position|rotation|euler|scale";
    static constexpr std::size_t arity = 3;  // PATH local|world position|rotation|euler|scale
    static constexpr bool bare = false;
    enum class Part { Position, Rotation, Euler, Scale };
    std::string path;
    bool world = false;
    Part part = Part::Position;

    static std::optional<TransformSubject> parse(Args& a, std::size_t i);
    std::string describe() const;
    Reading read(const PlayState& s) const;
    Compare compare() const;
};

struct MaterialSubject {
    static constexpr std::string_view word = "material";
    static constexpr std::string_view usage = "PATH#Type[I].PROPERTY";
    static constexpr std::size_t arity = 1;  // PATH#Type[I].PROPERTY
    static constexpr bool bare = false;
    ComponentPath target;
    std::size_t index = 0;
    std::string property;

    static std::optional<MaterialSubject> parse(Args& a, std::size_t i);
    std::string describe() const;
    void validate(Validation& v) const;
    Reading read(const PlayState& s) const;
    Compare compare() const { return Compare::Plain; }
};

struct MaterialAssetSubject {
    static constexpr std::string_view word = "material-asset";
    static constexpr std::string_view usage = "NAME.PROPERTY";
    static constexpr std::size_t arity = 1;  // NAME.PROPERTY
    static constexpr bool bare = false;
    std::string name, property;

    static std::optional<MaterialAssetSubject> parse(Args& a, std::size_t i);
    std::string describe() const;
    Reading read(const PlayState& s) const;
    Compare compare() const { return Compare::Plain; }
};

struct CameraSubject {
    static constexpr std::string_view word = "camera";
    static constexpr std::string_view usage = "PATH projection|view";
    static constexpr std::size_t arity = 2;  // PATH projection|view
    static constexpr bool bare = false;
    std::string path;
    bool projection = true;

    static std::optional<CameraSubject> parse(Args& a, std::size_t i);
    std::string describe() const;
    Reading read(const PlayState& s) const;
    Compare compare() const { return Compare::Plain; }
};

struct VolumeSubject {
    static constexpr std::string_view word = "volume";
    static constexpr std::string_view usage = "";
    static constexpr std::size_t arity = 0;
    static constexpr bool bare = true;  // "expect volume 0.5"

    static std::optional<VolumeSubject> parse(Args&, std::size_t) { return VolumeSubject{}; }
    std::string describe() const { return "volume"; }
    Reading read(const PlayState& s) const;
    Compare compare() const { return Compare::Plain; }
};

struct TimeScaleSubject {
    static constexpr std::string_view word = "timescale";
    static constexpr std::string_view usage = "";
    static constexpr std::size_t arity = 0;
    static constexpr bool bare = true;  // "expect timescale 1"

    static std::optional<TimeScaleSubject> parse(Args&, std::size_t) { return TimeScaleSubject{}; }
    std::string describe() const { return "timescale"; }
    Reading read(const PlayState& s) const;
    Compare compare() const { return Compare::Plain; }
};

struct RoutinesSubject {
    static constexpr std::string_view word = "routines";
    static constexpr std::string_view usage = "PATH#Type";
    static constexpr std::size_t arity = 1;  // PATH#Type
    static constexpr bool bare = true;       // "expect routines A#Type 2"
    ComponentPath target;

    static std::optional<RoutinesSubject> parse(Args& a, std::size_t i);
    std::string describe() const { return "routines " + target.describe(); }
    void validate(Validation& v) const;
    Reading read(const PlayState& s) const;
    Compare compare() const { return Compare::Plain; }
};

using Subject = std::variant<FieldSubject, TransformSubject, MaterialSubject, MaterialAssetSubject,
                             CameraSubject, VolumeSubject, TimeScaleSubject, RoutinesSubject>;

// The words of every subject, in table order: `expect field …`, `expect volume …`.
template <class V>
struct SubjectWords;
template <class... S>
struct SubjectWords<std::variant<S...>> {
    static constexpr std::string_view value[] = {S::word...};
};

// The subject named by `word`, reading its arguments from a[first…];
// nullopt when `word` names none (no error is recorded then).
bool is_subject_word(std::string_view word);
std::optional<Subject> parse_subject(std::string_view word, Args& a, std::size_t first);
std::size_t subject_arity(const Subject& s);
// "field PATH#Type.field": how the subject is written.
std::string subject_usage(const Subject& s);
bool subject_is_bare(const Subject& s);
std::string describe(const Subject& s);
void validate(const Subject& s, Validation& v);
Reading read(const Subject& s, const PlayState& state);
// Within `tolerance`, or (without one) as `expect field … ==` compares:
// numbers within 1e-5, everything else exactly.
bool matches(const Subject& s, const scenefile::Json& expected, const scenefile::Json& actual,
             std::optional<double> tolerance);

// The words of every subject, for messages ("field, transform, …").
std::string subject_words();

}  // namespace app
