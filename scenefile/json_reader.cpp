/*
 * Checks JSON values against the type a caller wants and turns each misfit into a diagnostic. A
 * typed read tests kind and range, then returns the value or passes through the mismatch wording
 * to the one function that builds and stores diagnostics. The pointer text is made there, so a
 * read that succeeds builds no string for its location. The reader keeps no count of failures:
 * callers learn of one from the empty or false result.
 */
#include "scenefile/json_reader.hpp"

#include <cmath>
#include <limits>

#include "scenefile/suggest.hpp"

namespace scenefile {

namespace {

std::string quoted_excerpt(std::string_view s) {
    std::string shown = utf8_prefix(s, 40);
    // Keep the message one line and printable.
    for (char& c : shown) {
        // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
        // negative, compare below 0x20 and be blanked.
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return "\"" + shown + "\"";
}

std::string number_text(double v) {
    // JSON has no notation for NaN or infinity, so these are worded here and dump() gets finite
    // values.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
    return Json(v).dump();
}

bool finite_float(double v) {
    // Tested as a double, before any narrowing: 1e39 is finite as a double but beyond the largest
    // float, and converting it would be undefined.
    return std::isfinite(v) &&
           std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace

std::string describe_json(JsonView j) {
    using K = JsonView::Kind;
    switch (j.kind()) {
        case K::Null:
            return "null";
        case K::Boolean:
            return j.boolean() ? "true" : "false";
        case K::Integer:
            return "the integer " + std::to_string(j.int64());
        case K::Unsigned:
            return "the integer " + std::to_string(j.uint64());
        case K::Float:
            return "the number " + number_text(j.number());
        case K::String:
            return "the string " + quoted_excerpt(j.string());
        case K::Array:
            return j.empty() ? "an empty array"
                             : "an array of " + std::to_string(j.size()) + " values";
        case K::Object: {
            if (j.empty()) return "an empty object";
            // The first key in sorted order is named, so the text does not depend on the file's
            // order: {"b":1,"a":2} gives "an object with key "a" and 1 more". The empty case has
            // returned above, so there is a first member to read.
            return "an object with key \"" + utf8_prefix(j.sorted_members().begin()->key, 40) +
                   "\"" + (j.size() > 1 ? " and " + std::to_string(j.size() - 1) + " more" : "");
        }
        case K::Absent:
            break;
    }
    return "a value of another kind";
}

void JsonReader::error(const JsonPath& pointer, std::string message) const {
    report(pointer, std::move(message), Severity::Error);
}

void JsonReader::warning(const JsonPath& pointer, std::string message) const {
    report(pointer, std::move(message), Severity::Warning);
}

void JsonReader::report(const JsonPath& pointer, std::string message, Severity severity) const {
    Diagnostic d;
    d.file = file_;
    d.pointer = pointer.str();
    d.message = std::move(message);
    d.severity = severity;
    // Runs once the other fields are set and before the diagnostic is moved into the list, so the
    // callback can read or extend all of them.
    if (annotate_) annotate_(d);
    diags_->add(std::move(d));
}

void JsonReader::mismatch(JsonView j, const JsonPath& pointer, std::string_view what) const {
    error(pointer, "expected " + std::string(what) + ", found " + describe_json(j));
}

std::optional<bool> JsonReader::boolean(JsonView j, const JsonPath& pointer) const {
    if (j.is_boolean()) return j.boolean();
    mismatch(j, pointer, "true or false");
    return std::nullopt;
}

std::optional<std::int32_t> JsonReader::int32(JsonView j, const JsonPath& pointer) const {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Integers past the int64 range are all too large.
    if (j.kind() == JsonView::Kind::Integer) {
        const std::int64_t v = j.int64();
        if (v >= kMin && v <= kMax) return static_cast<std::int32_t>(v);
    }
    // Reached by a wrong kind as well as by the range test: 3000000000 is refused, and so is a
    // value of kind Float even when it is whole.
    mismatch(j, pointer, "an integer in the int32 range");
    return std::nullopt;
}

std::optional<float> JsonReader::number(JsonView j, const JsonPath& pointer) const {
    if (j.is_number()) {
        const double v = j.number();
        if (finite_float(v)) return static_cast<float>(v);
        mismatch(j, pointer, "a finite number within float range");
        return std::nullopt;
    }
    mismatch(j, pointer, "a number");
    return std::nullopt;
}

std::optional<std::string> JsonReader::string(JsonView j, const JsonPath& pointer) const {
    if (j.is_string()) return std::string(j.string());
    mismatch(j, pointer, "a string");
    return std::nullopt;
}

std::optional<std::string_view> JsonReader::text(JsonView j, const JsonPath& pointer) const {
    if (j.is_string()) return j.string();
    mismatch(j, pointer, "a string");
    return std::nullopt;
}

bool JsonReader::read_floats(JsonView j, const JsonPath& pointer, std::string_view what, float* out,
                             std::size_t n) const {
    // The length is checked before anything is written, since `out` has room for exactly `n`
    // floats.
    if (!j.is_array() || j.size() != n) {
        mismatch(j, pointer, what);
        return false;
    }
    // A bad element does not end the loop, so [1,"a",null] read as three floats reports both /1
    // and /2. `out` is then partly filled, and the calling template drops it.
    bool ok = true;
    std::size_t i = 0;
    for (const JsonView element : j.elements()) {
        if (auto v = number(element, JsonPath(pointer, i))) {
            out[i] = *v;
        } else {
            ok = false;
        }
        ++i;
    }
    return ok;
}

bool JsonReader::is_object(JsonView j, const JsonPath& pointer, std::string_view what) const {
    if (j.is_object()) return true;
    mismatch(j, pointer, what);
    return false;
}

bool JsonReader::is_array(JsonView j, const JsonPath& pointer, std::string_view what) const {
    if (j.is_array()) return true;
    mismatch(j, pointer, what);
    return false;
}

namespace {

bool allowed_key(const JsonView::Member& m, const JsonPath& pointer,
                 std::span<const std::string_view> allowed) {
    for (std::string_view a : allowed)
        if (same_key(a, m.key)) return true;
    // A file's "$schema" points editors at its JSON Schema; the loader ignores it.
    return pointer.is_root() && m.key == "$schema" && m.value.is_string();
}

}  // namespace

bool JsonReader::known_keys(JsonView j, const JsonPath& pointer, std::string_view context,
                            std::span<const std::string_view> allowed) const {
    // This first pass takes members in file order and spares the sorting when every key is known,
    // the usual case. Once one unknown key is found, the && skips further lookups, and the second
    // pass finds and reports them all.
    bool all_known = true;
    for (const JsonView::Member m : j.members())
        all_known = all_known && allowed_key(m, pointer, allowed);
    if (all_known) return true;
    // Reported in key order, however the file orders them.
    for (const JsonView::Member& m : j.sorted_members()) {
        if (allowed_key(m, pointer, allowed)) continue;
        const std::string_view key = m.key;
        std::string message = "unknown key " + quoted_excerpt(key) + " in " + std::string(context);
        message += did_you_mean(key, std::vector<std::string_view>(allowed.begin(), allowed.end()));
        // A closing '?' is taken as the sign that a suggestion was added; without one, the message
        // lists all allowed keys. This relies on did_you_mean ending its text in '?' and on
        // `context` not doing so.
        if (message.back() != '?') {
            message += " (expected one of:";
            for (std::string_view a : allowed)
                message += " " + std::string(a);
            message += ")";
        }
        // The pointer names the unknown member itself, not the object around it.
        error(JsonPath(pointer, key), std::move(message));
    }
    return false;
}

}  // namespace scenefile
