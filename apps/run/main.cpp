// pressidor-run SCENARIO.json: runs one scenario and prints its result as JSON.
// Exit status 0 after a run, 2 for a scenario that is refused, 1 when the run itself cannot be set up.

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cli/command_line.h"
#include "apps/run/scenario.h"
#include "platform/mqtt/mqtt_settings.h"

namespace {
constexpr const char* kProgram = "pressidor-run";
constexpr const char* kUsage =
    "Usage: pressidor-run [--variables mqtt://HOST[:PORT][/PREFIX]] [--mqtt-settings FILE] SCENARIO.json\n"
    "\n"
    "Drives one page headless on a project built from the scenario (files, preset rows, variables,\n"
    "failures to inject, steps) and prints the page's state as JSON. \"-\" reads the scenario from\n"
    "standard input. The format is in scenarios.md among Pressidor's documents\n"
    "(/usr/share/doc/pressidor/ when installed); everything the scenario leaves out has the defaults\n"
    "given there.\n"
    "\n"
    "Options:\n"
    "  --variables URL       the page's variables on this MQTT broker, as a panel has them (over the\n"
    "                        scenario's \"broker\"); the scenario then gives only the panel's own \"Ch-1.\"\n"
    "                        variables\n"
    "  --mqtt-settings FILE  the broker's settings (or PRESSIDOR_MQTT_SETTINGS=FILE)\n"
    "  -h, --help            show this text\n"
    "  --version             show the version\n"
    "\n"
    "Exit status:\n"
    "  0   a run\n"
    "  1   the run cannot be set up (no project directory, a broker not reached within 10 s)\n"
    "  2   a refused scenario or a wrong command line\n";
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Recognised only as the sole argument. Next to others, --help lands in rest and is refused
  // there.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << pressidor::cli::VersionText(kProgram);
    return 0;
  }
  // Standard output is the result document alone; the variables' log goes beside it.
  spdlog::set_default_logger(spdlog::stderr_color_mt("pressidor-run"));
  pressidor::run::RunOptions options;
  // What is neither an option nor an option's value; exactly one entry, the scenario, must be left
  // at the end.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--variables" || a == "--mqtt-settings") {
      // The value is the next argument whatever it looks like, even one starting with a dash. If
      // an option is repeated, the last value holds.
      if (i + 1 >= args.size()) {
        std::cerr << pressidor::cli::WrongUse(kProgram, a + " needs a value", kUsage);
        return 2;
      }
      (a == "--variables" ? options.broker : options.mqtt_settings) = args[++i];
    } else {
      rest.push_back(a);
    }
  }
  // An empty broker means that none was given, so only a given one is tested. This happens before
  // the scenario is read.
  if (!options.broker.empty() && !pressidor::mqtt::IsMqttUrl(options.broker)) {
    std::cerr << pressidor::cli::WrongUse(kProgram, "--variables needs mqtt://HOST[:PORT][/PREFIX]", kUsage);
    return 2;
  }
  const std::string first = rest.empty() ? "" : rest[0];
  // A lone "-" is accepted as standard input, while a longer argument with a leading dash is taken
  // for an unknown option. With no argument at all, first is empty and the count alone refuses it.
  if (rest.size() != 1 || (first.size() > 1 && first[0] == '-')) {
    std::cerr << pressidor::cli::WrongUse(kProgram,
                                          rest.empty()      ? "name a scenario"
                                          : rest.size() > 1 ? "name one scenario"
                                                            : pressidor::cli::Unknown(first),
                                          kUsage);
    return 2;
  }
  const std::string file = first;
  std::ostringstream text;
  if (file == "-") {
    text << std::cin.rdbuf();
  } else {
    // An unusable path counts as a refused scenario, hence status 2 and not 1.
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
    // Options are passed along with the text because a broker from the command line goes before
    // the scenario's own.
    const auto result = pressidor::run::RunScenarioText(text.str(), options);
    // Indents by two blanks and leaves characters outside ASCII as UTF-8. The replace handler puts
    // U+FFFD for bytes that are not valid UTF-8; with the default handler dump would throw, and
    // one bad text would cost the whole result.
    std::cout << result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    // The run may succeed and its output still be lost, for example on a full disk. A write error
    // the stream has noticed gives status 1.
    return std::cout ? 0 : 1;
  } catch (const pressidor::run::ScenarioError& e) {
    // The message names the file because the fault lies in the scenario. Other exceptions are
    // reported without it, as the run itself failed, and give status 1.
    std::cerr << "pressidor-run: " << file << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pressidor-run: " << e.what() << "\n";
    return 1;
  }
}
