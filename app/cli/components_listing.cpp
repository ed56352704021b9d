/*
 * Turns listing entries into text: the Markdown page as a whole, and the wording and wrapping that
 * other renderings call on. add_field_rules and described_field are two halves of one step, the
 * first storing a field's declared rules as keys and the second reading those keys back as
 * sentences. print_components_markdown walks the types once, opening a heading when the group
 * changes and leaving each type to print_type_markdown.
 */
#include "app/cli/components_listing.hpp"

#include <optional>
#include <vector>

namespace app {

namespace {

// Code points, not bytes: Cyrillic letters take one column.
std::size_t columns(std::string_view text) {
    // UTF-8 continuation bytes have the top bits 10, so masking with 0xC0 gives 0x80 and they are
    // skipped: "Пару" is 8 bytes but counts 4.
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++n;
    return n;
}

// The pieces are views into `text`, which must outlive them. Only the space separates: runs of
// spaces give no empty word, and a line break stays inside its word.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', i);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        out.push_back(text.substr(start, end - start));
        i = end;
    }
    return out;
}

// "a Renderer", "an ImageTarget"
std::string with_article(const std::string& name) {
    // Only capital vowels count, so a name starting with a small one gets "a "; an empty name does
    // as well.
    const bool vowel = !name.empty() && std::string("AEIOU").find(name[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + name;
}

// "a Dissolver and a MeshRenderer"
std::string kinds_text(const Ordered& kinds) {
    std::string out;
    // Three kinds read "a Canvas, an Image and a Button": the last is joined by " and ", the first
    // by nothing and those between by a comma.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        out += (i == 0                  ? ""
                : i + 1 == kinds.size() ? " and "
                                        : ", ") +
               with_article(kinds[i].get<std::string>());
    return out;
}

// Markdown table cells: a `|` would end the cell.
std::string cell(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

void print_field_row(const Ordered& f, std::ostream& out) {
    out << "| `" << f["name"].get<std::string>() << "`"
        << (f["access"] == "private" ? " (own state)" : "")
        << (f.contains("required") ? " (required)" : "") << " | `"
        << cell(f["type"].get<std::string>()) << "` | `" << cell(default_text(f)) << "` | "
        << cell(described_field(f)) << " |\n";
}

// Operations or events as a list.
void print_named(const char* heading, const char* suffix, const Ordered& entries,
                 std::ostream& out) {
    if (entries.empty()) return;
    out << '\n' << heading << ":\n\n";
    for (const Ordered& e : entries)
        out << "- `" << e["name"].get<std::string>() << suffix
            << "`: " << e["description"].get<std::string>() << '\n';
}

void print_type_markdown(const Ordered& type, std::ostream& out) {
    out << "\n### " << type["type"].get<std::string>() << "\n\n"
        << type["description"].get<std::string>() << '\n';
    if (!type["fields"].empty()) {
        out << "\n| Field | Type | Default | Description |\n|---|---|---|---|\n";
        for (const Ordered& f : type["fields"])
            print_field_row(f, out);
    }
    print_named("Operations (button targets)", "()", type["operations"], out);
    print_named("Events", "", type["events"], out);
    if (type.contains("placement")) out << "\nPlacement: " << placement_text(type) << ".\n";
}

}  // namespace

std::string default_text(const Ordered& field) {
    return field["default"].dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

void add_field_rules(const host::FieldInfo& f, const host::TypeRegistry& registry, Ordered& field) {
    if (f.required) field["required"] = true;
    if (f.min_length > 0) field["minLength"] = f.min_length;
    if (f.positive) field["positive"] = true;
    if (f.carrying.type != nullptr) field["carrying"] = registry.name_of(*f.carrying.type);
}

std::string described_field(const Ordered& field) {
    std::string out = field["description"].get<std::string>();
    // Told from the type's text by its prefix, so the entry needs "type" as well as "description"
    // before this is called.
    const bool list = field["type"].get<std::string>().starts_with("list");
    if (field.contains("minLength"))
        out += " Must have at least " + std::to_string(field["minLength"].get<std::size_t>()) +
               " entries.";
    if (field.contains("positive")) out += " Must be greater than 0.";
    if (field.contains("carrying"))
        out += std::string(list ? " Each entry must" : " Must") + " name an object with " +
               with_article(field["carrying"].get<std::string>()) + ".";
    return out;
}

std::string placement_text(const Ordered& type) {
    std::vector<std::string> rules;
    const Ordered& p = type["placement"];
    if (p.contains("needsCanvasAbove")) rules.emplace_back("needs a Canvas on its object or above");
    if (p.contains("onePerObjectOfKind"))
        rules.push_back("at most one " + p["onePerObjectOfKind"].get<std::string>() +
                        " per object");
    if (p.contains("namesBuildTarget"))
        rules.push_back("`" + p["namesBuildTarget"].get<std::string>() +
                        "` must name a target of build.json");
    if (p.contains("needsOnObject"))
        rules.push_back("needs " + kinds_text(p["needsOnObject"]) + " on its own object");
    if (p.contains("tracksTargets"))
        rules.emplace_back(
            "tracks the build's targets: without one in the build no target is found");
    std::string out;
    for (const std::string& r : rules)
        out += (out.empty() ? "" : "; ") + r;
    return out;
}

void print_wrapped(std::string_view text, std::size_t indent, std::size_t width,
                   std::ostream& out) {
    const std::string margin(indent, ' ');
    std::size_t used = 0;
    for (const std::string_view word : words(text)) {
        const std::size_t w = columns(word);
        // Worked with indent 2 and width 10, "aaa bbb cc" fills 2 + 3 = 5, then 5 + 1 + 3 = 9; for
        // "cc" 9 + 1 + 2 = 12 is too wide, so it opens a new line. With `used` at 0 the test is
        // skipped, which lets an overlong word stand without a blank line before it.
        if (used > 0 && used + 1 + w > width) {
            out << '\n';
            used = 0;
        }
        out << (used == 0 ? margin : " ") << word;
        used += (used == 0 ? indent : 1) + w;
    }
    if (used > 0) out << '\n';
}

void print_components_markdown(const Ordered& types, std::ostream& out) {
    out << components_guide();
    // Holds no value at first, which differs from any string, so the first type gets a heading
    // even if its group is empty. Types of one group must be adjacent in `types`, or the heading
    // is printed again.
    std::optional<std::string> group;
    for (const Ordered& type : types) {
        if (const std::string g = type["group"].get<std::string>(); g != group) {
            group = g;
            out << "\n## " << group_title(g) << '\n';
        }
        print_type_markdown(type, out);
    }
}

}  // namespace app
