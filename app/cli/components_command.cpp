/*
 * Describes the registered component types by first building one JSON model of them and then
 * printing it in the chosen format. type_json makes a type's entry, creating an instance to read
 * the defaults from, and run_components collects the entries in registry order. JSON output dumps
 * that model as it is, while the table and the Markdown page read their text back out of its keys,
 * so a key renamed here must be renamed in the printers too.
 */
#include <algorithm>
#include <memory>

#include "app/cli/components_command.hpp"
#include "app/cli/components_listing.hpp"
#include "scenefile/field_json.hpp"

namespace app {

namespace {

// The placement rules a type declares, only those that hold.
Ordered placement_json(const host::PlacementRules& rules, const host::TypeRegistry& registry) {
    // Starts as an empty object, not null, and stays empty for a type without rules; type_json
    // then leaves out the whole "placement" key, which is what the printers test for.
    Ordered out = Ordered::object();
    if (rules.needs_canvas_above) out["needsCanvasAbove"] = true;
    if (!rules.one_per_object_of_kind.empty())
        out["onePerObjectOfKind"] = rules.one_per_object_of_kind;
    if (!rules.names_build_target.empty()) out["namesBuildTarget"] = rules.names_build_target;
    if (!rules.needs_on_object.empty()) {
        Ordered kinds = Ordered::array();
        for (const host::ComponentNeed& need : rules.needs_on_object)
            kinds.push_back(registry.name_of(*need.type));
        out["needsOnObject"] = std::move(kinds);
    }
    if (rules.tracks_targets) out["tracksTargets"] = true;
    return out;
}

// Operations and events: a name and what it does.
template <class Info>
Ordered named_list_json(const std::vector<Info>& entries) {
    // A type without entries still gets an empty array, so the keys "operations" and "events" are
    // present in every type's entry.
    Ordered out = Ordered::array();
    for (const Info& e : entries)
        out.push_back({{"name", e.name}, {"description", e.description}});
    return out;
}

Ordered type_json(const host::TypeInfo& type, const host::TypeRegistry& registry) {
    // Defaults are what a freshly made instance holds.
    const std::unique_ptr<host::Component> instance = type.create();
    Ordered fields = Ordered::array();
    for (const host::FieldInfo& f : type.fields) {
        Ordered field = {{"name", f.name},
                         {"type", scenefile::field_type_name(f.type, registry)},
                         {"default", Ordered::parse(scenefile::field_json(f, *instance).dump())},
                         {"access", f.is_public ? "public" : "private"}};
        // Only where they hold, so the common entry stays short.
        add_field_rules(f, registry, field);
        // Set after the rules because Ordered keeps insertion order, which puts the description
        // last in each printed entry.
        field["description"] = f.description;
        fields.push_back(std::move(field));
    }
    Ordered out = {{"type", type.name}, {"fields", std::move(fields)}};
    if (Ordered rules = placement_json(type.placement, registry); !rules.empty())
        out["placement"] = std::move(rules);
    out["description"] = type.description;
    out["group"] = type.group;
    out["operations"] = named_list_json(type.operations);
    out["events"] = named_list_json(type.events);
    return out;
}

// Counts the indent too: a description indented by 8 has 72 columns for its words.
constexpr std::size_t kWidth = 80;

// One field: name, type and default on a line, its description wrapped below.
void print_field(const Ordered& f, std::size_t name_width, std::ostream& out) {
    // `name_width` must be at least the length of the name, or the unsigned subtraction wraps.
    // With a width of 9, a name of 5 characters is followed by 9 - 5 + 2 = 6 spaces, so the types
    // start in one column.
    const std::string name = f["name"].get<std::string>();
    out << "    " << name << std::string(name_width - name.size() + 2, ' ')
        << f["type"].get<std::string>() << " = " << default_text(f)
        << (f["access"] == "private" ? "  (private)" : "")
        << (f.contains("required") ? "  (required)" : "") << '\n';
    print_wrapped(described_field(f), 8, kWidth, out);
}

// Operations or events: the name, then what it does.
void print_named(const char* heading, const Ordered& entries, std::ostream& out) {
    if (entries.empty()) return;
    out << "  " << heading << ":\n";
    for (const Ordered& e : entries) {
        out << "    " << e["name"].get<std::string>() << '\n';
        print_wrapped(e["description"].get<std::string>(), 8, kWidth, out);
    }
}

void print_type(const Ordered& type, std::ostream& out) {
    out << type["type"].get<std::string>() << "  (" << type["group"].get<std::string>() << ")\n";
    print_wrapped(type["description"].get<std::string>(), 2, kWidth, out);
    // Measured over all fields before printing, as print_field needs the widest name.
    std::size_t name_width = 0;
    for (const Ordered& f : type["fields"])
        name_width = std::max(name_width, f["name"].get<std::string>().size());
    out << (type["fields"].empty() ? "  (no fields)\n" : "  fields:\n");
    for (const Ordered& f : type["fields"])
        print_field(f, name_width, out);
    if (type.contains("placement"))
        print_wrapped("placement: " + placement_text(type), 2, kWidth, out);
    print_named("operations", type["operations"], out);
    print_named("events", type["events"], out);
}

}  // namespace

int run_components(const host::TypeRegistry& registry, ComponentsFormat format, std::ostream& out) {
    Ordered types = Ordered::array();
    for (const auto& t : registry.types())
        types.push_back(type_json(*t, registry));
    switch (format) {
        case ComponentsFormat::Json:
            // With the `replace` handler, bytes that are not valid UTF-8 come out as the
            // replacement character; the default handler would throw.
            out << types.dump(2, ' ', false, Ordered::error_handler_t::replace) << '\n';
            break;
        case ComponentsFormat::Markdown:
            print_components_markdown(types, out);
            break;
        case ComponentsFormat::Table:
            for (std::size_t t = 0; t < types.size(); ++t) {
                out << (t ? "\n" : "");
                print_type(types[t], out);
            }
            break;
    }
    return kExitOk;
}

Command add_components_command(CLI::App& cli, const host::TypeRegistry& registry) {
    struct Flags {
        bool json = false, markdown = false;
    };
    // Shared because the parser writes into these flags and `run` reads them after this function
    // has returned; the lambda's copy keeps them alive.
    auto f = std::make_shared<Flags>();
    CLI::App* components =
        cli.add_subcommand("components", "Describe every component type and its fields");
    CLI::Option* json = components->add_flag("--json", f->json, "Print JSON instead of a table");
    components
        ->add_flag("--markdown", f->markdown,
                   "Print the reference page docs/components.md (make docs)")
        ->excludes(json);
    // `registry` is held by reference and must outlive the command. The parser rejects both flags
    // together, so at most one of them is set here.
    return {components, [&registry, f](std::ostream& out, std::ostream&) {
                return run_components(registry,
                                      f->json       ? ComponentsFormat::Json
                                      : f->markdown ? ComponentsFormat::Markdown
                                                    : ComponentsFormat::Table,
                                      out);
            }};
}

}  // namespace app
