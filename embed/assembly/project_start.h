#pragma once
// The project directory a page runs on: where it is, what it must hold, and the variables it starts with.
// The panel and ProjectPage ready a project the same way, so that both refuse the same projects and honour
// the same users, default level and audit trail.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/host_settings.h"
#include "platform/project_files.h"
#include "platform/value.h"

namespace pressidor::assembly {

using project_files::kAlarmHistory;
using project_files::kAuditTrail;
using project_files::kComponentName;
using project_files::kPresetsCsv;
using project_files::kTextsFolder;
using project_files::kVariablesFile;

// What the host chose beside the project's own settings; unset leaves the project's value.
struct ProjectChoices {
  std::filesystem::path project;        // empty: the default project
  std::optional<int> machine;           // "Ch-1.intern<.aktuelle_maschine>"
  std::optional<int> level;             // "Ch-1.intern<.passwort>", 0 to 5; refused for a project with users
  std::optional<int> width;             // "parameter<.aufloesung>", 800, 1024 or 1280
  std::optional<std::string> language;  // a row of kLanguages; its direction also sets "Ch-1.param_client<.arabisch>"
  bool fullscreen = false;              // fill the display: a panel PC without a desktop
};

// Everything a page needs before it is built.
struct StartUp {
  std::filesystem::path project;           // absolute
  std::filesystem::path database;          // the preset database, present after ReadyProject
  std::filesystem::path texts;             // the language texts of `language`, found inside the project
  std::map<std::string, Value> variables;  // the project's initial values with the overrides applied
  std::string language;                    // the code of a row of project_files::kLanguages
  int width_class = 1280;                  // the screen is width_class x its height
  host::HostSettings host;                 // the host's settings in project.json
  std::filesystem::path users;             // the project's users.json; empty when it has none
  int level = 0;                           // the access level without a login
  std::filesystem::path audit_trail;       // Pressidor/audit.db, made at the first start
  std::filesystem::path alarm_history;     // Pressidor/alarms.db, made at the first start
  std::string alarm_history_problem;       // why it has no place in the project; the panel runs without it
  bool fullscreen = false;                 // the choice's or "fullscreen" in project.json
};

// Makes the preset database file from the CSV text (csv_name names it in messages), all or nothing; throws a
// Failure or a std::runtime_error that says why.
using DatabaseMaker =
    std::function<void(const std::string& database, const std::string& csv_text, const std::string& csv_name)>;

// Checks that the project (choices.project, else default_project) can be shown and readies it; a missing
// preset database is made from Pressidor/presets.csv by make_database when one is given. Every file is found
// as a project name, so none may lead outside the project by a symlink. Returns "" and fills *out, or a
// message naming the project and what is wrong: a missing directory; a missing, broken or outside
// variables.json, project.json, language texts, INI file or preset database; a machine the project has no
// designation for; a users.json that cannot be used, or a level chosen beside one (with users, the level
// comes from a login).
std::string ReadyProject(const ProjectChoices& choices, const std::filesystem::path& default_project, StartUp* out,
                         const DatabaseMaker& make_database = {});

// What a host warns of in the project's users file, "" when nothing: a file that other accounts than its
// owner can write (they could give themselves any level), or one they can read (a PIN is quickly found from
// its hash) unless it is the demo's that comes with the package (shipped_demo), whose PINs are published anyway.
std::string UsersFileWarning(const StartUp& start, const std::filesystem::path& shipped_demo);

// The language to show: the choice's, else Arabic when the project's variables ask for Arabic layout, else German.
std::string LanguageFor(const ProjectChoices& choices, const std::map<std::string, Value>& project_variables);

// The screen's width class for the variables: "parameter<.aufloesung>" when it is 800, 1024 or 1280, else
// 1280, the page's design width, to which the page itself falls back.
int WidthClassFor(const std::map<std::string, Value>& variables);

}  // namespace pressidor::assembly
