/*
 * Takes a process from its arguments to its exit code: the caller's commands join one parser, and
 * the one the arguments chose is run. Registry and parser live on this function's stack, so
 * commands that refer to them hold only while it runs.
 */
#include "app/cli/command_line.hpp"

#include <exception>
#include <iostream>
#include <string>

#include "app/cli/unknown_subcommand.hpp"
#include "app/run/all_components.hpp"

namespace app {

int run_command_line(const AddCommands& add, int argc, char** argv) {
    host::TypeRegistry registry;
    register_all_components(registry);
    CLI::App cli{"arprint: augmented-reality companion for printed pictures"};
    cli.require_subcommand(1);
    const std::vector<Command> commands = add(cli, registry);

    if (const std::string unknown = unknown_subcommand(cli, argc, argv); !unknown.empty()) {
        std::cerr << unknown;
        return kExitUsage;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help is thrown as well, with code 0; the library's other codes all become
        // kExitUsage.
        const int code = cli.exit(e);  // prints help or the error
        return code == 0 ? kExitOk : kExitUsage;
    }

    try {
        for (const Command& command : commands)
            if (command.subcommand->parsed()) return command.run(std::cout, std::cerr);
        return kExitUsage;  // require_subcommand(1) leaves no other way here
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return kExitFailed;
    }
}

}  // namespace app
