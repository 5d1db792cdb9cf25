#pragma once
// What the checks learn about a project and hand on to each other: its machines, its variables and what the
// page takes from its INI file.

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apps/check/finding.h"
#include "control/state.h"
#include "platform/files/project_directory.h"
#include "platform/project_files.h"
#include "platform/value.h"

namespace pressidor::check {

using project_files::kComponentName;
using project_files::kPresetsCsv;
using project_files::kTextsFolder;
using project_files::kVariablesFile;
inline constexpr int kTopLevel = 5;
inline constexpr std::array<int, 3> kWidths{800, 1024, 1280};

struct Machine {
  int number = 0;
  std::string name;  // its designation, "parameter<.maschinenbez_N>"
  std::array<bool, kGauges> negative_range{};
  std::string Label() const { return "machine " + std::to_string(number) + " (" + name + ")"; }
};

// The footer configuration as the page reads it.
struct FooterConfig {
  bool read = false;                                       // the page can read the file at all
  std::map<int, std::string> pictures;                     // [Footer] Fi, the first entry found
  std::map<int, int> picture_lines;                        // the line each of those stands on
  std::map<int, std::array<bool, kIniFooterKeys>> in_use;  // [MachineN] Fi is TRUE, by machine number
};

struct Project {
  explicit Project(const std::filesystem::path& root) : root(root), directory(root) {}

  std::filesystem::path root;
  files::ProjectDirectory directory;
  std::optional<std::map<std::string, Value>> variables;  // none when variables.json cannot be read
  std::vector<Machine> machines;                          // those with a designation, by number
  bool background = false;                                // "Ch-1.param_client<.hintergrundgrafik>"
  bool several_machines = false;                          // "parameter<.maschinenanzahl>" above 1
  FooterConfig footer;
  std::vector<std::string> languages;  // those with texts, as texts/ names them

  // A project file name ("Standard\x.gif") as the findings show it: "Standard/x.gif".
  static std::string Shown(const std::string& project_name);
  // A path beneath the root as the findings show it.
  std::string Relative(const std::filesystem::path& path) const;
};

void CheckVariables(Project& project, Findings& findings);
void CheckIni(Project& project, Findings& findings);
void CheckPictures(Project& project, Findings& findings);
void CheckTexts(Project& project, Findings& findings);
void CheckPresets(Project& project, Findings& findings);
void CheckStart(Project& project, Findings& findings);

}  // namespace pressidor::check
