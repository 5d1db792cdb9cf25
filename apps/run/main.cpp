// pressidor-run SCENARIO.json: runs one scenario and prints its result as JSON.
// Exit status 0 after a run, 2 for a scenario that is refused, 1 when the run itself cannot be set up.

#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/run/scenario.h"

namespace {
constexpr const char* kUsage =
    "usage: pressidor-run SCENARIO.json   (\"-\" reads the scenario from standard input)\n"
    "\n"
    "Drives one page headless on a project built from the scenario (files, preset rows, variables,\n"
    "failures to inject, steps) and prints the page's state as JSON. The format: docs/scenarios.md.\n"
    "There are no options; everything the scenario leaves out has the defaults given there.\n"
    "\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 after a run, 1 when the run cannot be set up, 2 for a refused scenario or a\n"
    "wrong command line.\n";
}  // namespace

// Takes exactly one argument. Messages about errors go to standard error, so standard output
// carries only the help text or the JSON result.
int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string file = argv[1];
  std::ostringstream text;
  if (file == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "pressidor-run: cannot read " << file << "\n";
      // An unreadable file counts as wrong use, like a refused scenario, and not as a failed run.
      return 2;
    }
    text << in.rdbuf();
  }
  try {
    const auto result = pressidor::run::RunScenarioText(text.str());
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw and
    // lose the whole result. Other non-ASCII text is printed unescaped.
    std::cout << result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    // A write error the stream has noticed by now turns a finished run into status 1.
    return std::cout ? 0 : 1;
  } catch (const pressidor::run::ScenarioError& e) {
    // ScenarioError derives from std::runtime_error, so its handler must stand before the general
    // one, or a refused scenario would end with 1 instead of 2.
    std::cerr << "pressidor-run: " << file << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pressidor-run: " << e.what() << "\n";
    return 1;
  }
}
