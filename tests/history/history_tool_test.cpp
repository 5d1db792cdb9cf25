// pressidor-history on a project's history file: what export gives of minutes and seconds, chosen by machine,
// gauge and time, as CSV and as lines, and what it says of a wrong command line or a missing file.

#include "apps/history/history_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/sqlite/sqlite_history.h"
#include "tests/files/temp_dir.h"

namespace pressidor::history_tool {
namespace {

using Mode = sqlite::SqliteHistory::Mode;

// 2024-05-01T08:00:00Z.
constexpr std::int64_t kT0 = 1714550400;

// Gives two gauges values and leaves the others as gaps; the exports below hold no line for a
// gauge that is all gaps.
HistorySecond Second(std::int64_t t, float actual_of_gauge_1) {
  HistorySecond s;
  s.second = t;
  // Has to come before the assignments below, which overwrite single slots of the filled array.
  s.values.fill(kHistoryGap);
  s.values[SecondIndex(1, HistorySeries::Actual)] = actual_of_gauge_1;
  s.values[SecondIndex(1, HistorySeries::Setpoint)] = 500;
  s.values[SecondIndex(1, HistorySeries::Limit)] = 800;
  s.values[SecondIndex(2, HistorySeries::Actual)] = 2.5f;  // gauge 2 has no setpoint or limit to read
  return s;
}

struct HistoryToolTest : ::testing::Test {
  pressidor::testing::TempDir project;
  // Built from project, so it must stay declared after it: members are initialised in the order of
  // declaration.
  std::string file = project / "Pressidor/history.db";

  // Fills the file through a local history object that is destroyed when the constructor ends, so
  // each Run reads what is stored on disk.
  HistoryToolTest() {
    std::filesystem::create_directories(project.path() / "Pressidor");
    sqlite::SqliteHistory h(file, Mode::Write);
    // A minute of A that is only kept as a minute now, and two seconds of A and one of B an hour later.
    std::vector<HistorySecond> old;
    // Actual values 400 to 459, one a second: the minute's mean is (400 + 459) / 2 = 429.5, its
    // least 400 and its greatest 459.
    for (int i = 0; i < 60; ++i) old.push_back(Second(kT0 + i, 400 + i));
    h.Store({{"A", old}});
    // Runs before the second Store, so that only the first minute's seconds are there to be
    // thinned and the later ones stay seconds.
    h.Thin(kT0 + 3600, 0);
    // The comma in B's name makes the CSV export quote that field.
    h.Store({{"A", {Second(kT0 + 3600, 450), Second(kT0 + 3601, 451)}}, {"B, hall 2", {Second(kT0 + 3600, 7)}}});
  }

  // Puts the project's path before the arguments and returns both streams as one text, so an exact
  // comparison also shows that nothing went to the error stream.
  std::pair<int, std::string> Run(std::vector<std::string> args) {
    args.insert(args.begin(), project.path().string());
    std::ostringstream out, err;
    const int status = RunHistoryTool(args, out, err);
    return {status, out.str() + err.str()};
  }
};

TEST_F(HistoryToolTest, ExportsMinutesThenSecondsAsCsv) {
  const auto [status, csv] = Run({"export", "--csv"});
  EXPECT_EQ(status, kExitOk) << csv;
  // Lines go by machine, then time, then gauge, which is why B's 09:00:00 follows A's 09:00:01.
  // Gauge 2 leaves its last two fields empty rather than zero.
  EXPECT_EQ(csv,
            "time,machine,gauge,seconds,actual,actual_min,actual_max,setpoint,limit\r\n"
            "2024-05-01T08:00:00Z,A,1,60,429.5,400,459,500,800\r\n"
            "2024-05-01T08:00:00Z,A,2,60,2.5,2.5,2.5,,\r\n"
            "2024-05-01T09:00:00Z,A,1,1,450,450,450,500,800\r\n"
            "2024-05-01T09:00:00Z,A,2,1,2.5,2.5,2.5,,\r\n"
            "2024-05-01T09:00:01Z,A,1,1,451,451,451,500,800\r\n"
            "2024-05-01T09:00:01Z,A,2,1,2.5,2.5,2.5,,\r\n"
            "2024-05-01T09:00:00Z,\"B, hall 2\",1,1,7,7,7,500,800\r\n"
            "2024-05-01T09:00:00Z,\"B, hall 2\",2,1,2.5,2.5,2.5,,\r\n");
}

TEST_F(HistoryToolTest, ChoosesByMachineGaugeAndTime) {
  // Without a filter there are 8 value lines: 2 gauges at 3 times for A and at 1 time for B. A
  // start time is included and an end time is not: until 09:00 leaves only the minute's 2 lines,
  // and Between takes gauge 1 at 09:00:00 from A and B but not A's 09:00:01.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int lines;  // of values, after the header
  } rows[] = {
      {"Machine", {"--machine", "A"}, 6},
      {"MachineUnknown", {"--machine", "C"}, 0},
      {"Gauge", {"--gauge", "1"}, 4},
      {"MachineAndGauge", {"--machine", "B, hall 2", "--gauge", "2"}, 1},
      {"SinceUtc", {"--since", "2024-05-01T09:00:01Z"}, 2},
      {"UntilUtc", {"--until", "2024-05-01T09:00Z"}, 2},
      {"Between", {"--since", "2024-05-01T08:30Z", "--until", "2024-05-01T09:00:01Z", "--gauge", "1"}, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args{"export", "--csv"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const auto [status, csv] = Run(args);
    EXPECT_EQ(status, kExitOk) << csv;
    // The header is written even when nothing matches, so the unknown machine still gives one
    // line.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), row.lines + 1) << csv;
  }
}

// Only a line that stands for a minute carries the word and the range in brackets; a single second
// has no spread to show.
TEST_F(HistoryToolTest, ExportsAsLinesToRead) {
  const auto [status, text] = Run({"export", "--machine", "A", "--gauge", "1"});
  EXPECT_EQ(status, kExitOk);
  EXPECT_EQ(text,
            "2024-05-01T08:00:00Z  A  gauge 1  minute  actual 429.5 (400 .. 459)  setpoint 500  limit 800\n"
            "2024-05-01T09:00:00Z  A  gauge 1  actual 450  setpoint 500  limit 800\n"
            "2024-05-01T09:00:01Z  A  gauge 1  actual 451  setpoint 500  limit 800\n");
}

TEST_F(HistoryToolTest, SaysWhatIsWrong) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  } rows[] = {
      {"GaugeOutOfRange", {"export", "--gauge", "9"}, kExitUsage, "--gauge needs a gauge from 1 to 8, not '9'"},
      {"BadTime", {"export", "--since", "yesterday"}, kExitUsage, "--since needs a date and time"},
      {"UnknownOption", {"export", "--user", "x"}, kExitUsage, "unknown option --user"},
      {"UnknownCommand", {"erase"}, kExitUsage, "unknown command erase"},
      {"ValueMissing", {"export", "--machine"}, kExitUsage, "export takes --machine NAME"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [status, text] = Run(row.args);
    EXPECT_EQ(status, row.status);
    EXPECT_NE(text.find(row.says), std::string::npos) << text;
  }
  // Comes after the table, so that the cases above run with the history in place and fail by their
  // arguments alone.
  std::filesystem::remove(file);
  const auto [status, text] = Run({"export"});
  EXPECT_EQ(status, kExitFailed);
  EXPECT_NE(text.find("There is no history"), std::string::npos) << text;
  // Asking for an export must not create an empty history where there was none.
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace pressidor::history_tool
