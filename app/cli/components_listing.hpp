#pragma once
// The component listing of `arprint components`, shared by its renderings:
// the JSON model is built once (components_command.cpp) and printed as
// JSON, as a wrapped text table or as the Markdown of docs/components.md.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/registry.hpp"

namespace app {

// Keys in the documented order.
using Ordered = nlohmann::ordered_json;

// A field's default in scene-file notation ("2.7", "null", "[]", "\"Пару\"").
std::string default_text(const Ordered& field);
// What `check` holds a field's value to, as keys of its listing entry
// ("required", "minLength", "positive", "carrying"), only those declared.
void add_field_rules(const host::FieldInfo& f, const host::TypeRegistry& registry, Ordered& field);
// A field's description followed by what `check` holds its value to, in
// words ("Must have at least 6 entries.").
std::string described_field(const Ordered& field);
// A type's placement rules in words ("needs a Canvas on its object or an ancestor").
std::string placement_text(const Ordered& type);
// `text` broken at spaces into lines of at most `width` columns (counted in
// code points), each indented by `indent` spaces; a word longer than a line
// stands alone.
void print_wrapped(std::string_view text, std::size_t indent, std::size_t width, std::ostream& out);

// docs/components.md: how the components work together, then every type
// grouped by folder.
void print_components_markdown(const Ordered& types, std::ostream& out);

// The hand-written part of docs/components.md, in Markdown.
std::string_view components_guide();
// The heading of a group (a folder) in docs/components.md.
std::string_view group_title(std::string_view group);

}  // namespace app
