#pragma once
// The project the panel runs on, readied as every page's is (embed/assembly/project_start.h), with the demo
// that comes with the panel as its default and a fresh clone's preset database made from its CSV.

#include <filesystem>
#include <string>

#include "apps/panel/panel_options.h"
#include "embed/assembly/project_start.h"

namespace pressidor::panel {

using assembly::kComponentName;
using assembly::kVariablesFile;
using assembly::LanguageFor;
using assembly::StartUp;
using assembly::WidthClassFor;

// The demo project that comes with the panel: share/pressidor/demo of an installed panel, else the source
// tree's demo/.
std::filesystem::path DefaultProjectDir();
// The demo an installed panel came with, share/pressidor/demo; empty for a panel in a build of the source.
std::filesystem::path InstalledDemoDir();

// assembly::ReadyProject with pressidor-presets making a missing preset database from the project's CSV.
std::string PrepareStartUp(const PanelOptions& options, const std::filesystem::path& default_project, StartUp* out);

// assembly::UsersFileWarning, with the panel's own demo as the one whose PINs are published.
std::string UsersFileWarning(const StartUp& start);

}  // namespace pressidor::panel
