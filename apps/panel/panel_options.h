#pragma once
// The command line of pressidor-panel.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pressidor::panel {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProjectError = 1;  // the project is missing or broken, or the page could not be saved
inline constexpr int kExitUsage = 2;         // the command line is wrong

struct PanelOptions {
  std::filesystem::path project;  // empty: the bundled demo project
  // Overrides of the project's variables; unset leaves the project's value.
  std::optional<int> machine;                       // "Ch-1.intern<.aktuelle_maschine>"
  std::optional<int> level;                         // "Ch-1.intern<.passwort>", 0 to 5
  std::optional<int> width;                         // "parameter<.aufloesung>", 800, 1024 or 1280
  std::optional<std::string> language;              // "de", "en" or "ar"; "ar" also sets "Ch-1.param_client<.arabisch>"
  std::optional<std::filesystem::path> screenshot;  // render, save a PNG of the screen's size and exit
  std::optional<std::string> variables;             // "mqtt://HOST[:PORT][/PREFIX]": the HMI variables on a broker
  std::optional<std::filesystem::path> mqtt_settings;  // the broker's settings file
  std::optional<int> log_size_mb;                      // the error log rotates beyond this size, 1 to 1024
  std::optional<int> log_files;                        // rotated error logs kept, 1 to 100
  bool fullscreen = false;                             // fill the display: a panel PC without a desktop
  std::optional<std::string> open;                     // a host dialog opened at start: help, info, alarms, ...
  bool help = false;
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
