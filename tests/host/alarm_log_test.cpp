// The alarm history in its SQLite file: two records of one event merge as the panels merge them, the file stays
// bounded, every fault of the file fails a write whole and the next one tries again, a killed writer leaves the
// file intact, and the alarms go on from memory while the file cannot be written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <thread>

#include "host/alarms.h"
#include "platform/sqlite/sqlite_alarm_log.h"
#include "platform/sqlite/sqlite_errors.h"
#include "tests/files/temp_dir.h"
#include "tests/host/alarm_fixture.h"
#include "tests/support/exec_sql.h"
#include "tests/support/small_disk.h"

namespace pressidor::sqlite {
namespace {

using namespace std::chrono_literals;
using host::Merged;

constexpr std::int64_t kT = 1714550400000;  // 2024-05-01T08:00:00Z

AlarmEvent Event(std::int64_t since, std::optional<std::int64_t> until = std::nullopt, double peak = 950,
                 const std::string& by = "", std::optional<std::int64_t> at = std::nullopt,
                 const std::string& panel = "panel-1") {
  AlarmEvent e;
  e.machine = "A";
  e.gauge = 3;
  e.since_ms = since;
  e.until_ms = until;
  e.value = e.peak = peak;
  e.limit = 900;
  e.acked_by = by;
  e.acked_at_ms = at;
  e.panel = panel;
  return e;
}

std::string Text(const AlarmEvent& e) {
  auto t = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v - kT) : std::string("-"); };
  return e.machine + std::to_string(e.gauge) + " since " + std::to_string(e.since_ms - kT) + " until " + t(e.until_ms) +
         " peak " + std::to_string(static_cast<int>(e.peak)) + " by " + e.acked_by + " at " + t(e.acked_at_ms) +
         " panel " + e.panel;
}

struct AlarmLogTest : ::testing::Test {
  testing::TempDir dir;
  std::chrono::system_clock::time_point now{std::chrono::milliseconds(kT + 1000000)};
  std::string Path() const { return dir / "alarms.db"; }
  SqliteAlarmLog Log(const std::string& path = "") {
    return SqliteAlarmLog(path.empty() ? Path() : path, [this] { return now; });
  }
};

// The file merges a second record of an event as the panels do, in either order: nothing one writer stored is
// lost to another.
TEST_F(AlarmLogTest, TwoRecordsOfAnEventMergeAsThePanelsMergeThem) {
  const struct {
    const char* name;
    AlarmEvent a, b;
  } rows[] = {
      {"ClearedBeatsActive", Event(kT), Event(kT, kT + 50)},
      {"TheEarlierClearingStands", Event(kT, kT + 90), Event(kT, kT + 50)},
      {"TheHigherPeakStands", Event(kT, std::nullopt, 990), Event(kT, std::nullopt, 950)},
      {"AnAcknowledgementStands", Event(kT, std::nullopt, 950, "operator", kT + 10), Event(kT)},
      {"TheEarlierAcknowledgementStands", Event(kT, std::nullopt, 950, "technician", kT + 20),
       Event(kT, std::nullopt, 950, "operator", kT + 10)},
      {"AnEqualTimeGoesByName", Event(kT, std::nullopt, 950, "technician", kT + 10),
       Event(kT, std::nullopt, 950, "operator", kT + 10)},
      {"AnEqualActivationGoesByPanel", Event(kT, std::nullopt, 950, "", std::nullopt, "panel-2"), Event(kT)},
  };
  for (const auto& row : rows) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (reversed ? " reversed" : ""));
      std::filesystem::remove(Path());
      SqliteAlarmLog log = Log();
      const AlarmEvent& first = reversed ? row.b : row.a;
      const AlarmEvent& second = reversed ? row.a : row.b;
      log.Keep(first);
      log.Keep(second);
      const auto stored = log.Load(10);
      ASSERT_EQ(stored.size(), 1u);
      EXPECT_EQ(Text(stored[0]), Text(Merged(second, first)));
      EXPECT_EQ(Text(Merged(first, second)), Text(Merged(second, first)));
    }
  }
}

TEST_F(AlarmLogTest, AnEventAdoptedUnderAnEarlierActivationIsFoldedIntoIt) {
  SqliteAlarmLog log = Log();
  log.Keep(Event(kT + 400, std::nullopt, 990, "", std::nullopt, "panel-2"));  // this panel's own activation
  AlarmEvent adopted = Event(kT, std::nullopt, 950);                          // another's, earlier
  log.Keep(adopted, kT + 400);
  const auto stored = log.Load(10);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Text(stored[0]), "A3 since 0 until - peak 990 by  at - panel panel-1");
}

TEST_F(AlarmLogTest, AnAcknowledgementTakesTheGaugesEarlierEventsOnly) {
  SqliteAlarmLog log = Log();
  log.Keep(Event(kT, kT + 10));
  log.Keep(Event(kT + 20, kT + 30, 950, "technician", kT + 35));
  log.Keep(Event(kT + 40, kT + 50));
  log.Keep(Event(kT + 60));
  AlarmEvent other = Event(kT);
  other.gauge = 4;
  log.Keep(other);
  log.Acknowledge("A", 3, kT + 40, "operator", kT + 70);
  std::vector<std::string> got;
  for (const AlarmEvent& e : log.Load(10)) got.push_back(Text(e));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "A3 since 60 until - peak 950 by  at - panel panel-1",
                     "A3 since 40 until 50 peak 950 by operator at 70 panel panel-1",
                     "A3 since 20 until 30 peak 950 by technician at 35 panel panel-1",
                     "A3 since 0 until 10 peak 950 by operator at 70 panel panel-1",
                     "A4 since 0 until - peak 950 by  at - panel panel-1",
                 }));
}

TEST_F(AlarmLogTest, LoadGivesTheNewestAndEveryGaugesOpenEvent) {
  SqliteAlarmLog log = Log();
  AlarmEvent old_open = Event(kT);
  old_open.gauge = 5;
  log.Keep(old_open);
  for (int i = 1; i <= 20; ++i) log.Keep(Event(kT + 100 * i, kT + 100 * i + 50, 950, "operator", kT + 100 * i + 60));
  const auto stored = log.Load(5);
  ASSERT_EQ(stored.size(), 6u);
  EXPECT_EQ(stored.front().since_ms, kT + 2000);
  EXPECT_EQ(stored.back().gauge, 5);
}

// The last 10,000 events or 400 days, whichever is less; an event that still needs someone stays.
TEST_F(AlarmLogTest, TheFileKeepsTheLast10000EventsOf400Days) {
  {
    SqliteAlarmLog log = Log();
    log.Keep(Event(kT));
  }  // made by the panel
  const std::int64_t day = 24 * 3600 * 1000LL;
  const std::int64_t nowms = kT + 1000000;
  std::string sql = "BEGIN;";
  // 10,100 closed events in the last 100 days, 5 closed ones and 1 open one older than 400 days.
  for (int i = 0; i < 10100; ++i) {
    const std::int64_t since = nowms - 100 * day + i * 1000LL;
    sql += "INSERT INTO alarm_events VALUES ('B', 1, " + std::to_string(since) + ", " + std::to_string(since + 10) +
           ", 1, 1, 1, 'operator', " + std::to_string(since + 20) + ", 'panel-1');";
  }
  for (int i = 0; i < 5; ++i)
    sql += "INSERT INTO alarm_events VALUES ('B', 2, " + std::to_string(nowms - (401 + i) * day) + ", " +
           std::to_string(nowms - (401 + i) * day + 10) + ", 1, 1, 1, 'operator', " +
           std::to_string(nowms - (401 + i) * day + 20) + ", 'panel-1');";
  sql += "INSERT INTO alarm_events VALUES ('B', 3, " + std::to_string(nowms - 500 * day) +
         ", NULL, 1, 1, 1, NULL, NULL, 'panel-1');";
  sql += "COMMIT;";
  testing_support::ExecSql(Path(), sql);
  SqliteAlarmLog log = Log();
  log.Keep(Event(kT));  // opening prunes
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  auto count = [&](const char* where) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM alarm_events WHERE ") + where).c_str(), -1, &st, nullptr);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  };
  EXPECT_EQ(count("1"), 10000 + 1);  // the newest 10,000, and the open one beyond both bounds
  EXPECT_EQ(count("gauge = 2"), 0);
  EXPECT_EQ(count("machine = 'B' AND gauge = 3"), 1);
  EXPECT_EQ(count("machine = 'A'"), 1);
  sqlite3_close(db);
}

// The file comes from outside: a trigger in it does not run with the panel's writes.
TEST_F(AlarmLogTest, TheFilesTriggersDoNotRun) {
  {
    SqliteAlarmLog log = Log();
    log.Keep(Event(kT));
  }
  testing_support::ExecSql(Path(),
                           "CREATE TABLE seen (n INTEGER); CREATE TRIGGER spy AFTER INSERT ON alarm_events "
                           "BEGIN INSERT INTO seen VALUES (1); DELETE FROM alarm_events; END;");
  SqliteAlarmLog log = Log();
  log.Keep(Event(kT + 100));
  EXPECT_EQ(log.Load(10).size(), 2u);
}

// Each fault fails the write whole with a number that names it, and the next write on a sound file works.
TEST_F(AlarmLogTest, EveryFaultOfTheFileFailsTheWriteAndTheNextOneTriesAgain) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    std::int32_t number;
  } rows[] = {
      {"NoFolder", [](const std::string&) {}, kCannotOpen},
      {"Damaged",
       [](const std::string& path) {
         std::filesystem::create_directories(std::filesystem::path(path).parent_path());
         std::ofstream(path) << std::string(8192, 'x');
       },
       kUnrecognizedFormat},
      {"ADirectoryInItsPlace", [](const std::string& path) { std::filesystem::create_directories(path); }, kCannotOpen},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir / (std::string(row.name) + "/alarms.db");
    row.spoil(path);
    SqliteAlarmLog log = Log(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        log.Keep(Event(kT));
        ADD_FAILURE() << "kept";
      } catch (const Failure& f) {
        EXPECT_EQ(f.number, row.number) << f.description;
        EXPECT_NE(f.description.find(path), std::string::npos) << f.description;
      }
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    log.Keep(Event(kT));
    EXPECT_EQ(log.Load(10).size(), 1u);
  }
}

TEST_F(AlarmLogTest, AFullDiskFailsTheWriteWholeAndTheFileStaysSound) {
  testing_support::SmallDisk disk;
  if (const std::string why = disk.Mount(dir.path() / "disk", 256 * 1024); !why.empty()) GTEST_SKIP() << why;
  const std::string path = dir / "disk/alarms.db";
  SqliteAlarmLog log = Log(path);
  int kept = 0;
  Failure failure;
  for (; kept < 100000; ++kept) {
    try {
      AlarmEvent e = Event(kT + kept, kT + kept, 950, "operator", kT + kept);
      e.machine = std::string(200, 'M');  // fills the disk sooner
      log.Keep(e);
    } catch (const Failure& f) {
      failure = f;
      break;
    }
  }
  ASSERT_EQ(failure.number, kDiskError) << failure.description;
  EXPECT_GT(kept, 0);
  SqliteAlarmLog reader = Log(path);
  // Every event kept is there whole; the one that failed is not.
  try {
    const auto stored = reader.Load(200000);
    EXPECT_EQ(static_cast<int>(stored.size()), kept);
  } catch (const Failure& f) {
    // A full disk may not even take a reader's index of the log; the file itself must still be sound.
    EXPECT_EQ(f.number, kDiskError) << f.description;
  }
}

TEST_F(AlarmLogTest, AReadOnlyDiskFailsEveryWrite) {
  testing_support::SmallDisk disk;
  if (const std::string why = disk.Mount(dir.path() / "disk", 1024 * 1024); !why.empty()) GTEST_SKIP() << why;
  const std::string path = dir / "disk/alarms.db";
  {
    SqliteAlarmLog log = Log(path);
    log.Keep(Event(kT));
  }
  if (const std::string why = disk.MakeReadOnly(); !why.empty()) GTEST_SKIP() << why;
  SqliteAlarmLog log = Log(path);
  try {
    log.Keep(Event(kT + 1));
    ADD_FAILURE() << "kept on a read-only disk";
  } catch (const Failure& f) {
    EXPECT_TRUE(f.number == kReadOnly || f.number == kCannotOpen) << f.number << " " << f.description;
  }
}

// A file removed while the panel runs would take the writes into nowhere: the log says so once, then makes the
// file anew, so that the panel writes again what it holds.
TEST_F(AlarmLogTest, AFileRemovedWhileInUseIsMadeAnew) {
  SqliteAlarmLog log = Log();
  log.Keep(Event(kT));
  std::filesystem::remove(Path());
  std::filesystem::remove(Path() + "-wal");
  std::filesystem::remove(Path() + "-shm");
  try {
    log.Keep(Event(kT + 1));
    ADD_FAILURE() << "kept into a removed file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, kFileNotFound) << f.description;
  }
  log.Keep(Event(kT + 2));
  ASSERT_TRUE(std::filesystem::exists(Path()));
  EXPECT_EQ(log.Load(10).size(), 1u);
}

// A panel killed in the middle of its writes leaves every event as it was before a write or after it.
TEST_F(AlarmLogTest, AWriterKilledAtAnyMomentLeavesTheFileIntact) {
  std::mt19937 random(23);
  std::size_t stored_at_last = 0;
  for (std::int64_t kill = 0; kill < 12; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SqliteAlarmLog log = Log();
      // Each event's fields tell one another: until, peak and the acknowledgement follow from since.
      for (std::int64_t i = 0;; ++i) {
        const std::int64_t since = kT + kill * 1000000000 + i * 1000;
        log.Keep(Event(since, since + 7, static_cast<double>(since % 1000 + 900), "operator", since + 9));
        log.Keep(Event(since + 1));
        log.Acknowledge("A", 3, since + 1, "technician", since + 5);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 80));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    SqliteAlarmLog log = Log();
    std::vector<AlarmEvent> stored;
    try {
      stored = log.Load(1000000);
    } catch (const Failure& f) {
      FAIL() << f.description;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
    for (const AlarmEvent& e : stored) {
      SCOPED_TRACE(Text(e));
      if (e.Cleared()) {
        EXPECT_EQ(*e.until_ms, e.since_ms + 7);
        EXPECT_EQ(e.acked_by, "operator");
      } else {
        EXPECT_TRUE(!e.Acknowledged() || e.acked_by == "technician");
      }
    }
    EXPECT_GE(stored.size(), stored_at_last);
    stored_at_last = stored.size();
  }
  EXPECT_GT(stored_at_last, 0u);
}

}  // namespace
}  // namespace pressidor::sqlite

namespace pressidor::host {
namespace {

using namespace std::chrono_literals;

// The alarms go on from memory while their file cannot be written, say so, keep trying, and once it can be
// written again it gets everything they hold.
TEST_F(AlarmFixture, WithoutItsFileTheAlarmsGoOnFromMemoryAndSaySo) {
  settings.on_delay = 0ms;
  std::ofstream(LogPath()) << std::string(8192, 'x');  // damaged
  Make();
  EXPECT_FALSE(alarms().HistoryKept());
  Actual("A", 3, Value::Integer(950));
  Tick();
  EXPECT_EQ(Code(alarms(), "A", 3), "A");
  EXPECT_EQ(alarms().Header().kind, HeaderAlarm::Kind::Newest);
  EXPECT_NE(alarms().HistoryProblem().find("damaged"), std::string::npos) << alarms().HistoryProblem();
  ASSERT_EQ(alarms().Acknowledge("operator", 2, "A", 3).outcome, AckOutcome::Done);
  const auto done = trail.EntriesOf(kAuditAlarmAck, kAuditDone);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_NE(done[0].detail.find("not kept in the alarm history"), std::string::npos) << done[0].detail;
  EXPECT_EQ(reports.size(), 1u) << Reports();  // said once
  // The file is repaired (here: removed, to be made anew); within the next tries it holds the event.
  std::filesystem::remove(LogPath());
  for (int i = 0; i < 12 && !alarms().HistoryKept(); ++i) Tick();
  EXPECT_TRUE(alarms().HistoryKept()) << alarms().HistoryProblem();
  sqlite::SqliteAlarmLog reader(LogPath().string());
  const auto stored = reader.Load(10);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].acked_by, "operator");
}

// A file removed under the panel is made anew and gets every event the alarms hold, not only the next change.
TEST_F(AlarmFixture, AFileRemovedWhileInUseGetsEverythingAgain) {
  settings.on_delay = 0ms;
  Make();
  Actual("A", 3, Value::Integer(950));
  Tick();
  ASSERT_TRUE(std::filesystem::exists(LogPath()));
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(LogPath().string() + end);
  Actual("B", 1, Value::Integer(800));
  Tick();  // a change: the file is found gone
  EXPECT_FALSE(alarms().HistoryKept());
  for (int i = 0; i < 12 && !alarms().HistoryKept(); ++i) Tick();
  ASSERT_TRUE(alarms().HistoryKept()) << alarms().HistoryProblem();
  sqlite::SqliteAlarmLog reader(LogPath().string(), [this] { return wall; });
  EXPECT_EQ(reader.Load(10).size(), 2u);
}

}  // namespace
}  // namespace pressidor::host
