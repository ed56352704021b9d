/*
 * Builds a starter package in memory, writes it to a staging folder and renames that folder into
 * place. run_new() refuses an occupied destination before it touches the disk. After that, a
 * failed write or move removes the staging folder, so a half-written package is not left under the
 * requested name. The file map holds views of the bytes, which must outlive it.
 */
#include "app/cli/new_command.hpp"

#include <unistd.h>

#include <fstream>
#include <string>

#include "render/builtin_material_shaders.hpp"

namespace app {

// Written by the build from app/cli/package_template/ and two demo pictures.
const std::map<std::string_view, std::string_view>& package_template_files();

namespace {

// A folder beside `folder`, for writing the package before it is moved in.
std::filesystem::path staging_folder(const std::filesystem::path& folder) {
    std::filesystem::path staging = folder;
    // The process id keeps two runs at once apart: `demo` in process 4242 is staged in
    // `demo.new-4242`.
    staging += ".new-" + std::to_string(::getpid());
    return staging;
}

bool write_files(const std::filesystem::path& root,
                 const std::map<std::string, std::string_view>& files, std::string& problem) {
    for (const auto& [name, bytes] : files) {
        const std::filesystem::path file = root / name;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream to(file, std::ios::binary);
        to.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        to.close();
        // Closing first flushes the buffer, so a full disk shows up in the stream state; a folder
        // that could not be made shows in `ec`.
        if (ec || !to) {
            problem = "cannot write " + file.string();
            return false;
        }
    }
    return true;
}

// Empty when `folder` may receive the package, else why not.
std::string refusal(const std::filesystem::path& folder) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing and is then
    // refused as not being a folder.
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return "";
    if (!std::filesystem::is_directory(folder, ec))
        return "expected a new or empty folder, found a file";
    if (!std::filesystem::is_empty(folder, ec) || ec)
        return "expected a new or empty folder, found one that holds files";
    return "";
}

}  // namespace

std::map<std::string, std::string_view> new_package_files() {
    std::map<std::string, std::string_view> files;
    // emplace keeps the first entry for a path, so a template file wins over a built-in shader of
    // the same name.
    for (const auto& [name, bytes] : package_template_files())
        files.emplace(name, bytes);
    for (const auto& [name, bytes] : render::builtin_material_shader_files())
        files.emplace("shaders/" + std::string(name), bytes);
    return files;
}

int run_new(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
    if (const std::string why = refusal(folder); !why.empty()) {
        err << "error: " << folder.string() << ": " << why << '\n';
        return kExitUsage;
    }
    const std::filesystem::path staging = staging_folder(folder);
    std::error_code ec;
    // Clears what an earlier process with the same id may have left, which would otherwise end up
    // in the package.
    std::filesystem::remove_all(staging, ec);
    std::string problem;
    const auto files = new_package_files();
    bool ok = write_files(staging, files, problem);
    if (ok) {
        // remove() deletes a folder only when it is empty. If files arrived since the check they
        // stay, and the rename below fails and reports it.
        std::filesystem::remove(folder, ec);  // the empty folder, if any
        std::filesystem::rename(staging, folder, ec);
        if (ec) problem = "cannot move the package into " + folder.string() + ": " + ec.message();
        ok = !ec;
    }
    if (!ok) {
        // `problem` already holds the message, so reusing `ec` for the clean-up loses nothing.
        std::filesystem::remove_all(staging, ec);
        err << "error: " << problem << '\n';
        return kExitFailed;
    }
    out << "wrote " << files.size() << " files to " << folder.string() << "\n"
        << "  arprint check --werror " << folder.string() << "\n"
        << "  arprint play " << folder.string() << " --script "
        << (folder / "main.session").string() << "\n"
        << "  arprint render " << folder.string() << " --preview Target_A --out frames\n";
    return kExitOk;
}

Command add_new_command(CLI::App& cli) {
    // The parser writes through this pointer's string after the function has returned; the
    // callback's copy keeps it alive until then.
    auto folder = std::make_shared<std::string>();
    CLI::App* command = cli.add_subcommand(
        "new", "Write a minimal working package (shell, camera, one target, shaders, a session)");
    command->add_option("dir", *folder, "A new or empty folder for the package")->required();
    return {command,
            [folder](std::ostream& out, std::ostream& err) { return run_new(*folder, out, err); }};
}

}  // namespace app
