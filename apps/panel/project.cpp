/*
 * Fits the shared project start-up of assembly to the panel by supplying its default demo
 * directory and its way of making a preset database.
 */
#include "apps/panel/project.h"

#include <system_error>

#include "apps/presets/preset_tool.h"
#include "embed/assembly/project_loaders.h"

namespace pressidor::panel {

namespace fs = std::filesystem;

fs::path InstalledDemoDir() { return assembly::InstalledDemoBesideProgram(); }

fs::path DefaultProjectDir() {
  // The source directory is fixed when the panel is built and is used only when no installed demo
  // is found.
  const fs::path installed = InstalledDemoDir();
  return installed.empty() ? fs::path(PRESSIDOR_SOURCE_DEMO_DIR) : installed;
}

std::string PrepareStartUp(const PanelOptions& options, const fs::path& default_project, StartUp* out) {
  return assembly::ReadyProject(options, default_project, out,
                                [](const std::string& database, const std::string& csv, const std::string& name) {
                                  // This callback returns nothing, so ReadyProject can learn of a
                                  // failure here only through an exception.
                                  CreatePresetDatabase(database, csv, name, false);
                                });
}

std::string UsersFileWarning(const StartUp& start) { return assembly::UsersFileWarning(start, DefaultProjectDir()); }

}  // namespace pressidor::panel
