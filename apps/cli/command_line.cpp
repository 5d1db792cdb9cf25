/*
 * Holds the command-line pieces the programs share. Apart from a look at the file system in
 * PathProblem, the functions only turn text into text or a time. They print nothing and do not
 * exit: the caller picks the stream and the exit status, and an empty string or nullopt carries
 * the outcome that has no text or time.
 */
#include "apps/cli/command_line.h"

#include <ctime>
#include <regex>
#include <sstream>
#include <system_error>

namespace pressidor::cli {

namespace fs = std::filesystem;

const char* PackageVersion() { return PRESSIDOR_VERSION; }

std::string VersionText(const std::string& program) { return program + " " + PackageVersion() + "\n"; }

std::string HelpOrVersion(const std::vector<std::string>& args, const std::string& program, const std::string& help) {
  // The first match in argument order wins, wherever it stands, even in the place of an option's
  // value.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return help;
    if (a == "--version") return VersionText(program);
  }
  return "";
}

std::string Unknown(const std::string& argument) {
  return (argument.rfind('-', 0) == 0 ? "unknown option " : "unknown command ") + argument;
}

std::string WrongUse(const std::string& program, const std::string& why, const std::string& help) {
  std::string text = program + ": " + why + "\n";
  std::istringstream lines(help);
  bool usage = false;
  for (std::string line; std::getline(lines, line);) {
    // Copies from the "Usage:" line up to the first later line without "or:", so a blank line
    // after the usage ends it.
    if (line.rfind("Usage:", 0) == 0)
      usage = true;
    else if (usage && line.find("or:") == std::string::npos)
      break;
    if (usage) text += line + "\n";
  }
  return text + "Try '" + program + " --help' for more.\n";
}

std::optional<std::chrono::system_clock::time_point> TimeGiven(const std::string& text) {
  static const std::regex form(R"((\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?(Z?))");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  std::tm t{};
  t.tm_year = std::stoi(m[1]) - 1900;
  t.tm_mon = std::stoi(m[2]) - 1;
  t.tm_mday = std::stoi(m[3]);
  t.tm_hour = m[4].matched ? std::stoi(m[4]) : 0;
  t.tm_min = m[5].matched ? std::stoi(m[5]) : 0;
  t.tm_sec = m[6].matched ? std::stoi(m[6]) : 0;
  // Lets mktime work out whether daylight saving time applies on that date.
  t.tm_isdst = -1;
  if (t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 60)
    return std::nullopt;
  // Kept because timegm and mktime normalize t in place; the comparison below needs the fields as
  // given.
  const std::tm asked = t;
  // The Z group takes part in every match, if only as empty text, so its length is tested where
  // the optional time groups need matched.
  const std::time_t when = m[7].length() ? timegm(&t) : std::mktime(&t);
  // A day that does not exist (31 April) comes back moved on.
  if (when == -1 || t.tm_mday != asked.tm_mday || t.tm_mon != asked.tm_mon) return std::nullopt;
  return std::chrono::system_clock::from_time_t(when);
}

std::string PathProblem(const fs::path& path, PathKind kind, bool must_exist) {
  const std::string quoted = "'" + path.string() + "'";
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    // A missing path, or one that runs through a plain file, counts as absent; other errors are
    // reported even when the path need not exist.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      return quoted + " cannot be looked at: " + ec.message();
    return must_exist ? quoted + " does not exist" : "";
  }
  if (kind == PathKind::File && fs::is_directory(status)) return quoted + " is a directory, not a file";
  if (kind == PathKind::Directory && fs::is_regular_file(status)) return quoted + " is a file, not a directory";
  if (kind == PathKind::Directory && !fs::is_directory(status)) return quoted + " is not a directory";
  return "";
}

}  // namespace pressidor::cli
