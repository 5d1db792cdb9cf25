#include "apps/cli/command_line.h"

#include <sstream>
#include <system_error>

namespace pressidor::cli {

namespace fs = std::filesystem;

const char* PackageVersion() { return PRESSIDOR_VERSION; }

std::string VersionText(const std::string& program) { return program + " " + PackageVersion() + "\n"; }

std::string Unknown(const std::string& argument) {
  return (argument.rfind('-', 0) == 0 ? "unknown option " : "unknown command ") + argument;
}

std::string WrongUse(const std::string& program, const std::string& why, const std::string& help) {
  std::string text = program + ": " + why + "\n";
  std::istringstream lines(help);
  bool usage = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Usage:", 0) == 0)
      usage = true;
    else if (usage && line.find("or:") == std::string::npos)
      break;
    if (usage) text += line + "\n";
  }
  return text + "Try '" + program + " --help' for more.\n";
}

std::string PathProblem(const fs::path& path, PathKind kind, bool must_exist) {
  const std::string quoted = "'" + path.string() + "'";
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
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
