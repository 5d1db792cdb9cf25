// The error log: what lands in the file, block by block, what happens when it cannot, and how it stays bounded
// through a long outage: repeats counted, not written, and the file rotated.

#include "platform/files/log_reporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "services/component_path.h"
#include "services/error_reporting.h"
#include "tests/files/temp_dir.h"

namespace pressidor::files {
namespace {

using pressidor::testing::TempDir;

// A file that cannot be opened gives an empty list, so a missing log shows up as a wrong line
// count. The final newline does not add an empty line.
std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Used with regex_match, so the whole line has to fit. The date and time are required, which text
// that merely imitates the dashes does not satisfy.
const std::regex kBlockLine{R"(.*---- Pressidor error reports, \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ----$)"};

class LogTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Members are built in the order of declaration: dir first, then log from it, then factory from
  // log. Reordering them would use a member before it is constructed.
  std::string log = dir / "logs/pressidor.log";  // the directory does not exist yet
  LogErrorReporterFactory factory{log, false};
};

TEST_F(LogTest, EachReportIsOneLineWithAllItsParts) {
  auto reporter = factory.Create();
  // The last argument set to true puts a block line ahead of the report; with false the report
  // stands alone. That is why two reports give three lines here.
  reporter->ErrMessage(53, "File not found", "Pressidor", "HoleDateiNamen", true);
  reporter->ErrMessage(-2147217900, "Automation error", "HmiVariables", "WerteLesen", false);
  // Without closing: every report is on the disk at once.
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(std::regex_match(lines[0], kBlockLine)) << lines[0];
  // The parts are searched for within the line, since other text, such as the time, comes before
  // them.
  EXPECT_NE(lines[1].find("53: File not found (source: Pressidor, procedure: HoleDateiNamen)"), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("-2147217900: Automation error (source: HmiVariables, procedure: WerteLesen)"),
            std::string::npos)
      << lines[2];
}

TEST_F(LogTest, LineBreaksInADescriptionStayInItsLine) {
  auto reporter = factory.Create();
  // The description tries to start a line of its own that looks like a block line. The breaks must
  // arrive as the visible characters \r and \n, leaving one physical line.
  reporter->ErrMessage(13, "bad\r\n---- Pressidor error reports, forged ----", "Pressidor", "IniLesen", false);
  const auto lines = FileLines(log);
  // One line and not two, because the report was made with false and so brings no block line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("bad\\r\\n---- Pressidor"), std::string::npos) << lines[0];
}

TEST_F(LogTest, ReportersAfterOneAnotherAppendNewBlocks) {
  {
    // The inner scope destroys the first reporter before the second is created, so the second has
    // to open an existing file and add to it: two lines from the first, three from the second.
    auto first = factory.Create();
    first->ErrMessage(6, "Overflow", "Pressidor", "Timer_Timer", true);
    first->CloseMe();
  }
  auto second = factory.Create();
  second->ErrMessage(9, "Subscript out of range", "Pressidor", "SeiteWechseln", true);
  second->ErrMessage(9, "Subscript out of range", "Pressidor", "SeiteWechseln", false);
  second->CloseMe();
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(std::regex_match(lines[0], kBlockLine));
  EXPECT_NE(lines[1].find("Timer_Timer"), std::string::npos);
  EXPECT_TRUE(std::regex_match(lines[2], kBlockLine));
  EXPECT_NE(lines[3].find("SeiteWechseln"), std::string::npos);
  EXPECT_FALSE(std::regex_match(lines[4], kBlockLine));
}

TEST_F(LogTest, ReportAfterCloseFails) {
  auto reporter = factory.Create();
  // Closing is final for reporting but may be repeated: a later ErrMessage throws, a second
  // CloseMe does nothing harmful.
  reporter->CloseMe();
  EXPECT_THROW(reporter->ErrMessage(6, "Overflow", "Pressidor", "Timer_Timer", false), Failure);
  EXPECT_NO_THROW(reporter->CloseMe());
}

TEST_F(LogTest, UncreatableLogFailsTheCreation) {
  // A regular file stands where the log's directory would have to be, so neither the directory nor
  // the log can be created.
  const std::string blocker = dir.Write("file", "x");
  LogErrorReporterFactory bad{blocker + "/pressidor.log", false};
  try {
    // The factory itself was constructed outside the try block: the path is first acted on in
    // Create, and the failure must surface there.
    bad.Create();
    FAIL() << "created";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 75);
    EXPECT_NE(f.description.find(blocker + "/pressidor.log"), std::string::npos) << f.description;
  }
}

// The component's own reporting on top of the log, as the panel runs it.
TEST_F(LogTest, FehlerMeldenWritesABlockPerReporterLife) {
  // ErrorReporting keeps one reporter across calls until GiveUp; the next report then gets a new
  // one with a new block line. The five lines are block, 53, 13, block, 6.
  ErrorReporting errors{factory};
  errors.FehlerMelden(53, "File not found", "Pressidor", "HoleDateiNamen");
  errors.FehlerMelden(13, "Type mismatch", "Pressidor", "IniLesen");
  errors.GiveUp();
  errors.FehlerMelden(6, "Overflow", "Pressidor", "Timer_Timer");
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(std::regex_match(lines[0], kBlockLine));
  EXPECT_FALSE(std::regex_match(lines[2], kBlockLine));
  EXPECT_TRUE(std::regex_match(lines[3], kBlockLine));
  EXPECT_NE(lines[4].find("Timer_Timer"), std::string::npos);
}

TEST_F(LogTest, FehlerMeldenSurvivesAnUncreatableLog) {
  LogErrorReporterFactory bad{dir.Write("file", "x") + "/pressidor.log", false};
  ErrorReporting errors{bad};
  ::testing::internal::CaptureStderr();
  // The failure to open the log must not reach the caller. The report's text has to appear on
  // standard error instead, so that it is not lost.
  errors.FehlerMelden(53, "File not found", "Pressidor", "HoleDateiNamen");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("File not found"), std::string::npos) << err;
}

// A clock the test moves by hand, starting at 2026-03-02 08:00:00 local time.
struct ManualClock {
  // Months count from 0, so 2 is March, and years from 1900. An isdst of -1 lets mktime work out
  // daylight saving, so the local time reads 08:00 in whatever zone the tests run.
  std::chrono::system_clock::time_point now = [] {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 2;
    t.tm_hour = 8;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
  }();
  LogClock Function() {
    // Captures this, not the value, so that later changes to now are seen. The clock must
    // therefore outlive every reporter using it and must not be moved meanwhile.
    return [this] { return now; };
  }
};

// The counts of the "... repeated N times until ..." lines that end with this report's text.
long CountedRepeats(const std::vector<std::string>& lines, const std::string& report) {
  // The three bytes are the UTF-8 form of the ellipsis. Group 2 matches only when a number is
  // given, which is how "once" is told apart below.
  static const std::regex count{
      R"( \xE2\x80\xA6 repeated (once|([0-9,]+) times) until \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"};
  long total = 0;
  for (const auto& line : lines) {
    std::smatch m;
    if (line.find(report) == std::string::npos || !std::regex_search(line, m, count)) continue;
    // "once" counts as 1; "1,234" loses its comma and becomes 1234, where stol would otherwise
    // stop at the comma and give 1.
    std::string digits = m[2].matched ? m[2].str() : "1";
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    total += std::stol(digits);
  }
  return total;
}

long LinesWith(const std::vector<std::string>& lines, const std::string& part) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class BoundedLogTest : public LogTest {
 protected:
  // As a fixture member the clock outlives the reporters that the test bodies create as locals.
  ManualClock clock;
};

// Six hours without the broker, as the page reports them: every tick the same ten failures.
TEST_F(BoundedLogTest, AnOutageOfHoursIsCountedNotWritten) {
  LogErrorReporterFactory reporters{log, false, {}, clock.Function()};
  ErrorReporting errors{reporters};
  const auto report = [](int i) { return "HMI variable read " + std::to_string(i) + " failed: not connected"; };
  // 21600 ticks, one a second. With ten reports each that makes 216000 calls.
  const long ticks = 6 * 3600;
  for (long t = 0; t < ticks; ++t) {
    for (int i = 0; i < 10; ++i)
      errors.FehlerMelden(3146, report(i), "HmiVariables", i < 5 ? "Timer_Timer" : "WerteLesen");
    clock.now += std::chrono::seconds(1);
  }
  // The counts up to the last minute are written while the outage goes on.
  auto lines = FileLines(log);
  for (int i = 0; i < 10; ++i) {
    // The last tick comes at second 21599, just short of the sixth hour, so there are 359 minute
    // counts. With the first full line that makes 360.
    EXPECT_EQ(LinesWith(lines, report(i)), 1 + 6 * 60 - 1) << report(i);  // the first line, then one a minute
    // Of the 21599 repeats, those since the last count line are still held in memory, so at least
    // 21539 must be on disk. Adding up the lines works only because each one counts the repeats
    // since the line before it.
    EXPECT_GE(CountedRepeats(lines, report(i)), ticks - 1 - 60);
  }
  // 216000 reports are far beyond the limit; the count must stay there and not wrap to a negative
  // number.
  EXPECT_EQ(errors.ReportCount(), 32767);  // the component's count goes on as before, to its limit

  // The broker is back; an hour later another failure ends the runs, whose last counts come first.
  clock.now += std::chrono::hours(1);
  errors.FehlerMelden(53, "File not found", "Pressidor", "HoleDateiNamen");
  lines = FileLines(log);
  // Now the sum must be exact: the first report was written in full and the other 21599 were each
  // counted once, with none lost or counted twice.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(CountedRepeats(lines, report(i)), ticks - 1) << report(i);
  EXPECT_NE(lines.back().find("Error 53: File not found"), std::string::npos) << lines.back();
  // A single block line shows that one reporter served the entire outage.
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return std::regex_match(l, kBlockLine); }),
      1);
  EXPECT_LT(std::filesystem::file_size(log), 1u << 20);
}

TEST_F(BoundedLogTest, ARepeatIsCountedUntilAQuietMinuteThenWrittenAgain) {
  LogErrorReporter reporter{log, false, {}, clock.Function()};
  // The argument is the step since the previous call, not a time of day: 0, 10, 20 and 90 give
  // 08:00:00, 08:00:10, 08:00:30 and 08:02:00.
  const auto say = [&](int seconds) {
    clock.now += std::chrono::seconds(seconds);
    reporter.ErrMessage(13, "Type mismatch", "Pressidor", "IniLesen", false);
  };
  say(0);
  say(10);
  say(20);                                                             // two repeats, the last at 08:00:30
  reporter.ErrMessage(6, "Overflow", "Pressidor", "IniLesen", false);  // another report does not end the run
  say(90);  // quiet for 90 s: the run ended at 08:00:30, this one is news
  reporter.CloseMe();
  const auto lines = FileLines(log);
  // First report, the other report, the count of the ended run, then the report written anew.
  // Closing adds nothing, since the new run has no repeats yet.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("Error 13: Type mismatch"), std::string::npos);
  EXPECT_NE(lines[1].find("Error 6: Overflow"), std::string::npos);
  EXPECT_NE(
      lines[2].find("Error 13: Type mismatch (source: Pressidor, procedure: IniLesen) \xE2\x80\xA6 repeated 2 times "
                    "until 2026-03-02 08:00:30"),
      std::string::npos)
      << lines[2];
  EXPECT_TRUE(lines[2].rfind("2026-03-02 08:02:00", 0) == 0) << lines[2];  // written when the run was seen to end
  EXPECT_NE(lines[3].find("Error 13: Type mismatch"), std::string::npos);
  EXPECT_EQ(lines[3].find("repeated"), std::string::npos);
}

TEST_F(BoundedLogTest, ReportsDifferingInAnyPartAreNoRepeats) {
  // The clock stands still, so time cannot be what separates the reports. Every later call differs
  // from the first in exactly one of number, description, source and procedure, and each must get
  // a line of its own.
  LogErrorReporter reporter{log, false, {}, clock.Function()};
  reporter.ErrMessage(13, "Type mismatch", "Pressidor", "IniLesen", false);
  reporter.ErrMessage(6, "Type mismatch", "Pressidor", "IniLesen", false);
  reporter.ErrMessage(13, "Overflow", "Pressidor", "IniLesen", false);
  reporter.ErrMessage(13, "Type mismatch", "HmiVariables", "IniLesen", false);
  reporter.ErrMessage(13, "Type mismatch", "Pressidor", "Timer_Timer", false);
  reporter.CloseMe();
  EXPECT_EQ(FileLines(log).size(), 5u);
}

TEST_F(BoundedLogTest, OpenCountsAreWrittenWhenTheReporterIsGivenUpAndTheNextBlockStartsAfresh) {
  LogErrorReporterFactory reporters{log, false, {}, clock.Function()};
  ErrorReporting errors{reporters};
  for (int i = 0; i < 3; ++i) errors.FehlerMelden(6, "Overflow", "Pressidor", "Timer_Timer");
  errors.GiveUp();
  // The same report as before, yet written in full: runs belong to a reporter and end with it.
  errors.FehlerMelden(6, "Overflow", "Pressidor", "Timer_Timer");
  {
    // A second reporter on the same file while the one inside errors is still open. Its destructor
    // has to write the open count, so the scope must end before the file is read.
    LogErrorReporter dropped{log, false, {}, clock.Function()};  // destroyed without CloseMe
    dropped.ErrMessage(9, "Subscript out of range", "Pressidor", "SeiteWechseln", false);
    dropped.ErrMessage(9, "Subscript out of range", "Pressidor", "SeiteWechseln", false);
  }
  const auto lines = FileLines(log);
  // Block line, Overflow, its count of 2, block line, Overflow again, then the dropped reporter's
  // line and its count of one.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(std::regex_match(lines[0], kBlockLine));
  EXPECT_NE(lines[2].find("repeated 2 times"), std::string::npos) << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], kBlockLine));
  EXPECT_NE(lines[4].find("Error 6: Overflow"), std::string::npos);
  EXPECT_NE(
      lines[6].find("Subscript out of range (source: Pressidor, procedure: SeiteWechseln) \xE2\x80\xA6 repeated once"),
      std::string::npos)
      << lines[6];
}

TEST_F(BoundedLogTest, ANoticeIsNoError) {
  LogErrorReporter reporter{log, false, {}, clock.Function()};
  // Number 0 marks a notice: the line starts its text with "Notice:" in place of an error number,
  // and the empty procedure is left out of the parentheses.
  reporter.ErrMessage(0, "Write of HMI variable 'x' has reached the broker after all", "HmiVariables", "", false);
  const auto lines = FileLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Notice: Write of HMI variable 'x' has reached the broker after all (source: HmiVariables)"),
            std::string::npos)
      << lines[0];
}

TEST_F(BoundedLogTest, TheLogRotatesWithinItsBound) {
  // At most 16384 bytes a file and two rotated files beside the current one, so 49152 bytes in
  // total.
  const LogLimits limits{16 * 1024, 2};
  {
    LogErrorReporter reporter{log, false, limits, clock.Function()};
    for (int i = 0; i < 2000; ++i) {
      // The number in the name makes every description different; equal ones would be counted as
      // repeats and the file would hardly grow. The 2000 lines come to more than 100000 bytes, so
      // the oldest have to be dropped.
      reporter.ErrMessage(53, "File 'picture" + std::to_string(i) + ".gif' not found", "Pressidor", "HoleBild", false);
      clock.now += std::chrono::seconds(1);
    }
  }
  const std::string rotated1 = dir / "logs/pressidor.1.log", rotated2 = dir / "logs/pressidor.2.log";
  EXPECT_TRUE(std::filesystem::exists(rotated1));
  EXPECT_TRUE(std::filesystem::exists(rotated2));
  // With a limit of two, a further rotation must discard a file and not open a third number.
  EXPECT_FALSE(std::filesystem::exists(dir / "logs/pressidor.3.log"));
  std::uintmax_t total = 0;
  for (const std::string& f : {log, rotated1, rotated2}) {
    EXPECT_LE(std::filesystem::file_size(f), limits.max_file_bytes) << f;
    total += std::filesystem::file_size(f);
  }
  EXPECT_LE(total, 3 * limits.max_file_bytes);
  EXPECT_NE(FileLines(log).back().find("picture1999.gif"), std::string::npos);  // the newest stays
  // A reporter after it appends to the current file, as the one before.
  LogErrorReporter next{log, false, limits, clock.Function()};
  // The true adds a block line too, but ahead of the report, so the report is still the last line.
  next.ErrMessage(6, "Overflow", "Pressidor", "Timer_Timer", true);
  EXPECT_NE(FileLines(log).back().find("Overflow"), std::string::npos);
}

// A program's own log goes beside the user's state, whichever of the places the environment offers.
TEST(UserLogPath, FollowsTheEnvironment) {
  // The environment belongs to the whole process, so it is put back for later tests. The optional
  // keeps an unset variable apart from one set to nothing.
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
    const char* v = std::getenv(name);
    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // the variable.
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  // XDG_STATE_HOME wins, then .local/state beneath HOME, then the temporary directory with a flat
  // file name. An empty XDG_STATE_HOME is treated as unset.
  const struct {
    const char* name;
    const char *state, *home;  // nullptr: unset
    std::filesystem::path want;
  } rows[] = {
      {"StateHome", "/srv/state", "/home/op", "/srv/state/pressidor/panel.log"},
      {"HomeWithoutStateHome", nullptr, "/home/op", "/home/op/.local/state/pressidor/panel.log"},
      {"EmptyStateHome", "", "/home/op", "/home/op/.local/state/pressidor/panel.log"},
      {"Neither", nullptr, nullptr, std::filesystem::temp_directory_path() / "pressidor-panel.log"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Both variables are set or removed for every row, so no value is left over from the row
    // before.
    for (const auto& [name, value] : {std::pair{"XDG_STATE_HOME", row.state}, std::pair{"HOME", row.home}}) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    // EXPECT and not ASSERT: a wrong row must not leave the function before the environment is
    // restored.
    EXPECT_EQ(UserLogPath("panel"), row.want);
  }
  for (const Saved& s : saved) {
    if (s.value)
      setenv(s.name, s.value->c_str(), 1);
    else
      unsetenv(s.name);
  }
}

TEST(ComponentPath, IsTheLoadedComponentLibrary) {
  const std::string path = LoadedComponentPath();
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  // The path has to be that of the shared library, not of the test program that loaded it.
  EXPECT_EQ(std::filesystem::path(path).filename(), "Pressidor.so");
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

}  // namespace
}  // namespace pressidor::files
