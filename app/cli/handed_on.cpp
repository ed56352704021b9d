/*
 * Looks a command name up in a fixed table, then supplies its help line or replaces this process
 * with the sibling program that runs it. hand_on() works on the raw argv, ahead of the parser. The
 * parser's entry therefore serves the help, and its callback just returns the usage exit code.
 */
#include "app/cli/handed_on.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

const HandedOn* find_handed_on(std::string_view name) {
    for (const HandedOn& command : kHandedOn)
        if (command.name == name) return &command;
    return nullptr;
}

// `part` in the folder of this process's executable.
std::filesystem::path part_beside(std::string_view part, std::error_code& ec) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path() / part;
}

}  // namespace

std::string handed_on_summary(std::string_view name) {
    const HandedOn* command = find_handed_on(name);
    return command != nullptr ? std::string(command->summary) : std::string();
}

Command add_handed_on(CLI::App& cli, std::string_view name) {
    CLI::App* command = cli.add_subcommand(std::string(name), handed_on_summary(name));
    return {command, [](std::ostream&, std::ostream&) { return kExitUsage; }};
}

std::optional<int> hand_on(int argc, char** argv, std::ostream& err) {
    // Compares the first argument alone: `arprint check x` matches, while an option placed before
    // the name leaves the line to the parser.
    const HandedOn* command = argc < 2 ? nullptr : find_handed_on(argv[1]);
    if (command == nullptr) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path part = part_beside(command->part, ec);
    if (ec) {
        err << "error: cannot run " << argv[1]
            << ": cannot find this executable's folder: " << ec.message() << '\n';
        return kExitFailed;
    }
    ::execv(part.c_str(), argv);
    // execv returns only when it fails, so reaching this line means errno holds the reason.
    err << "error: cannot run " << argv[1] << ": " << part.string() << ": " << std::strerror(errno)
        << " (" << command->part << " is built and installed beside arprint)\n";
    return kExitFailed;
}

}  // namespace app
