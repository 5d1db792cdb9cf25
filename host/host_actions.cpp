/*
 * Answers key presses and prints with plain values, so the caller only has to show them. The two
 * key handlers ask the page about a pending edit before they gather a list, and they change
 * nothing except for a logout. The print helpers turn session, machine and page state into text
 * cells, with a placeholder wherever a value is missing. Failures caught here become an answer:
 * another candidate file, a placeholder or a problem text.
 */
#include "host/host_actions.h"

#include <charconv>

#include "platform/audit/audit_writer.h"
#include "platform/failure.h"
#include "platform/project_files.h"

namespace pressidor::host {

// A logged-in user is dealt with before the edit check, so a pending edit leads to EditPending
// only when nobody is logged in. Whether the logout happens is up to the session.
LoginKeyAnswer PressLoginKey(Session& session, PageHost& page) {
  if (session.LoggedIn()) return {session.Logout() ? LoginKeyStep::LoggedOut : LoginKeyStep::LogoutRefused, {}, ""};
  if (page.EditPending()) return {LoginKeyStep::EditPending, {}, ""};
  LoginKeyAnswer answer;
  answer.users = session.Users(&answer.problem);
  // The problem is tested before the list, because a failed read may leave the list empty too and
  // would otherwise pass for NoUsers.
  if (!answer.problem.empty())
    answer.step = LoginKeyStep::UsersUnavailable;
  else if (answer.users.empty())
    answer.step = LoginKeyStep::NoUsers;
  else
    answer.step = LoginKeyStep::ChooseUser;
  return answer;
}

MachineKeyAnswer PressMachineKey(MachineChange& machines, PageHost& page) {
  if (page.EditPending()) return {MachineKeyStep::EditPending, {}, 0};
  std::string problem;
  MachineKeyAnswer answer;
  answer.machines = machines.Machines(&problem);
  // Machines() returns an empty list when the count cannot be read, so that case ends here as
  // well, like a project with one machine.
  if (answer.machines.size() < 2) return {MachineKeyStep::NoChoice, {}, 0};
  answer.step = MachineKeyStep::Choose;
  // This is 0 when the current machine cannot be read, which matches no entry, since the list
  // numbers from 1.
  answer.current = machines.Current().number;
  return answer;
}

std::optional<std::string> HelpFile(ProjectService& project, FileSystem& files, const std::string& language) {
  // The try block sits inside the loop, so a Failure on the requested language still leaves the
  // fallback to be tried.
  for (const std::string& candidate : {language, std::string(project_files::kHelpFallback)}) {
    try {
      const std::string path = project.ProjectFilePath(project_files::HelpFile(candidate));
      if (files.IsOrdinaryFile(path)) return path;
    } catch (const Failure&) {
      // A help file that leads out of the project, or cannot be looked at, is no help.
    }
  }
  return std::nullopt;
}

std::filesystem::path PrintFolder(const HostSettings& settings, const std::filesystem::path& project,
                                  const std::filesystem::path& documents) {
  if (settings.print_dir.empty()) return documents / "Pressidor";
  const std::filesystem::path dir = settings.print_dir;
  // With the project in /p, "prints" becomes /p/prints, while an absolute folder is taken as it
  // stands.
  return dir.is_absolute() ? dir : project / dir;
}

PanelFacts Facts(Session& session, MachineChange& machines, const audit::AuditWriter& audit) {
  return {machines.Current(), session.LoggedIn() ? session.User() : "", session.Level(), audit.Panel()};
}

std::string PrintLine(const PanelFacts& f, const PrintWords& words, const std::string& when) {
  const std::string who = f.user.empty() ? words.nobody : f.user;
  return words.machine + " " + f.machine.designation + "  ·  " + who + " (" + words.level + " " +
         std::to_string(f.level) + ")  ·  " + when + "  ·  " + f.panel;
}

namespace {

// As printf's %.10g, but with a point whatever the locale Qt set from the user's.
std::string Number(double v) {
  // Ten significant digits with sign, point and exponent fit well within 32 characters, so only
  // the end pointer is used. 0.1 + 0.2 comes out as "0.3".
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10).ptr;
  return std::string(text, end);
}

// Element i of an array the page read, as it shows it; `none` where there is no number.
std::string ElementText(const std::optional<Value>& array, std::size_t i, const std::string& none) {
  try {
    // The tests run left to right, so an element is touched only once the array is known to exist
    // and to be long enough.
    if (array && array->IsArray() && i < array->Elements().size()) return Number(ToDouble(array->Elements()[i]));
  } catch (const Failure&) {
    // Text or Null in the array: no value to print.
  }
  return none;
}

}  // namespace

PrintTable GaugeTable(const State& page, const std::optional<Value>& actual, const std::optional<Value>& setpoints,
                      const std::optional<Value>& limits, const std::function<std::string(int gauge)>& caption,
                      const GaugeTableWords& w) {
  PrintTable table;
  table.title = w.title;
  table.right_to_left = w.right_to_left;
  table.headings = {w.gauge, w.actual, w.setpoint, w.limit, w.min, w.max, w.level};
  for (std::size_t i = 0; i < page.GaugeDefs.size(); ++i) {
    // Gauges count from 1 while the arrays count from 0: element 0 belongs to gauge 1.
    const int gauge = static_cast<int>(i) + 1;
    const PresetDef& def = page.GaugeDefs[i];
    // Calling an empty std::function throws, so a missing caption source is treated as an empty
    // caption.
    const std::string name = caption ? caption(gauge) : std::string();
    // The cells must keep the order of the headings above.
    table.rows.push_back({std::to_string(gauge) + (name.empty() ? "" : "  " + name), ElementText(actual, i, w.none),
                          ElementText(setpoints, i, w.none), ElementText(limits, i, w.none),
                          def.Loaded ? Number(def.Min) : w.none, def.Loaded ? Number(def.Max) : w.none,
                          def.Loaded ? std::to_string(def.Pass) : w.none});
  }
  return table;
}

PresetRowCount CountPresetRows(DatabaseEngine& engine, const std::string& database) {
  try {
    auto db = engine.OpenForReading(database);
    const std::int64_t rows = db->CountPresets(std::nullopt);
    // Closing stays inside the try, so a Failure there also yields the problem instead of a count.
    db->Close();
    return {rows, ""};
  } catch (const Failure& f) {
    return {std::nullopt, f.description};
  }
}

int TrendKeyGauge(std::optional<int> focused_slot, int page_offset) {
  if (!focused_slot || *focused_slot < 1 || *focused_slot > 4) return 0;
  // With an offset of 4, slot 2 gives gauge 6.
  return page_offset + *focused_slot;
}

}  // namespace pressidor::host
