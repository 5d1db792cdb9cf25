// What the panel reads at its start beside the page's files, through the panel's own loaders: project.json,
// users.json and the preset database as the panel finds them, so that every refusal of the panel is an error
// here and every warning a warning. Then what the host's keys need: their key in use, their help page.

#include <algorithm>
#include <system_error>

#include "apps/check/project_facts.h"
#include "control/page_keys.h"
#include "embed/assembly/project_loaders.h"
#include "host/host_settings.h"
#include "platform/files/users_file.h"
#include "platform/preset_files.h"
#include "services/names.h"
#include "storage/mservice.h"

namespace pressidor::check {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRefused = "the panel refuses to start on it";

// The panel's message names the project and the file; the finding names the file already.
std::string Plain(std::string message, const std::string& file) {
  for (const std::string& lead : {"the project's " + file + " cannot be used: ", "the project's " + file + " "})
    if (message.rfind(lead, 0) == 0) return message.substr(lead.size());
  return message;
}

// An action on a key the footer does not offer is offered nowhere (control/page_keys.h).
void CheckHostKeys(Project& project, const host::HostSettings& settings, Findings& findings) {
  const std::string ini = Project::Shown(names::IniFile(kComponentName));
  bool help = false;
  for (const auto& [key, action] : settings.keys) {
    help = help || action == host::HostAction::Help;
    if (!settings.keys_given) continue;  // the default keys, which a machine's section may leave out on purpose
    const std::string what =
        "key " + std::to_string(key) + " of \"" + host::ActionName(action) + "\" in " + files::kProjectSettingsFile;
    if (key == kMachineKey && !project.several_machines)
      findings.Warning(files::kProjectSettingsFile, 0, "\"keys\": \"9\"",
                       what + " is never offered: the page enables key 9 only for a project of several machines",
                       "give the action another key");
    if (!OfferedWhereInUse(key) || !project.footer.read) continue;
    for (const Machine& m : project.machines) {
      const auto in_use = project.footer.in_use.find(m.number);
      if (in_use == project.footer.in_use.end() || in_use->second[static_cast<std::size_t>(key - 1)]) continue;
      findings.Warning(ini, 0, "[Machine" + std::to_string(m.number) + "] F" + std::to_string(key),
                       what + " is never offered for " + m.Label() + ": the key is not in use there",
                       "set F" + std::to_string(key) + "=TRUE in [Machine" + std::to_string(m.number) +
                           "], or give the action another key");
    }
  }
  if (!help) return;
  // The help key shows help/<language>.html, else the English page, else nothing.
  std::error_code ec;
  const auto has = [&](const std::string& language) {
    try {
      return fs::is_regular_file(project.directory.ProjectFilePath(project_files::HelpFile(language)), ec);
    } catch (const Failure&) {
      return false;
    }
  };
  for (const std::string& language : project.languages) {
    if (has(language)) continue;
    findings.Warning(std::string(project_files::kHelpFolder) + "/" + language + ".html", 0, "",
                     has("en")          ? "missing; the help key shows the English page instead"
                     : language == "en" ? "missing; the help key shows no help in English"
                                        : "missing, and so is help/en.html; the help key shows no help",
                     "add the help page of this language");
  }
}

void CheckRowsPerMachine(Project& project, const fs::path& database, Findings& findings) {
  try {
    auto db = preset_files::MakeEngine()->OpenForReading(database.string());
    for (const Machine& m : project.machines) {
      const std::int64_t rows = db->CountPresets(m.name);
      if (rows > kMaxPresets)
        findings.Warning(project.Relative(database), 0, "machine_type '" + m.name + "'",
                         std::to_string(rows) + " rows, of which " + m.Label() + " loads the first " +
                             std::to_string(kMaxPresets) + " only",
                         "keep the rows a machine type needs");
    }
    db->Close();
  } catch (const Failure&) {
    // The preset checks say what is wrong with the file.
  }
}

// The demo the panel came with, whose users file is readable by all on purpose: the installed one, else the
// source tree's, as the panel beside this program takes it.
fs::path ShippedDemo() {
  const fs::path installed = assembly::InstalledDemoBesideProgram();
  return installed.empty() ? fs::path(PRESSIDOR_SOURCE_DEMO_DIR) : installed;
}

}  // namespace

void CheckStart(Project& project, Findings& findings) {
  const std::string settings_file = files::kProjectSettingsFile;
  assembly::StartUp start;
  start.project = project.root;
  if (project.variables) start.variables = *project.variables;
  bool settings_read = false;
  if (std::string e = assembly::CheckSettings(project.directory); !e.empty()) {
    findings.Error(settings_file, 0, "", Plain(e, settings_file), kRefused);
  } else if (std::string e = assembly::LoadHostSettings(project.directory, &start.host); !e.empty()) {
    findings.Error(settings_file, 0, "", Plain(e, settings_file), kRefused);
  } else {
    settings_read = true;
    for (const std::string& name : start.host.unknown)
      findings.Warning(settings_file, 0, "\"" + name + "\"", host::UnknownSettingText(name),
                       "name one of the settings of pressidor-panel --help");
  }

  const std::string users_file = files::kUsersFile;
  if (std::string e = assembly::SettleUsersAndLevel(project.directory, {}, &start); !e.empty())
    findings.Error(users_file, 0, "", Plain(e, users_file), kRefused);
  else if (std::string w = assembly::UsersFileWarning(start, ShippedDemo()); !w.empty())
    findings.Warning(users_file, 0, "", w, "the panel warns of it at every start");

  // A missing database is made from the CSV at the first start, and the preset checks read the CSV then.
  fs::path database;
  try {
    database = project.directory.ProjectFilePath(names::DatabaseFile(kComponentName));
  } catch (const Failure&) {
  }
  std::error_code ec;
  if (!database.empty() && fs::exists(database, ec)) {
    const std::string shown = Project::Shown(names::DatabaseFile(kComponentName));
    if (std::string e = assembly::EnsureDatabase(project.directory, {}, &database);
        !e.empty() && !fs::is_regular_file(database, ec))
      findings.Error(shown, 0, "", Plain(e, "preset database '" + database.string() + "'"), kRefused);
    else
      CheckRowsPerMachine(project, database, findings);
  }
  if (settings_read) CheckHostKeys(project, start.host, findings);
}

}  // namespace pressidor::check
