#pragma once
// What the host's actions decide, free of Qt; the panel shows the answers in its dialogs and notices
// (apps/panel/panel.cpp), one case per row of kHostActions (host_keys.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/state.h"
#include "host/host_settings.h"
#include "host/machine_change.h"
#include "host/page_host.h"
#include "host/session.h"
#include "platform/database.h"
#include "platform/file_system.h"
#include "platform/printer.h"
#include "platform/project_service.h"
#include "platform/value.h"

namespace pressidor::host {

// The login key logs a user out; without one it offers the users to log in, unless an edit waits.
enum class LoginKeyStep { LoggedOut, LogoutRefused, EditPending, UsersUnavailable, NoUsers, ChooseUser };
struct LoginKeyAnswer {
  LoginKeyStep step = LoginKeyStep::NoUsers;
  std::vector<UserAccount> users;  // for ChooseUser
  std::string problem;             // for UsersUnavailable
};
LoginKeyAnswer PressLoginKey(Session& session, PageHost& page);

// The machine key offers the project's machines when there are two or more, unless an edit waits.
enum class MachineKeyStep { EditPending, NoChoice, Choose };
struct MachineKeyAnswer {
  MachineKeyStep step = MachineKeyStep::NoChoice;
  std::vector<MachineChoice> machines;  // for Choose
  int current = 0;                      // the machine shown
};
MachineKeyAnswer PressMachineKey(MachineChange& machines, PageHost& page);

// The trend key opens the trend of the gauge whose setpoint field (slot 1 to 4 of the page shown) the keyboard is
// on, else the eight trends of the machine (gauge 0).
int TrendKeyGauge(std::optional<int> focused_slot, int page_offset);

// The help page: help\<language>.html, else the fallback's (project_files.h), each found as a project name and taken
// only when it is an ordinary file; nullopt when neither is (a help file that leads out of the project is none).
std::optional<std::string> HelpFile(ProjectService& project, FileSystem& files, const std::string& language);

// Where prints go: "print_dir" (relative to the project), else a Pressidor folder in the user's documents.
std::filesystem::path PrintFolder(const HostSettings& settings, const std::filesystem::path& project,
                                  const std::filesystem::path& documents);

// Who and what a print and the information show.
struct PanelFacts {
  MachineChoice machine;  // the machine shown
  std::string user;       // "" for nobody
  int level = 0;
  std::string panel;  // as the audit trail names it
};
PanelFacts Facts(Session& session, MachineChange& machines, const audit::AuditWriter& audit);

// The words of the line above a printed screen, in the panel's language.
struct PrintWords {
  std::string machine, nobody, level;
};
// "Maschine A  ·  operator (Stufe 2)  ·  2024-05-01 08:30:05  ·  press-2", `when` as given.
std::string PrintLine(const PanelFacts& facts, const PrintWords& words, const std::string& when);

// The words of a print's page of every gauge, in the panel's language.
struct GaugeTableWords {
  std::string title;           // above the table, the machine's designation already in it
  bool right_to_left = false;  // the language reads from the right
  std::string gauge, actual, setpoint, limit, min, max, level;
  std::string none;  // a value the page has not got ("–")
};
// Every gauge of the machine, not only the four on the screen: its caption, the actual value, setpoint and limit
// as the page last read them (each array nullopt when it has none), and the bounds and access level the page
// holds; a gauge whose preset did not load shows none of those.
PrintTable GaugeTable(const State& page, const std::optional<Value>& actual, const std::optional<Value>& setpoints,
                      const std::optional<Value>& limits, const std::function<std::string(int gauge)>& caption,
                      const GaugeTableWords& words);

// The rows of the preset database as its engine counts them, opened only to read; or why they cannot be.
struct PresetRowCount {
  std::optional<std::int64_t> rows;
  std::string problem;
};
PresetRowCount CountPresetRows(DatabaseEngine& engine, const std::string& database);

}  // namespace pressidor::host
