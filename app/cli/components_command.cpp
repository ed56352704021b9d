#include <algorithm>
#include <memory>

#include "app/cli/components_command.hpp"
#include "scenefile/field_json.hpp"

namespace app {

namespace {

using scenefile::Json;
// Keys in the documented order.
using Ordered = nlohmann::ordered_json;

// The placement rules a type declares, only those that hold.
Ordered placement_json(const host::PlacementRules& rules) {
    Ordered out = Ordered::object();
    if (rules.needs_canvas_above) out["needsCanvasAbove"] = true;
    if (!rules.one_per_object_of_kind.empty())
        out["onePerObjectOfKind"] = rules.one_per_object_of_kind;
    if (!rules.names_build_target.empty()) out["namesBuildTarget"] = rules.names_build_target;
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
        // Only where it holds, so the common entry stays short.
        if (f.required) field["required"] = true;
        fields.push_back(std::move(field));
    }
    Ordered out = {{"type", type.name}, {"fields", std::move(fields)}};
    if (Ordered rules = placement_json(type.placement); !rules.empty())
        out["placement"] = std::move(rules);
    return out;
}

void print_table(const Ordered& types, const host::TypeRegistry& registry, std::ostream& out) {
    for (std::size_t t = 0; t < types.size(); ++t) {
        const Ordered& type = types[t];
        const host::TypeInfo* info = registry.find(type["type"].get<std::string>());
        out << (t ? "\n" : "") << type["type"].get<std::string>() << '\n';
        std::size_t name_width = 4, type_width = 4;
        for (const Ordered& f : type["fields"]) {
            name_width = std::max(name_width, f["name"].get<std::string>().size());
            type_width = std::max(type_width, f["type"].get<std::string>().size());
        }
        if (type["fields"].empty()) out << "  (no fields)\n";
        for (const Ordered& f : type["fields"]) {
            const std::string name = f["name"].get<std::string>();
            const std::string kind = f["type"].get<std::string>();
            out << "  " << name << std::string(name_width - name.size() + 2, ' ') << kind
                << std::string(type_width - kind.size() + 2, ' ') << "= "
                << f["default"].dump(-1, ' ', false, Ordered::error_handler_t::replace)
                << (f["access"] == "private" ? "  (private)" : "")
                << (f.contains("required") ? "  (required)" : "") << '\n';
        }
        if (type.contains("placement")) {
            out << "  placement:";
            for (const auto& [rule, value] : type["placement"].items())
                out << ' ' << rule << (value.is_string() ? "=" + value.get<std::string>() : "");
            out << '\n';
        }
        if (info != nullptr && !info->operations.empty()) {
            out << "  operations:";
            for (const auto& op : info->operations)
                out << ' ' << op.name;
            out << '\n';
        }
    }
}

}  // namespace

int run_components(const host::TypeRegistry& registry, bool json, std::ostream& out) {
    Ordered types = Ordered::array();
    for (const auto& t : registry.types())
        types.push_back(type_json(*t, registry));
    if (json) {
        out << types.dump(2, ' ', false, Ordered::error_handler_t::replace) << '\n';
    } else {
        print_table(types, registry, out);
    }
    return kExitOk;
}

Command add_components_command(CLI::App& cli, const host::TypeRegistry& registry) {
    auto json = std::make_shared<bool>(false);
    CLI::App* components =
        cli.add_subcommand("components", "List every component type with its fields");
    components->add_flag("--json", *json, "Print JSON instead of a table");
    return {components, [&registry, json](std::ostream& out, std::ostream&) {
                return run_components(registry, *json, out);
            }};
}

}  // namespace app
