// pressidor-check agrees with the panel: on a copy of the demo broken in one way per row, a project the
// panel's own start-up refuses is an error of the check naming the file and the setting, and one it warns of
// is a warning; the demo gives nothing to either.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "apps/check/project_check.h"
#include "apps/presets/preset_tool.h"
#include "embed/assembly/project_start.h"
#include "tests/check/broken_demo.h"
#include "tests/panel/demo_copy.h"
#include "tests/support/file_bytes.h"

namespace pressidor::check {
namespace {

namespace fs = std::filesystem;
using panel::DemoCopy;

// Puts the same damaged copy of the demo before the check tool and before the panel's start-up,
// then compares the two verdicts. A table row brings the damage, the expected severity and the
// fragments that must meet on one line of the check's output. The damage is applied to the
// fixture's own copy, then the check runs, then the start-up, which may add a database to the
// project and so must come last. An Error row needs a refusal and exit status 1, a Warning row a
// start with some warning and status 0. A test outside the table holds both to silence on the
// undamaged demo.
void MakeDirectory(const DemoCopy& d, const std::string& file) {
  // The name has to be free first: create_directory does not turn an existing file into a
  // directory.
  fs::remove(d / file);
  fs::create_directory(d / file);
}

using Case = BrokenDemoCase;

// The severity steers the test as well as the search: it decides whether the panel must refuse or
// start. Fragments are looked for separately, so wording between them may change without breaking
// a row. The name becomes part of the test's name, so it must be unique here and hold only
// letters, digits and underscores.
const Case kCases[] = {
    // What the panel refuses to start on.
    {"SettingsWithATrailingComma",
     [](const DemoCopy& d) { d.Write("project.json", "{\"entry_permitted\": true,}"); },
     Severity::Error,
     {"project.json: ", "not valid JSON"}},
    {"DefaultLevelBeyondTheTop",
     [](const DemoCopy& d) { d.Write("project.json", R"({"default_level": 9})"); },
     Severity::Error,
     {"project.json: ", "\"default_level\" must be a whole number from 0 to 5"}},
    {"KeyOfAnUnknownAction",
     [](const DemoCopy& d) { d.Write("project.json", R"({"keys": {"3": "logn"}})"); },
     Severity::Error,
     {"project.json: ", "\"keys\": key 3", "\"logn\""}},
    {"KeyOfThePage",
     [](const DemoCopy& d) { d.Write("project.json", R"({"keys": {"4": "help"}})"); },
     Severity::Error,
     {"project.json: ", "key 4 is the page's own"}},
    {"SettingsNotAnObject",
     [](const DemoCopy& d) { d.Write("project.json", "[true]"); },
     Severity::Error,
     {"project.json: "}},
    {"SettingsThatAreADirectory",
     [](const DemoCopy& d) { MakeDirectory(d, "project.json"); },
     Severity::Error,
     {"project.json: ", "directory"}},
    {"SettingsLeadOutside",
     [](const DemoCopy& d) {
       // create_symlink fails on a name that is taken, so the settings file goes first.
       fs::remove(d / "project.json");
       fs::create_symlink("/etc/passwd", d / "project.json");
     },
     Severity::Error,
     {"project.json: ", "leads outside the project directory"}},
    {"UsersWithAStrayComma",
     [](const DemoCopy& d) { Replace(d, "users.json", "]", ",]"); },
     Severity::Error,
     {"users.json: ", "JSON"}},
    {"UsersThatAreADirectory",
     [](const DemoCopy& d) { MakeDirectory(d, "users.json"); },
     Severity::Error,
     {"users.json: ", "is a directory, not a file"}},
    {"UsersMissingWhereLoginsAreRequired",
     [](const DemoCopy& d) { fs::remove(d / "users.json"); },
     Severity::Error,
     {"users.json: ", "\"require_login\""}},
    {"UsersThatAreAPipe",
     [](const DemoCopy& d) {
       fs::remove(d / "users.json");
       // A plain blocking open of a pipe for reading waits for a writer, and nothing here writes,
       // so code that opened it that way would hang instead of failing. A failed ASSERT_EQ leaves
       // only this lambda; the test body still goes on.
       ASSERT_EQ(::mkfifo((d / "users.json").c_str(), 0600), 0);
     },
     Severity::Error,
     {"users.json: ", "no regular file"}},
    {"UsersWithAHashTooCostlyForALogin",
     [](const DemoCopy& d) { Replace(d, "users.json", "t=2,", "t=1000000000,"); },
     Severity::Error,
     {"users.json: ", "costs more than a login may take"}},
    {"DatabaseThatIsADirectory",
     [](const DemoCopy& d) { MakeDirectory(d, "Pressidor/Pressidor.mdb"); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb: ", "is a directory, not a file"}},
    {"DatabaseThatIsNoDatabase",
     [](const DemoCopy& d) { d.Write("Pressidor/Pressidor.mdb", "Standard Jet DB, honestly"); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb"}},
    {"AccessFileUnderTheDatabaseName",
     [](const DemoCopy& d) {
       // The length is given because the literal starts with a zero byte, at which a plain C
       // string would end. The 20 bytes and 4076 zeros make a file of 4096.
       d.Write("Pressidor/Pressidor.mdb", std::string("\0\x01\0\0Standard Jet DB\0", 20) + std::string(4076, '\0'));
     },
     Severity::Error,
     {"Pressidor/Pressidor.mdb", "pressidor-presets import-mdb OLD.mdb"}},
    {"NeitherDatabaseNorCsv",
     [](const DemoCopy& d) { fs::remove(d / "Pressidor/presets.csv"); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb: ", "missing"}},
    {"CsvWithABadNumber",
     [](const DemoCopy& d) { d.Write("Pressidor/presets.csv", "machine_type,var_name,Pass\nA,x,many\n"); },
     Severity::Error,
     {"Pressidor/presets.csv"}},
    {"NoVariables", [](const DemoCopy& d) { fs::remove(d / "variables.json"); }, Severity::Error, {"variables.json: "}},
    {"VariablesNotJson",
     [](const DemoCopy& d) { d.Write("variables.json", "{ \"a\": "); },
     Severity::Error,
     {"variables.json: ", "JSON"}},
    {"VariablesLeadOutside",
     [](const DemoCopy& d) {
       fs::remove(d / "variables.json");
       fs::create_symlink("/etc/passwd", d / "variables.json");
     },
     Severity::Error,
     {"variables.json: ", "leads outside the project directory"}},
    {"CurrentMachineUnknown",
     [](const DemoCopy& d) {
       // The key is part of the search text because Replace changes only the first match in the
       // file.
       Replace(d, "variables.json", "\"Ch-1.intern<.aktuelle_maschine>\": 1", "\"Ch-1.intern<.aktuelle_maschine>\": 5");
     },
     Severity::Error,
     {"variables.json: \"Ch-1.intern<.aktuelle_maschine>\"", "machine 5"}},
    {"TextThatIsNoString",
     [](const DemoCopy& d) { d.Write("texts/de.json", "{\"15000\": 1}"); },
     Severity::Error,
     {"texts/de.json: \"15000\"", "not a string"}},
    {"TextsLeadOutside",
     [](const DemoCopy& d) {
       // The folder is not empty, so fs::remove would fail on it; remove_all takes its contents
       // too.
       fs::remove_all(d / "texts");
       fs::create_directory_symlink("/etc", d / "texts");
     },
     Severity::Error,
     {"texts/de.json: "}},
    {"NoIniFile",
     [](const DemoCopy& d) { fs::remove(d / "Pressidor/Pressidor.ini"); },
     Severity::Error,
     {"Pressidor/Pressidor.ini: "}},
    // What the panel warns of at its start.
    {"UsersReadableByOthers",
     [](const DemoCopy& d) { ::chmod((d / "users.json").c_str(), 0644); },
     Severity::Warning,
     {"users.json: ", "is readable by other accounts than its owner"}},
    {"UsersHashedMoreCheaplyThanTheTool",
     [](const DemoCopy& d) { Replace(d, "users.json", "t=2,", "t=1,"); },
     Severity::Warning,
     {"users.json: ", "hashed more cheaply than pressidor-users does", "operator"}},
    {"MisspeltSetting",
     [](const DemoCopy& d) { d.Write("project.json", R"({"auto_logout_minute": 5})"); },
     Severity::Warning,
     {"project.json: \"auto_logout_minute\"", "ignored", "did you mean \"auto_logout_minutes\"?"}},
};

class AgreementTest : public ::testing::TestWithParam<Case> {
 protected:
  // As scripts/demo.sh leaves a clone: its users for the account alone.
  void SetUp() override { ::chmod((demo_ / "users.json").c_str(), 0600); }

  int Check(std::string* out) { return RunCheckTool({demo_.Root().string()}, out); }

  // The panel's own start-up on the project: "" when it starts, else why not; its warnings in *warnings.
  std::string PanelStart(std::vector<std::string>* warnings) {
    assembly::StartUp start;
    const std::string refused = assembly::ReadyProject(
        {}, demo_.Root(), &start, [](const std::string& database, const std::string& csv, const std::string& name) {
          CreatePresetDatabase(database, csv, name, false);
        });
    // Only a start fills *warnings; after a refusal the caller's vector is left as it was. The
    // assignment replaces the vector's contents, so the users file's warning has to be appended
    // after it.
    if (refused.empty()) {
      *warnings = start.host.unknown;
      if (std::string w = assembly::UsersFileWarning(start, {}); !w.empty()) warnings->push_back(w);
    }
    return refused;
  }

  DemoCopy demo_;
};

// The baseline for the table: since neither side objects to the whole demo, what a row provokes
// comes from its damage. It uses no GetParam, which has a value only in a TEST_P.
TEST_F(AgreementTest, TheDemoGivesNothingToEither) {
  std::string out;
  EXPECT_EQ(Check(&out), 0);
  EXPECT_EQ(out, "");
  std::vector<std::string> warnings;
  EXPECT_EQ(PanelStart(&warnings), "");
  EXPECT_TRUE(warnings.empty());
}

TEST_P(AgreementTest, TheCheckSaysWhatThePanelDoes) {
  const Case& c = GetParam();
  c.damage(demo_);
  // The check first: the panel's start makes the preset database the check must find missing.
  std::string out;
  const int status = Check(&out);
  std::vector<std::string> warnings;
  const std::string refused = PanelStart(&warnings);
  // The panel's verdict is asserted before the check's status, so a row that no longer provokes
  // the panel stops here as a wrong row and is not taken for a fault of the check.
  if (c.severity == Severity::Error) {
    ASSERT_NE(refused, "") << "the panel starts on it";
    EXPECT_EQ(status, 1) << out;
  } else {
    // This must hold before the warnings are looked at, as a refusal leaves them empty.
    ASSERT_EQ(refused, "");
    ASSERT_FALSE(warnings.empty()) << "the panel does not warn";
    EXPECT_EQ(status, 0) << out;
  }
  // The panel's wording is not compared with the check's, only its verdict; the message shows both
  // texts for a reader to set side by side.
  EXPECT_TRUE(HasFinding(out, c.severity, c.parts)) << "the panel: " << refused << "\nthe check:\n" << out;
}

// The row's name replaces the running index, giving for example
// BrokenDemo/AgreementTest.TheCheckSaysWhatThePanelDoes/NoIniFile, which can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(BrokenDemo, AgreementTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pressidor::check
