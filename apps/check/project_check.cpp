/*
 * Runs the project checks from a command line and turns their result into printed lines and an
 * exit status. RunCheck reads the arguments and hands one directory to CheckProject, which passes
 * a single Project and a single Findings list through the checks in a fixed order. The order
 * matters because a check may leave facts in the Project for a later one, as CheckTexts does with
 * the languages. Project::Shown and Project::Relative give the file names that findings carry.
 */
#include "apps/check/project_check.h"

#include <ostream>
#include <string>
#include <vector>

#include "apps/check/project_facts.h"
#include "apps/cli/command_line.h"

namespace pressidor::check {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "pressidor-check";
constexpr const char* kUsage =
    "Usage: pressidor-check [--errors-only] PROJECT\n"
    "\n"
    "Checks a Pressidor project directory offline, before it reaches a panel, and prints one line per\n"
    "finding: error or warning, the file, the key or row, what is wrong and what would fix it.\n"
    "\n"
    "It checks every picture the page can ask for, for each machine of variables.json and each width\n"
    "(800, 1024, 1280); every text key the page uses, in every language under texts/; the footer\n"
    "configuration Pressidor/Pressidor.ini; the preset database Pressidor/Pressidor.mdb (or, before the\n"
    "panel has made it, Pressidor/presets.csv); and the variables the page reads for each machine.\n"
    "\n"
    "Options:\n"
    "  --errors-only   print the errors alone (default: errors and warnings)\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "\n"
    "Exit status:\n"
    "  0   no errors (warnings may remain)\n"
    "  1   errors found\n"
    "  2   a wrong command line\n";

}  // namespace

std::string Project::Shown(const std::string& project_name) {
  std::string s = project_name;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Falls back to the path as given when no relative one can be made, so a finding still names its
// file.
std::string Project::Relative(const fs::path& path) const {
  std::error_code ec;
  const fs::path r = fs::relative(path, directory.Root(), ec);
  return ec || r.empty() ? path.string() : r.generic_string();
}

Findings CheckProject(const fs::path& root) {
  Findings findings;
  // Returns before a Project is built, so a wrong path gives this one error and not a row of
  // missing files.
  if (std::string problem = cli::PathProblem(root, cli::PathKind::Directory, true); !problem.empty()) {
    findings.Error(root.string(), 0, "", problem + ", so not a project directory",
                   "name the directory that holds variables.json");
    return findings;
  }
  Project project(root);
  // An exception skips the checks that remain but keeps the findings so far; the error added for
  // it makes the exit status 1.
  try {
    CheckVariables(project, findings);
    CheckIni(project, findings);
    CheckPictures(project, findings);
    CheckTexts(project, findings);
    CheckPresets(project, findings);
    CheckStart(project, findings);
  } catch (const std::exception& e) {
    findings.Error(root.string(), 0, "", std::string("the check stopped: ") + e.what(), "");
  }
  return findings;
}

int RunCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  bool errors_only = false;
  std::vector<std::string> projects;
  // Arguments count in their order: --help before an unknown option prints the help and returns 0,
  // after it the unknown option has already returned 2.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      out << kUsage;
      return 0;
    }
    if (a == "--version") {
      out << cli::VersionText(kProgram);
      return 0;
    }
    if (a == "--errors-only") {
      // A lone "-" is refused as an unknown option, while an empty argument counts as a project
      // name.
      errors_only = true;
    } else if (!a.empty() && a[0] == '-') {
      err << cli::WrongUse(kProgram, cli::Unknown(a), kUsage);
      return 2;
    } else {
      projects.push_back(a);
    }
  }
  if (projects.size() != 1) {
    err << cli::WrongUse(kProgram, projects.empty() ? "name the project directory" : "name one project directory",
                         kUsage);
    return 2;
  }
  const Findings findings = CheckProject(projects.front());
  for (const Finding& f : findings.All())
    if (!errors_only || f.severity == Severity::Error) out << Format(f) << "\n";
  // Counted over the whole list, so with --errors-only the summary still tells how many warnings
  // were held back. It goes to err, which leaves one line per finding on out.
  const int errors = findings.Count(Severity::Error), warnings = findings.Count(Severity::Warning);
  err << "pressidor-check: " << projects.front() << ": " << errors << (errors == 1 ? " error, " : " errors, ")
      << warnings << (warnings == 1 ? " warning\n" : " warnings\n");
  return errors > 0 ? 1 : 0;
}

}  // namespace pressidor::check
