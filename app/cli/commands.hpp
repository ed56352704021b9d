#pragma once
// Every subcommand of `arprint`, each in a file of its own.

#include "app/cli/check_command.hpp"
#include "app/cli/command.hpp"
#include "app/cli/components_command.hpp"
#include "app/cli/demo_command.hpp"
#include "app/cli/new_command.hpp"
#include "app/cli/play_command.hpp"
#include "app/cli/render_command.hpp"
#include "app/cli/report_command.hpp"
#include "app/cli/run_command.hpp"
#include "app/cli/schema_command.hpp"
#include "app/cli/track_command.hpp"
