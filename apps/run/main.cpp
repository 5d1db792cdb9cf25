// pressidor-run SCENARIO.json: runs one scenario and prints its result as JSON.
// Exit status 0 after a run, 2 for a scenario that is refused, 1 when the run itself cannot be set up.

#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/cli/command_line.h"
#include "apps/run/scenario.h"

namespace {
constexpr const char* kProgram = "pressidor-run";
constexpr const char* kUsage =
    "Usage: pressidor-run SCENARIO.json\n"
    "\n"
    "Drives one page headless on a project built from the scenario (files, preset rows, variables,\n"
    "failures to inject, steps) and prints the page's state as JSON. \"-\" reads the scenario from\n"
    "standard input. The format is in scenarios.md among Pressidor's documents\n"
    "(/usr/share/doc/pressidor/ when installed); everything the scenario leaves out has the defaults\n"
    "given there.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status:\n"
    "  0   a run\n"
    "  1   the run cannot be set up\n"
    "  2   a refused scenario or a wrong command line\n";
}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::cout << pressidor::cli::VersionText(kProgram);
    return 0;
  }
  if (argc != 2 || (first.size() > 1 && first[0] == '-')) {
    std::cerr << pressidor::cli::WrongUse(kProgram,
                                          argc < 2   ? "name a scenario"
                                          : argc > 2 ? "name one scenario"
                                                     : pressidor::cli::Unknown(first),
                                          kUsage);
    return 2;
  }
  const std::string file = argv[1];
  std::ostringstream text;
  if (file == "-") {
    text << std::cin.rdbuf();
  } else {
    if (std::string problem = pressidor::cli::PathProblem(file, pressidor::cli::PathKind::File, true);
        !problem.empty()) {
      std::cerr << "pressidor-run: " << problem << "\n";
      return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "pressidor-run: cannot read " << file << "\n";
      return 2;
    }
    text << in.rdbuf();
  }
  try {
    const auto result = pressidor::run::RunScenarioText(text.str());
    std::cout << result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return std::cout ? 0 : 1;
  } catch (const pressidor::run::ScenarioError& e) {
    std::cerr << "pressidor-run: " << file << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pressidor-run: " << e.what() << "\n";
    return 1;
  }
}
