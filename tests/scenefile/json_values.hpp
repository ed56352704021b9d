#pragma once
// A document's values as the explaining parser's, to compare the two
// parsers value for value: the same kinds (an integer stays an integer),
// the same numbers, strings and keys.

#include <string>

#include "scenefile/json_text.hpp"

namespace scenefile_testing {

inline scenefile::Json to_json(scenefile::JsonView v) {
    using K = scenefile::JsonView::Kind;
    using scenefile::Json;
    switch (v.kind()) {
        case K::Null:
        case K::Absent:
            return nullptr;
        case K::Boolean:
            return v.boolean();
        case K::Integer:
            return v.int64();
        case K::Unsigned:
            return v.uint64();
        case K::Float:
            return v.number();
        case K::String:
            return std::string(v.string());
        case K::Array: {
            Json a = Json::array();
            for (const scenefile::JsonView e : v.elements())
                a.push_back(to_json(e));
            return a;
        }
        case K::Object: {
            Json o = Json::object();
            for (const auto& [key, value] : v.members())
                o[std::string(key)] = to_json(value);
            return o;
        }
    }
    return nullptr;
}

// nlohmann reads a positive integer as unsigned, the document as int64: the
// same number, written the same.
inline bool same_values(scenefile::JsonView v, const scenefile::Json& j) {
    return to_json(v).dump() == j.dump();
}

}  // namespace scenefile_testing
