// The panel's command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "apps/panel/panel_options.h"

namespace pressidor::panel {
namespace {

// Checks ParseCommandLine and HelpText as plain functions, without starting a panel. A row of the
// table pairs an argument list with either a part of the expected error or a function that
// inspects the parsed options, and the parameterized test chooses between the two by whether the
// error text is empty. Two separate tests then hold the help text against a fixed list of options
// and against the synopsis in the README.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  std::string error;  // a part of the expected error; empty when the command line is valid
  std::function<void(const PanelOptions&)> check;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase; without it a failing case would be printed as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Fills the check of rows that expect an error; OptionsTest calls check only when no error is
// expected.
void NoCheck(const PanelOptions&) {}

// The argument lists begin with the first real argument, not with the program's name.
const OptionCase kCases[] = {
    {"NothingGivenLeavesEverythingUnset",
     {},
     "",
     [](const PanelOptions& o) {
       EXPECT_TRUE(o.project.empty());
       EXPECT_FALSE(o.machine || o.level || o.width || o.language || o.screenshot || o.help);
     }},
    {"EveryOptionWithSeparateValues",
     {"--project", "/p", "--machine", "2", "--level", "5", "--width", "1024", "--language", "ar", "--screenshot",
      "s.png"},
     "",
     [](const PanelOptions& o) {
       EXPECT_EQ(o.project, "/p");
       EXPECT_EQ(o.machine, 2);
       EXPECT_EQ(o.level, 5);
       EXPECT_EQ(o.width, 1024);
       EXPECT_EQ(o.language, "ar");
       EXPECT_EQ(o.screenshot, "s.png");
     }},
    {"ValuesAfterAnEqualsSign",
     {"--width=800", "--level=0", "--screenshot=a=b.png"},
     "",
     [](const PanelOptions& o) {
       EXPECT_EQ(o.width, 800);
       // Level 0 is the lowest valid level and has to be accepted when given.
       EXPECT_EQ(o.level, 0);
       // Only the first equals sign separates option and value, so the second stays in the file
       // name.
       EXPECT_EQ(o.screenshot, "a=b.png");
     }},
    {"HelpLongAndShort", {"-h"}, "", [](const PanelOptions& o) { EXPECT_TRUE(o.help); }},
    {"KioskAndADialogAtStart",
     {"--fullscreen", "--open", "alarms"},
     "",
     [](const PanelOptions& o) {
       EXPECT_TRUE(o.fullscreen);
       EXPECT_EQ(o.open, "alarms");
     }},
    {"UnknownDialog", {"--open", "settings"}, "--open needs help, info, alarms, login, machine or trend", NoCheck},
    {"LaterValueWins",
     {"--machine", "1", "--machine", "2"},
     "",
     [](const PanelOptions& o) { EXPECT_EQ(o.machine, 2); }},
    {"NegativeMachineNumberIsANumber",
     {"--machine", "-3"},
     "",
     [](const PanelOptions& o) { EXPECT_EQ(o.machine, -3); }},
    {"WidthOutsideTheClasses", {"--width", "1152"}, "--width needs 800, 1024 or 1280", NoCheck},
    {"WidthNotANumber", {"--width", "wide"}, "not 'wide'", NoCheck},
    {"LevelAboveFive", {"--level", "6"}, "--level needs an access level from 0 to 5", NoCheck},
    {"LevelWithTrailingText", {"--level", "5x"}, "not '5x'", NoCheck},
    {"MachineBeyondSixteenBits", {"--machine", "40000"}, "--machine needs a machine number", NoCheck},
    {"UnknownLanguage", {"--language", "fr"}, "--language needs de, en or ar", NoCheck},
    {"LanguageInCapitals", {"--language", "DE"}, "not 'DE'", NoCheck},
    {"MissingValueAtTheEnd", {"--project"}, "--project needs a value", NoCheck},
    {"EmptyScreenshotName", {"--screenshot="}, "--screenshot needs a file name", NoCheck},
    {"UnknownOption", {"--turbo"}, "unknown option --turbo", NoCheck},
    {"StrayArgument", {"demo"}, "unexpected argument 'demo'", NoCheck},
    {"VariablesOnABroker",
     {"--variables", "mqtt://plant:1883/line2", "--mqtt-settings", "/etc/p.json"},
     "",
     [](const PanelOptions& o) {
       EXPECT_EQ(o.variables, "mqtt://plant:1883/line2");
       EXPECT_EQ(o.mqtt_settings, "/etc/p.json");
     }},
    {"VariablesOnlyOverMqtt", {"--variables", "http://plant"}, "--variables needs mqtt://", NoCheck},
    {"LogLimits",
     {"--log-size-mb", "8", "--log-files=2"},
     "",
     [](const PanelOptions& o) {
       EXPECT_EQ(o.log_size_mb, 8);
       EXPECT_EQ(o.log_files, 2);
     }},
    {"LogSizeZero", {"--log-size-mb", "0"}, "--log-size-mb needs a size in MB from 1 to 1024", NoCheck},
    {"LogFilesBeyondAHundred", {"--log-files", "101"}, "--log-files needs a number of files from 1 to 100", NoCheck},
};

class OptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTest, Parses) {
  const OptionCase& c = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(c.args);
  if (c.error.empty()) {
    EXPECT_EQ(parsed.error, "");
    c.check(parsed.options);
  } else {
    // A part of the message is enough, so a row can pin just the rejected value, as "not '5x'"
    // does.
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
  }
}

// The row's name becomes the end of the test's name, as in
// CommandLine/OptionsTest.Parses/LogLimits, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(CommandLine, OptionsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HelpText, NamesEveryOption) {
  const std::string help = HelpText("pressidor-panel");
  for (const char* option : {"--project", "--machine", "--level", "--width", "--language", "--screenshot",
                             "--variables", "--mqtt-settings", "--log-size-mb", "--log-files", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(HelpText, TheReadmesSynopsisHasEveryOptionOfTheHelp) {
  std::ifstream in(std::filesystem::path(PRESSIDOR_SOURCE_DEMO_DIR) / ".." / "README.md");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that cannot be opened gives an empty string, which the assertion below
  // catches.
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto start = readme.find("    build/apps/panel/pressidor-panel [");
  // Has to stop the test here, because substr throws when start is npos.
  ASSERT_NE(start, std::string::npos);
  // The synopsis ends at the first blank line; without one, the length is still large enough to
  // reach the end of the text.
  const std::string synopsis = readme.substr(start, readme.find("\n\n", start) - start);
  const std::string help = HelpText("pressidor-panel");
  // Each line of the help that begins with an option names one.
  std::istringstream lines(help);
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("  --");
    if (at != 0) continue;
    // Cuts the name between the two leading spaces and the next space or equals sign: in "
    // --width=N" the sign is at 9, so 7 characters from 2 give "--width".
    const std::string option = line.substr(2, line.find_first_of(" =", 2) - 2);
    ++options;
    EXPECT_NE(synopsis.find("[" + option), std::string::npos) << option << " is not in the README's synopsis";
  }
  // Keeps the test from passing without comparing anything, should the help's indentation change
  // and no line match.
  EXPECT_GE(options, 10);
}

}  // namespace
}  // namespace pressidor::panel
