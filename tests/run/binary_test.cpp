// The command line's exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// std::system returns a wait status, not the exit code, so the code has to be extracted from it.
// If the shell did not exit normally the result is -1, which matches neither expected status.
int ExitStatus(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(RunBinary, RefusesAMalformedScenarioWithStatus2AndRunsTheDemoWith0) {
  // The process id keeps test runs at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("pressidor-run-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the binary reads the file.
  std::ofstream(dir / "bad.json") << R"({"steps": [{"do": "jump"}]})";
  EXPECT_EQ(ExitStatus(std::string(PRESSIDOR_RUN_BINARY) + " " + (dir / "bad.json").string() + " >/dev/null 2>" +
                       (dir / "err.txt").string()),
            2);
  std::ifstream err(dir / "err.txt");
  std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("steps[0].do: unknown step 'jump'"), std::string::npos) << message;

  EXPECT_EQ(ExitStatus(std::string(PRESSIDOR_RUN_BINARY) + " " + PRESSIDOR_DEMO_DIR +
                       "/scenarios/operator-session.json >/dev/null"),
            0);
  std::filesystem::remove_all(dir);
}

}  // namespace
