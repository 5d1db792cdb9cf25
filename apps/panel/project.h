#pragma once
// The project directory the panel runs on: where it is, what it must hold, and the variables it starts with.

#include <filesystem>
#include <map>
#include <string>

#include "apps/panel/panel_options.h"
#include "host/host_settings.h"
#include "platform/value.h"

namespace pressidor::panel {

// The component's name, which is also the name of its folder and files in the project.
inline constexpr const char* kComponentName = "Pressidor";
inline constexpr const char* kVariablesFile = "variables.json";
inline constexpr const char* kTextsFolder = "texts";  // texts\<language>.json
inline constexpr const char* kPresetsCsv = "Pressidor\\presets.csv";
inline constexpr const char* kAuditTrail = "Pressidor\\audit.db";
inline constexpr const char* kHelpFolder = "help";  // help\<language>.html

// Everything the panel needs before it builds the page.
struct StartUp {
  std::filesystem::path project;           // absolute
  std::filesystem::path database;          // the preset database, present after PrepareStartUp
  std::filesystem::path texts;             // the language texts of `language`, found inside the project
  std::map<std::string, Value> variables;  // the project's initial values with the overrides applied
  std::string language;                    // "de", "en" or "ar"
  int width_class = 1280;                  // the screen is width_class x its height
  host::HostSettings host;                 // the host's settings in project.json
  std::filesystem::path users;             // the project's users.json; empty when it has none
  int level = 0;                           // the access level without a login
  std::filesystem::path audit_trail;       // Pressidor/audit.db, made at the first start
  bool fullscreen = false;                 // --fullscreen or "fullscreen" in project.json
};

// The demo project that comes with the panel: share/pressidor/demo of an installed panel, else the source
// tree's demo/.
std::filesystem::path DefaultProjectDir();

// Checks that the project (options.project, else default_project) can be shown and readies it; the preset
// database is created from Pressidor/presets.csv when it is missing. Every file is found as a project name,
// so none may lead outside the project by a symlink. Returns "" and fills *out, or a message naming the
// project and what is wrong: a missing directory; a missing, broken or outside variables.json, project.json,
// language texts, INI file or preset database; a machine the project has no designation for; a users.json
// that cannot be used, or --level given beside one (with users, the level comes from a login).
std::string PrepareStartUp(const PanelOptions& options, const std::filesystem::path& default_project, StartUp* out);

// What the panel warns of in the project's users file, "" when nothing: a file that other accounts than its
// owner can write (they could give themselves any level), or one they can read (a PIN is quickly found from
// its hash) unless it is the demo's that comes with the panel, whose PINs are published anyway.
std::string UsersFileWarning(const StartUp& start);

// The language to show: the option's, else Arabic when the project's variables ask for Arabic layout, else German.
std::string LanguageFor(const PanelOptions& options, const std::map<std::string, Value>& project_variables);

// The screen's width class for the variables: "parameter<.aufloesung>" when it is 800, 1024 or 1280, else
// 1280, the page's design width, to which the page itself falls back.
int WidthClassFor(const std::map<std::string, Value>& variables);

}  // namespace pressidor::panel
