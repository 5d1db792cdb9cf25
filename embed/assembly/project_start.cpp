/*
 * Turns a project directory and the caller's choices into a filled StartUp, or into a message
 * saying why the project cannot be shown. ReadyProject runs the checks in a fixed order; a check
 * returns "" to go on or a text that ends the run, and turns the Failures it meets into that text.
 * The variables come first because language, machine and level are read from them, and the host
 * settings come before the users because the login rule and the default level lie there. Results
 * gather in a local StartUp that reaches the caller only at the end, so a refusal leaves *out
 * untouched.
 */
#include "embed/assembly/project_start.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "embed/assembly/project_loaders.h"
#include "platform/files/installed_data.h"
#include "platform/files/project_directory.h"
#include "platform/files/users_file.h"
#include "platform/memory/json_values.h"
#include "platform/preset_files.h"
#include "platform/qt/text_catalogue.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "services/names.h"

namespace pressidor::assembly {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The error_code overload answers false for a missing or unreachable path instead of throwing.
// Links are followed, so a symlink to a regular file counts as a file.
bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// An error while looking counts as "does not exist", because exists() then answers false. Both
// tests follow links, so a link to a directory passes and ReadyProject resolves it afterwards.
std::string CheckDirectory(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return "the project directory " + Quoted(dir) + " does not exist";
  if (!fs::is_directory(dir, ec)) return "the project " + Quoted(dir) + " is not a directory";
  return "";
}

std::string ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that did not open leaves the stream failed without end of file and throws here. An
  // empty file sets the fail bit on the output stream only, so it passes and gives an empty
  // string.
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + Quoted(file));
  return text.str();
}

}  // namespace

// Every project file is found through the project's own name rules, so that none leads out of it.
std::string LoadVariables(files::ProjectDirectory& project, std::map<std::string, Value>* variables) {
  // The map is assigned only after the whole file has loaded, so a returned message leaves the
  // caller's variables as they were.
  try {
    const fs::path file = project.ProjectFilePath(kVariablesFile);
    if (!IsFile(file)) return "the project has no " + std::string(kVariablesFile) + " (" + Quoted(file) + ")";
    *variables = LoadVariablesFile(file.string());
  } catch (const Failure& f) {
    return "the project's " + std::string(kVariablesFile) + " cannot be used: " + f.description;
  }
  return "";
}

// The query's answer is dropped. It is asked for its Failure alone, so that settings it cannot
// work with end the start with a message.
std::string CheckSettings(files::ProjectDirectory& project) {
  try {
    project.QueryEntryPermitted();
  } catch (const Failure& f) {
    return "the project's " + std::string(files::kProjectSettingsFile) + " cannot be used: " + f.description;
  }
  return "";
}

// Loads the texts into a catalogue that is thrown away, which proves that the file serves this
// language. What lasts is the path in *file, kept by ReadyProject as StartUp::texts.
std::string CheckTexts(files::ProjectDirectory& project, const std::string& language, fs::path* file) {
  const std::string failed = "the project's texts for the language '" + language + "' cannot be used: ";
  try {
    *file = project.ProjectFilePath(project_files::TextsFile(language));
  } catch (const Failure& f) {
    return failed + f.description;
  }
  qt::TextCatalogue texts;
  std::string error;
  if (!texts.LoadFile(*file, language, &error)) return failed + error;
  return "";
}

// The host's settings beside the page's in project.json; none without the file.
std::string LoadHostSettings(files::ProjectDirectory& project, host::HostSettings* settings) {
  try {
    const fs::path file = project.ProjectFilePath(files::kProjectSettingsFile);
    // A project without project.json is no error: the settings keep the defaults they came with.
    if (!IsFile(file)) return "";
    // Three kinds of error meet here and end in the same wording: the parser returns a text, the
    // path lookup throws a Failure, and reading throws a std::runtime_error.
    if (std::string e = host::ParseHostSettings(ReadWholeFile(file), settings); !e.empty())
      return "the project's " + std::string(files::kProjectSettingsFile) + " cannot be used: " + e;
  } catch (const Failure& f) {
    return "the project's " + std::string(files::kProjectSettingsFile) + " cannot be used: " + f.description;
  } catch (const std::runtime_error& e) {
    return "the project's " + std::string(files::kProjectSettingsFile) + " cannot be used: " + e.what();
  }
  return "";
}

// Why a project must have its users file, or "": project.json says so, or, where it says nothing, the project's
// trail holds a login (a trail that cannot be read counts as holding one).
std::string LoginRequired(files::ProjectDirectory& project, const host::HostSettings& host) {
  // A given setting decides both ways and the trail is not looked at. With false, a project runs
  // without users even when its trail holds logins.
  if (host.require_login) return *host.require_login ? "its project.json sets \"require_login\"" : "";
  try {
    if (sqlite::AuditTrailHoldsLogins(project.ProjectFilePath(kAuditTrail))) return "its audit trail holds logins";
  } catch (const Failure& f) {
    return "its audit trail, which may hold logins, cannot be read (" + f.description + ")";
  }
  return "";
}

// With users, the level comes from a login and nowhere else; without, from --level, the project's default or
// the variables, in that order.
std::string SettleUsersAndLevel(files::ProjectDirectory& project, const ProjectChoices& options, StartUp* s) {
  try {
    const fs::path users = project.ProjectFilePath(files::kUsersFile);
    std::error_code ec;
    // The link itself is examined, not its target. A users.json that is a dangling symlink
    // therefore counts as present and does not pass for a project without users.
    if (fs::exists(fs::symlink_status(users, ec))) {
      // Read as a file, a directory would only be "not JSON".
      if (fs::is_directory(users, ec))
        return "the project's " + std::string(files::kUsersFile) + " " + Quoted(users) + " is a directory, not a file";
      if (options.level)
        return "--level is refused: the project has users (" + Quoted(users) +
               "), so the level comes from a login on the panel";
      // The list is not kept here. The call is made because a file that cannot be used throws,
      // which ends the start in the catch below.
      files::LoadUsers(users);
      s->users = users;
      // This level holds while nobody is logged in. The one stored in the project's variables is
      // ignored when there are users.
      s->level = s->host.default_level;
    } else if (std::string why = LoginRequired(project, s->host); !why.empty()) {
      return "the project has no " + std::string(files::kUsersFile) + " " + Quoted(users) + ", but " + why +
             ": it does not start without its users (restore the file, or set \"require_login\": false in " +
             files::kProjectSettingsFile + " for a project that is to run without logins)";
    } else if (options.level) {
      s->level = *options.level;
    } else if (s->host.default_level_given) {
      s->level = s->host.default_level;
    } else {
      const auto it = s->variables.find(names::kPasswort);
      try {
        // A stored 9 becomes 5, a stored -1 becomes 0, and a missing variable gives 0.
        s->level = it == s->variables.end() ? 0 : std::clamp<int>(ToInt16(it->second), 0, 5);
      } catch (const Failure&) {
        s->level = 0;  // a level that cannot be read grants nothing
      }
    }
  } catch (const Failure& f) {
    return "the project's " + std::string(files::kUsersFile) + " cannot be used: " + f.description;
  }
  // Written back in every accepted case, so that the variables the page reads agree with s->level.
  // In a project with users and a default level of 0, a 5 stored in variables.json is replaced by
  // 0 here.
  s->variables[names::kPasswort] = Value::Integer(static_cast<std::int16_t>(s->level));
  return "";
}

// Only the place is settled, not the file: a trail that does not exist yet is no error.
std::string FindAuditTrail(files::ProjectDirectory& project, fs::path* trail) {
  try {
    *trail = project.ProjectFilePath(kAuditTrail);
  } catch (const Failure& f) {
    return "the project's audit trail cannot be found: " + f.description;
  }
  return "";
}

// A fresh clone has the CSV but not the database made from it.
std::string EnsureDatabase(files::ProjectDirectory& project, const DatabaseMaker& make, fs::path* database) {
  // An existing database is used as it stands. The CSV is read only when the database is missing,
  // so later changes to the CSV do not reach a database already made.
  try {
    *database = project.ProjectFilePath(names::DatabaseFile(kComponentName));
    // Anything else under its name would be taken for a missing database and made anew over it.
    if (std::error_code ec; fs::exists(*database, ec) && !IsFile(*database))
      return "the project's preset database " + Quoted(*database) + " is a directory, not a file";
    if (!IsFile(*database)) {
      const fs::path csv = project.ProjectFilePath(kPresetsCsv);
      if (!IsFile(csv))
        return "the project has no preset database " + Quoted(*database) + " and no " + Quoted(csv) +
               " to create it from";
      if (!make)
        return "the project has no preset database " + Quoted(*database) + "; make it from " + Quoted(csv) +
               " with pressidor-presets create";
      make(database->string(), ReadWholeFile(csv), csv.string());
    }
    // Opened for reading and closed again, so that a file that is no usable preset database is
    // refused now. A database made a moment ago goes through the same test.
    auto db = preset_files::MakeEngine()->OpenForReading(database->string());
    db->OpenPresets(std::nullopt)->Close();
    db->Close();
  } catch (const Failure& f) {
    // A name that leads outside the project has no path to show; the description names the file.
    const std::string which = database->empty() ? "" : " " + Quoted(*database);
    return "the project's preset database" + which + " cannot be used: " + f.description;
  } catch (const std::runtime_error& e) {
    return "the project's preset database " + Quoted(*database) + " cannot be created: " + e.what();
  }
  return "";
}

// Only the presence of the file is checked; its content is not read here.
std::string CheckIni(files::ProjectDirectory& project) {
  try {
    const fs::path ini = project.ProjectFilePath(names::IniFile(kComponentName));
    if (!IsFile(ini)) return "the project has no footer configuration " + Quoted(ini);
  } catch (const Failure& f) {
    return "the project's footer configuration cannot be found: " + f.description;
  }
  return "";
}

namespace {

// Choices that are not set leave the project's value alone. The layout direction follows the
// language only when the language was chosen, else the project's own flag stays. The level written
// here is provisional, since SettleUsersAndLevel writes the final one.
void SetOverrides(const ProjectChoices& options, const std::string& language, std::map<std::string, Value>& v) {
  if (options.machine) v[names::kAktuelleMaschine] = Value::Integer(static_cast<std::int16_t>(*options.machine));
  if (options.level) v[names::kPasswort] = Value::Integer(static_cast<std::int16_t>(*options.level));
  if (options.width) v[names::kAufloesung] = Value::Integer(static_cast<std::int16_t>(*options.width));
  if (options.language) v[names::kArabisch] = Value::Boolean(project_files::RightToLeft(language));
}

// The page reads the machine's designation once at start-up; without one every name it builds is wrong.
std::string CheckMachine(const std::map<std::string, Value>& v) {
  const auto current = v.find(names::kAktuelleMaschine);
  if (current == v.end()) return "the project's variables have no \"" + names::kAktuelleMaschine + "\"";
  std::int16_t machine = 0;
  try {
    machine = ToInt16(current->second);
  } catch (const Failure&) {
    return "the project's \"" + names::kAktuelleMaschine + "\" is no machine number: " + current->second.Debug();
  }
  // The number leads to the name of a second variable that holds the designation. Machine 3 passes
  // only when the variable named by Maschinenbez(3) exists and its text is not empty.
  const auto designation = v.find(names::Maschinenbez(machine));
  std::string text;
  try {
    if (designation != v.end()) text = ToStr(designation->second);
  } catch (const Failure&) {
  }
  // A missing designation, one that cannot be read as text and an empty one all leave text empty
  // and get the same message.
  if (text.empty())
    return "machine " + DecimalText(machine) + " is not in the project: it has no designation \"" +
           names::Maschinenbez(machine) + "\"";
  return "";
}

}  // namespace

fs::path InstalledDemoBesideProgram() { return files::InstalledBesideProgram("demo"); }

std::string LanguageFor(const ProjectChoices& options, const std::map<std::string, Value>& project_variables) {
  // A chosen language wins without a look at the flag; SetOverrides then brings the flag into line
  // with it.
  if (options.language) return *options.language;
  const auto arabic = project_variables.find(names::kArabisch);
  bool mirrored = false;
  try {
    mirrored = arabic != project_variables.end() && ToBool(arabic->second);
  } catch (const Failure&) {
    // A flag the page cannot read either: it lays out left to right.
  }
  return project_files::StartLanguage(mirrored);
}

int WidthClassFor(const std::map<std::string, Value>& variables) {
  const auto width = variables.find(names::kAufloesung);
  try {
    if (width != variables.end()) {
      // A stored 1024 is returned as it is. A stored 1100, a missing variable and a value that
      // ToInt16 refuses all end at 1280.
      const int w = ToInt16(width->second);
      if (w == 800 || w == 1024 || w == 1280) return w;
    }
  } catch (const Failure&) {
  }
  return 1280;
}

// Argon2id slows a guess down, but a PIN has few of them: the hashes are for the panel's account alone.
std::string UsersFileWarning(const StartUp& start, const fs::path& shipped_demo) {
  struct stat st {};
  // Without a users file, or when its state cannot be read, there is nothing to warn of.
  if (start.users.empty() || ::stat(start.users.c_str(), &st) != 0) return "";
  const std::string file = start.users.string();
  // At most one warning is given, the gravest first. Mode 0664 is reported as changeable although
  // it is readable too, 0644 as readable, and 0600 goes on to the check of the hashes.
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return file +
           " can be changed by other accounts than its owner, who could give themselves any level (chmod 600 it)";
  std::error_code ec;
  // equivalent() compares the directories themselves, not their spelling, so the demo is
  // recognised through a link as well. If the comparison fails it answers false and the warning
  // stands.
  if ((st.st_mode & (S_IRGRP | S_IROTH)) && !fs::equivalent(start.project, shipped_demo, ec))
    return file +
           " is readable by other accounts than its owner, and a PIN is quickly found from its hash (chmod 600 it)";
  try {
    std::string cheap;
    for (const files::StoredUser& u : files::LoadUsers(start.users))
      if (files::CheaperThanTheTool(u.secret_hash)) cheap += (cheap.empty() ? "" : ", ") + u.name;
    if (!cheap.empty())
      return file + " holds secrets hashed more cheaply than pressidor-users does, and so quicker to guess (" + cheap +
             "): set them again with pressidor-users passwd";
  } catch (const Failure&) {
    // The panel refuses an unusable file on its own.
  }
  return "";
}

std::string ReadyProject(const ProjectChoices& options, const fs::path& default_project, StartUp* out,
                         const DatabaseMaker& make_database) {
  const fs::path dir = options.project.empty() ? default_project : options.project;
  // Checked before canonical(), which would also fail on a missing directory but only with the
  // system's error text.
  if (std::string e = CheckDirectory(dir); !e.empty()) return e;
  std::error_code ec;
  StartUp s;
  // Absolute and free of links from here on. The project's files are looked up under this path and
  // the later messages name it.
  s.project = fs::canonical(dir, ec);
  if (ec) return "the project directory " + Quoted(dir) + " cannot be opened: " + ec.message();
  const std::string where = "project " + Quoted(s.project) + ": ";

  files::ProjectDirectory project(s.project);
  if (std::string e = LoadVariables(project, &s.variables); !e.empty()) return where + e;
  s.language = LanguageFor(options, s.variables);
  SetOverrides(options, s.language, s.variables);
  // Comes after SetOverrides, so that the machine checked is the one chosen by the host and not
  // the one it replaces.
  if (std::string e = CheckMachine(s.variables); !e.empty()) return where + e;
  if (std::string e = CheckSettings(project); !e.empty()) return where + e;
  if (std::string e = CheckTexts(project, s.language, &s.texts); !e.empty()) return where + e;
  if (std::string e = CheckIni(project); !e.empty()) return where + e;
  // This step may create a file. It stands behind the checks of variables, settings, texts and INI
  // file, so a project refused by one of those gets no new database.
  if (std::string e = EnsureDatabase(project, make_database, &s.database); !e.empty()) return where + e;
  if (std::string e = LoadHostSettings(project, &s.host); !e.empty()) return where + e;
  // Needs s.host and s.variables filled: the login rule and the default level come from the first,
  // the fallback level from the second.
  if (std::string e = SettleUsersAndLevel(project, options, &s); !e.empty()) return where + e;
  if (std::string e = FindAuditTrail(project, &s.audit_trail); !e.empty()) return where + e;
  // Without its history the panel still shows every alarm, and says that it keeps none.
  try {
    s.alarm_history = project.ProjectFilePath(kAlarmHistory);
  } catch (const Failure& f) {
    s.alarm_history_problem = "the project's alarm history cannot be found: " + f.description;
  }
  // Either side can switch it on. A false in the choices does not switch off what project.json
  // asks for.
  s.fullscreen = options.fullscreen || s.host.fullscreen;
  s.width_class = WidthClassFor(s.variables);
  *out = std::move(s);
  return "";
}

}  // namespace pressidor::assembly
