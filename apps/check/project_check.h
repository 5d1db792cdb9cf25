#pragma once
// pressidor-check: a project checked offline before it reaches a panel.

#include <filesystem>
#include <iosfwd>

#include "apps/check/finding.h"

namespace pressidor::check {

// Every finding on the project directory, in this order: variables.json, the INI file, the pictures, the
// texts, the preset database, then what the panel reads at its start (project.json, users.json) and what its
// keys need. Never throws.
Findings CheckProject(const std::filesystem::path& project);

// The command line: pressidor-check [--errors-only] PROJECT. Writes one line per finding to out and a summary
// to err; gives 0 without errors, 1 with errors, 2 on wrong use.
int RunCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace pressidor::check
