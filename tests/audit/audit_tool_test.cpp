// pressidor-audit on a project's trail: the listing with its filters, CSV, and verify's verdict and exit status.

#include "apps/audit/audit_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "platform/sqlite/sqlite_audit_trail.h"
#include "tests/files/temp_dir.h"
#include "tests/support/exec_sql.h"

namespace pressidor::audit_tool {
namespace {

// Runs the audit tool in-process against a small trail and checks its text and exit status. The
// fixture's constructor writes three entries into a fresh temporary project, and Run passes a
// command line to RunAuditTool with that project's path in front. Tests that alter or delete the
// trail file do so between runs, and each test starts from its own copy. The SinceAsUtc test needs
// no fixture, but changes the time zone of the whole process while it runs.
struct AuditToolTest : ::testing::Test {
  pressidor::testing::TempDir project;
  std::string trail = project / "Pressidor/audit.db";

  AuditToolTest() {
    // SQLite creates a missing database file but not its directory, so this has to come before the
    // trail is opened.
    std::filesystem::create_directories(project.path() / "Pressidor");
    // Local to the constructor, so this writer is gone before a test runs the tool, edits the
    // table or removes the file.
    sqlite::SqliteAuditTrail t(trail);
    auto entry = [](const char* time, const char* kind, const char* machine, int gauge, const char* o, const char* n,
                    const char* detail = "") {
      AuditEntry e;
      e.time = time;
      e.kind = kind;
      e.machine = machine;
      e.gauge = gauge;
      e.old_value = o;
      e.new_value = n;
      e.user = "technician";
      e.level = 5;
      e.panel = "hall-2";
      e.detail = detail;
      return e;
    };
    t.Append(entry("2024-05-01T06:00:00.000Z", "login", "A", 0, "0", "5"));
    t.Append(entry("2024-05-01T06:05:00.000Z", "setpoint", "A", 2, "400", "450"));
    // The only entry of machine B and the only one after 06:30, so either filter must leave
    // exactly this one. Its detail holds a comma and quotes to exercise the CSV quoting.
    t.Append(entry("2024-05-01T07:00:00.000Z", "bounds", "B", 1, "Min=0 Max=1000 Pass=0", "Min=100 Max=900 Pass=3",
                   "note, with \"quotes\""));
  }

  std::pair<int, std::string> Run(std::vector<std::string> args) {
    args.insert(args.begin(), project.path().string());
    std::ostringstream out, err;
    const int status = RunAuditTool(args, out, err);
    // Both streams are joined, so a test finds a message whichever stream it went to.
    return {status, out.str() + err.str()};
  }
};

TEST_F(AuditToolTest, ListsEveryEntryOrTheChosenOnes) {
  auto [status, text] = Run({"list"});
  EXPECT_EQ(status, kExitOk);
  EXPECT_NE(text.find("2  2024-05-01T06:05:00.000Z  setpoint  machine A gauge 2  400 -> 450  user technician level 5"),
            std::string::npos)
      << text;
  // One line per entry and no heading, hence three line ends.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_EQ(Run({"list", "--machine", "B"}).second.find("setpoint"), std::string::npos);
  const std::string since = Run({"list", "--since", "2024-05-01T06:30Z"}).second;
  EXPECT_EQ(std::count(since.begin(), since.end(), '\n'), 1);
}

TEST_F(AuditToolTest, ListsAsCsv) {
  const std::string csv = Run({"list", "--csv", "--machine", "B"}).second;
  // Without a CRLF the find gives npos, substr returns the whole text and the comparison fails, so
  // the line ending is checked too.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "seq,time,kind,machine,gauge,old,new,user,level,panel,detail,hash");
  // The entry keeps its trail number 3 although it is the only one listed. The expected text stops
  // before the hash, which is not fixed here.
  EXPECT_NE(csv.find("3,2024-05-01T07:00:00.000Z,bounds,B,1,Min=0 Max=1000 Pass=0,Min=100 Max=900 Pass=3,"
                     "technician,5,hall-2,\"note, with \"\"quotes\"\"\","),
            std::string::npos)
      << csv;
}

TEST_F(AuditToolTest, VerifyGivesTheVerdictAndItsStatus) {
  auto [status, text] = Run({"verify"});
  EXPECT_EQ(status, kExitOk);
  EXPECT_NE(text.find("intact: 3 entries, the last with hash "), std::string::npos) << text;

  // Changes entry 2 from 450 to 800 directly in the table, leaving its stored hash as it was. If
  // the SQL fails the test ends here, since verify would otherwise judge an unchanged trail.
  ASSERT_NO_FATAL_FAILURE(testing_support::ExecSql(
      trail, "DROP TRIGGER audit_no_update; UPDATE audit SET new_value = '800' WHERE seq = 2"));
  std::tie(status, text) = Run({"verify"});
  EXPECT_EQ(status, kExitFailed);
  EXPECT_NE(text.find("broken at entry 2: entry 2 was changed"), std::string::npos) << text;
}

TEST_F(AuditToolTest, WrongUseAndMissingTrails) {
  EXPECT_EQ(Run({"list", "--since", "yesterday"}).first, kExitUsage);
  EXPECT_EQ(Run({"list", "--user", "x"}).first, kExitUsage);
  EXPECT_EQ(Run({"erase"}).first, kExitUsage);
  std::filesystem::remove(trail);
  const auto [status, text] = Run({"verify"});
  EXPECT_EQ(status, kExitFailed);
  EXPECT_NE(text.find("no audit trail"), std::string::npos) << text;
  // Looking for a trail must not leave an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(trail));
}

// What verify and accept cannot use is wrong use, told before anything is read or written.
TEST_F(AuditToolTest, HeadsAndBrokersThatCannotBeUsedAreWrongUse) {
  // Has the length and lower-case digits of a real hash, so the rows using it unchanged fail for
  // their number alone.
  const std::string hash(64, 'a');
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  } rows[] = {
      {"EntryZero", {"verify", "--head", "0:" + hash}, "--head takes HASH or N:HASH"},
      {"NoNumber", {"verify", "--head", ":" + hash}, "--head takes HASH or N:HASH"},
      {"NumberAndText", {"verify", "--head", "3x:" + hash}, "--head takes HASH or N:HASH"},
      {"CapitalDigits", {"verify", "--head", "3:" + std::string(64, 'A')}, "--head takes HASH or N:HASH"},
      {"ShortHash", {"verify", "--head", hash.substr(1)}, "the 64 hexadecimal digits"},
      {"NoBrokerUrl", {"verify", "--broker"}, "--broker needs a value"},
      {"NotMqtt", {"verify", "--variables", "http://plant"}, "--variables needs mqtt://HOST[:PORT][/PREFIX]"},
      {"PanelWithoutBroker", {"verify", "--panel", "hall-2"}, "go with --broker URL"},
      {"SettingsWithoutBroker", {"accept", "--reason", "x", "--mqtt-settings", "m.conf"}, "go with --broker URL"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [status, text] = Run(row.args);
    EXPECT_EQ(status, kExitUsage);
    EXPECT_NE(text.find(row.says), std::string::npos) << text;
  }
  // The counterpart to the refused heads: number 3 with the last entry's real hash is accepted.
  EXPECT_EQ(Run({"verify", "--head", "3:" + sqlite::ReadAuditTrail(trail).back().hash}).first, kExitOk);
  EXPECT_EQ(sqlite::ReadAuditTrail(trail).size(), 3u);  // the refused accept wrote nothing
}

TEST(SinceAsUtc, ReadsLocalTimeAndUtc) {
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // Central Europe, without tzdata
  ::tzset();
  // Local midnight in summer is two hours ahead of UTC, so the result falls on the previous day.
  EXPECT_EQ(SinceAsUtc("2024-05-01"), "2024-04-30T22:00:00.000Z");
  EXPECT_EQ(SinceAsUtc("2024-05-01T08:30"), "2024-05-01T06:30:00.000Z");
  // In winter the offset is one hour: 08:30:05 becomes 07:30:05.
  EXPECT_EQ(SinceAsUtc("2024-01-01 08:30:05"), "2024-01-01T07:30:05.000Z");
  EXPECT_EQ(SinceAsUtc("2024-05-01T08:30Z"), "2024-05-01T08:30:00.000Z");
  // Impossible days, months and hours, another date order, an hour without minutes and empty text
  // all give no value.
  for (const char* bad : {"2024-04-31", "2024-13-01", "2024-05-01T25:00", "01.05.2024", "2024-05-01T08", ""})
    EXPECT_EQ(SinceAsUtc(bad), std::nullopt) << bad;
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace pressidor::audit_tool
