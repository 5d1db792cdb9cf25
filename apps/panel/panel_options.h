#pragma once
// The command line of pressidor-panel.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "embed/assembly/project_start.h"

namespace pressidor::panel {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProjectError = 1;  // the project is missing or broken, or the page could not be saved
inline constexpr int kExitUsage = 2;         // the command line is wrong
inline constexpr int kExitNoDisplay = 3;     // the Qt platform named has no display device to draw to

// The project's choices (embed/assembly/project_start.h) and the panel's own.
struct PanelOptions : assembly::ProjectChoices {
  std::optional<std::filesystem::path> screenshot;     // render, save a PNG of the screen's size and exit
  std::optional<std::string> variables;                // "mqtt://HOST[:PORT][/PREFIX]": the HMI variables on a broker
  std::optional<std::filesystem::path> mqtt_settings;  // the broker's settings file
  std::optional<int> log_size_mb;                      // the error log rotates beyond this size, 1 to 1024
  std::optional<int> log_files;                        // rotated error logs kept, 1 to 100
  std::optional<std::string> open;                     // a host dialog opened at start: help, info, alarms, ...
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  PanelOptions options;
  std::string error;  // empty when the command line is valid
};

// The options of the arguments after the program name. "--name value" and "--name=value" both work; an
// unknown option, a missing or malformed value or a stray argument gives an error naming it.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
std::string HelpText(const std::string& program);

// Languages the panel has texts for, in the order --help names them.
const std::vector<std::string>& Languages();

}  // namespace pressidor::panel
