#include "scenefile/json_reader.hpp"

#include <cmath>
#include <limits>

#include "scenefile/suggest.hpp"

namespace scenefile {

namespace {

std::string quoted_excerpt(const std::string& s) {
    std::string shown = utf8_prefix(s, 40);
    // Keep the message one line and printable.
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return "\"" + shown + "\"";
}

std::string number_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
    return Json(v).dump();
}

bool finite_float(double v) {
    return std::isfinite(v) &&
           std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace

std::string describe_json(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "the integer " + j.dump();
        case Json::value_t::number_float:
            return "the number " + number_text(j.get<double>());
        case Json::value_t::string:
            return "the string " + quoted_excerpt(j.get_ref<const std::string&>());
        case Json::value_t::array:
            return j.empty() ? "an empty array"
                             : "an array of " + std::to_string(j.size()) + " values";
        case Json::value_t::object: {
            if (j.empty()) return "an empty object";
            return "an object with key \"" + utf8_prefix(j.begin().key(), 40) + "\"" +
                   (j.size() > 1 ? " and " + std::to_string(j.size() - 1) + " more" : "");
        }
        default:
            return "a value of another kind";
    }
}

void JsonReader::error(std::string_view pointer, std::string message) const {
    report(pointer, std::move(message), Severity::Error);
}

void JsonReader::warning(std::string_view pointer, std::string message) const {
    report(pointer, std::move(message), Severity::Warning);
}

void JsonReader::report(std::string_view pointer, std::string message, Severity severity) const {
    Diagnostic d;
    d.file = file_;
    d.pointer = std::string(pointer);
    d.message = std::move(message);
    d.severity = severity;
    if (annotate_) annotate_(d);
    diags_->add(std::move(d));
}

void JsonReader::mismatch(const Json& j, std::string_view pointer, std::string_view what) const {
    error(pointer, "expected " + std::string(what) + ", found " + describe_json(j));
}

std::optional<bool> JsonReader::boolean(const Json& j, std::string_view pointer) const {
    if (j.is_boolean()) return j.get<bool>();
    mismatch(j, pointer, "true or false");
    return std::nullopt;
}

std::optional<std::int32_t> JsonReader::int32(const Json& j, std::string_view pointer) const {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(v);
    } else if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v >= kMin && v <= kMax) return static_cast<std::int32_t>(v);
    }
    mismatch(j, pointer, "an integer in the int32 range");
    return std::nullopt;
}

std::optional<float> JsonReader::number(const Json& j, std::string_view pointer) const {
    if (j.is_number()) {
        const double v = j.get<double>();
        if (finite_float(v)) return static_cast<float>(v);
        mismatch(j, pointer, "a finite number within float range");
        return std::nullopt;
    }
    mismatch(j, pointer, "a number");
    return std::nullopt;
}

std::optional<std::string> JsonReader::string(const Json& j, std::string_view pointer) const {
    if (j.is_string()) return j.get<std::string>();
    mismatch(j, pointer, "a string");
    return std::nullopt;
}

bool JsonReader::read_floats(const Json& j, std::string_view pointer, std::string_view what,
                             float* out, std::size_t n) const {
    if (!j.is_array() || j.size() != n) {
        mismatch(j, pointer, what);
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (auto v = number(j[i], child_pointer(pointer, i))) {
            out[i] = *v;
        } else {
            ok = false;
        }
    }
    return ok;
}

bool JsonReader::is_object(const Json& j, std::string_view pointer, std::string_view what) const {
    if (j.is_object()) return true;
    mismatch(j, pointer, what);
    return false;
}

bool JsonReader::is_array(const Json& j, std::string_view pointer, std::string_view what) const {
    if (j.is_array()) return true;
    mismatch(j, pointer, what);
    return false;
}

bool JsonReader::known_keys(const Json& j, std::string_view pointer, std::string_view context,
                            const std::vector<std::string_view>& allowed) const {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == key;
        // A file's "$schema" points editors at its JSON Schema; the loader ignores it.
        if (known || (pointer.empty() && key == "$schema" && it->is_string())) continue;
        ok = false;
        std::string message = "unknown key " + quoted_excerpt(key) + " in " + std::string(context);
        message += did_you_mean(key, allowed);
        if (message.back() != '?') {
            message += " (expected one of:";
            for (std::string_view a : allowed)
                message += " " + std::string(a);
            message += ")";
        }
        error(child_pointer(pointer, key), std::move(message));
    }
    return ok;
}

}  // namespace scenefile
