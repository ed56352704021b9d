/*
 * Prints one JSON Schema to the output stream or, given a folder, writes one file per entry of
 * kKinds. The flags land in a shared struct at parse time, and the returned command's function
 * reads them when it runs.
 */
#include "app/cli/schema_command.hpp"

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/cli/content_schema.hpp"

namespace app {

namespace {

// write_all dereferences schema_kind for each name, so a name added here must be known there too;
// --kind checks against its own copy of the list.
constexpr const char* kKinds[] = {"scene", "prefab", "material", "build"};

int write_all(const std::filesystem::path& folder, const host::TypeRegistry& registry,
              std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // A failure stays in `ec`, so the first pass skips the rename and reports it.
    std::filesystem::create_directories(folder, ec);
    for (const char* name : kKinds) {
        const std::filesystem::path file = folder / (std::string(name) + ".schema.json");
        // Written beside the final file and renamed over it, so that a reader does not meet the
        // file while it is being written.
        const std::filesystem::path partial = file.string() + ".partial";
        {
            // The block closes the stream before the rename.
            std::ofstream to(partial, std::ios::binary);
            to << content_schema(*schema_kind(name), registry).dump(2) << '\n';
            if (!to) ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec) std::filesystem::rename(partial, file, ec);
        if (ec) {
            std::filesystem::remove(partial, ec);
            err << "error: cannot write " << file.string() << '\n';
            return kExitFailed;
        }
        out << "wrote " << file.string() << '\n';
    }
    return kExitOk;
}

}  // namespace

Command add_schema_command(CLI::App& cli, const host::TypeRegistry& registry) {
    struct Flags {
        std::string kind = "scene";
        std::string out;
    };
    // The parser keeps references into the struct; the returned function shares its ownership and
    // so keeps them valid.
    auto f = std::make_shared<Flags>();
    CLI::App* command = cli.add_subcommand(
        "schema", "Print the JSON Schema of scene, prefab, material or build.json files");
    command->add_option("--kind", f->kind, "scene (default), prefab, material or build")
        ->check(CLI::IsMember({"scene", "prefab", "material", "build"}));
    command->add_option("--out", f->out, "Write all four schemas into this folder instead")
        ->type_name("DIR");
    return {command, [&registry, f](std::ostream& out, std::ostream& err) {
                if (!f->out.empty()) return write_all(f->out, registry, out, err);
                out << content_schema(*schema_kind(f->kind), registry).dump(2) << '\n';
                return kExitOk;
            }};
}

}  // namespace app
