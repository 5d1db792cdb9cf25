#include "apps/panel/project.h"

#include <system_error>

#include "apps/presets/preset_tool.h"

namespace pressidor::panel {

namespace fs = std::filesystem;

fs::path InstalledDemoDir() {
  // An installed panel (bin/pressidor-panel) has the demo in share/pressidor/demo beside its bin folder.
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = program.parent_path().parent_path() / "share" / "pressidor" / "demo";
    if (fs::is_directory(installed, ec)) return installed;
  }
  return {};
}

fs::path DefaultProjectDir() {
  const fs::path installed = InstalledDemoDir();
  return installed.empty() ? fs::path(PRESSIDOR_SOURCE_DEMO_DIR) : installed;
}

std::string PrepareStartUp(const PanelOptions& options, const fs::path& default_project, StartUp* out) {
  return assembly::ReadyProject(options, default_project, out,
                                [](const std::string& database, const std::string& csv, const std::string& name) {
                                  CreatePresetDatabase(database, csv, name, false);
                                });
}

std::string UsersFileWarning(const StartUp& start) { return assembly::UsersFileWarning(start, DefaultProjectDir()); }

}  // namespace pressidor::panel
