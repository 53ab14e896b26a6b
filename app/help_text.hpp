// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/command_line.hpp"

namespace noughts {

// The text of --help, as GNU programs write it: the usage line, what the program is, one
// line for each option, and where to read more.
std::string HelpText(std::span<const CommandLineOption> options = ProgramOptions());

// The text of --version, as GNU programs write it: the name and `version`, the copyright
// line and the licence notice.
std::string VersionText(std::string_view version);

}  // namespace noughts
