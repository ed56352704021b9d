#pragma once
// Authored text (object names, log lines, addresses) shown on a terminal or
// in a report must not be able to forge lines or drive the terminal.

#include <string>
#include <string_view>

namespace host {

// The text with control characters escaped (\n, \r, \t, \u00XX; C1 controls
// too) and bytes that are not well-formed UTF-8 written as \xXX.
std::string printable(std::string_view text);

}  // namespace host
