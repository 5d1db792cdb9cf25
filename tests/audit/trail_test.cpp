// The audit trail in its SQLite file: the chain of hashes, what Verify finds when someone changes the file,
// and a writer killed in the middle of its work.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/failure.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "tests/files/temp_dir.h"
#include "tests/support/exec_sql.h"

namespace pressidor::sqlite {
namespace {

// Exercises the audit trail's SQLite file through three entry points: SqliteAuditTrail appends,
// ReadAuditTrail lists and VerifyAuditTrail judges the chain of hashes. Each test works on a path
// in its own temporary directory, and WriteThree gives many of them the same three entries. The
// tamper cases change those entries with raw SQL, which first has to drop the triggers that
// protect the rows. The last test lets child processes write to one file until they are killed,
// then verifies and extends what they left.
AuditEntry Entry(const std::string& time, const std::string& kind, const std::string& machine, int gauge,
                 const std::string& old_value, const std::string& new_value) {
  AuditEntry e;
  e.time = time;
  e.kind = kind;
  e.machine = machine;
  e.gauge = gauge;
  e.old_value = old_value;
  e.new_value = new_value;
  e.user = "technician";
  e.level = 5;
  e.panel = "panel-1";
  return e;
}

struct TrailTest : ::testing::Test {
  testing::TempDir dir;
  std::string path = dir / "audit.db";

  // Three entries: a login, a setpoint on A and a setpoint on B.
  void WriteThree() {
    // The trail object ends with this function, so no writer is left when a test reads or alters
    // the file.
    SqliteAuditTrail trail(path);
    trail.Append(Entry("2024-05-01T08:00:00.000Z", kAuditLogin, "A", 0, "0", "5"));
    trail.Append(Entry("2024-05-01T08:01:00.000Z", kAuditSetpoint, "A", 2, "400", "450"));
    trail.Append(Entry("2024-05-01T09:00:00.000Z", kAuditSetpoint, "B", 1, "450", "460"));
  }
};

TEST_F(TrailTest, EntriesComeBackWholeAndChained) {
  WriteThree();
  const auto entries = ReadAuditTrail(path);
  ASSERT_EQ(entries.size(), 3u);
  // The first entry has no predecessor to link to, so it carries a fixed start value instead.
  EXPECT_EQ(entries[0].previous_hash, kAuditGenesisHash);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].seq, static_cast<std::int64_t>(i) + 1);
    // The hash covers the number, the fields and the previous hash. Entry 3 thus depends on entry
    // 2 and, through it, on entry 1.
    EXPECT_EQ(entries[i].hash, AuditEntryHash(entries[i].seq, entries[i].entry, entries[i].previous_hash));
    if (i > 0) {
      EXPECT_EQ(entries[i].previous_hash, entries[i - 1].hash);
    }
  }
  const AuditEntry& e = entries[1].entry;
  EXPECT_EQ(e.time, "2024-05-01T08:01:00.000Z");
  // Written out instead of using kAuditSetpoint, so a change of the stored word fails here.
  EXPECT_EQ(e.kind, "setpoint");
  EXPECT_EQ(e.machine, "A");
  EXPECT_EQ(e.gauge, 2);
  EXPECT_EQ(e.old_value, "400");
  EXPECT_EQ(e.new_value, "450");
  EXPECT_EQ(e.user, "technician");
  EXPECT_EQ(e.level, 5);
  EXPECT_EQ(e.panel, "panel-1");

  const AuditVerdict v = VerifyAuditTrail(path);
  EXPECT_TRUE(v.intact) << v.problem;
  EXPECT_EQ(v.entries, 3);
  EXPECT_EQ(v.last_hash, entries[2].hash);
}

TEST_F(TrailTest, ListsBySinceAndMachine) {
  WriteThree();
  // The shortened time still admits entry 2, as "2024-05-01T08:01" sorts before
  // "2024-05-01T08:01:00.000Z". Entry 1 at 08:00 drops out, which leaves two.
  EXPECT_EQ(ReadAuditTrail(path, {"2024-05-01T08:01", std::nullopt}).size(), 2u);
  EXPECT_EQ(ReadAuditTrail(path, {std::nullopt, "B"}).size(), 1u);
  // Both conditions must hold: the entries of A are from 08:00 and 08:01, and the one after 08:30
  // belongs to B.
  EXPECT_EQ(ReadAuditTrail(path, {"2024-05-01T08:30", "A"}).size(), 0u);
  EXPECT_EQ(ReadAuditTrail(path, {std::nullopt, "a"}).size(), 0u);  // designations are exact
}

// A panel begins every trail with its genesis entry, so one that holds none was emptied or never begun.
TEST_F(TrailTest, AnEmptyTrailIsBroken) {
  { SqliteAuditTrail trail(path); }
  const AuditVerdict v = VerifyAuditTrail(path);
  EXPECT_FALSE(v.intact);
  EXPECT_EQ(v.first_broken, 1);
  EXPECT_EQ(v.entries, 0);
  EXPECT_EQ(v.last_hash, "");
}

TEST_F(TrailTest, AGenesisEntryNamesWhoBeganTheTrail) {
  {
    SqliteAuditTrail trail(path);
    AuditEntry genesis = Entry("2024-05-01T07:00:00.000Z", kAuditGenesis, "", 0, "", "1.0");
    genesis.detail = "project /srv/press";
    trail.Append(genesis);
  }
  WriteThree();
  const AuditVerdict v = VerifyAuditTrail(path);
  EXPECT_TRUE(v.intact) << v.problem;
  EXPECT_TRUE(v.genesis);
  EXPECT_EQ(v.begun, "project /srv/press, by panel panel-1 at 2024-05-01T07:00:00.000Z");
}

// A trail begun before entries had a phase keeps verifying after the panel added the columns, and goes on.
TEST_F(TrailTest, ATrailWithoutPhasesKeepsItsHashes) {
  testing_support::ExecSql(
      path,
      "CREATE TABLE audit (seq INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, kind TEXT NOT NULL, "
      "machine TEXT NOT NULL, gauge INTEGER NOT NULL, old_value TEXT NOT NULL, new_value TEXT NOT NULL, user TEXT "
      "NOT NULL, level INTEGER NOT NULL, panel TEXT NOT NULL, detail TEXT NOT NULL, previous_hash TEXT NOT NULL, "
      "hash TEXT NOT NULL)",
      true);
  AuditEntry old = Entry("2024-05-01T08:00:00.000Z", kAuditLogin, "A", 0, "0", "5");
  const std::string hash = AuditEntryHash(1, old, kAuditGenesisHash);
  testing_support::ExecSql(path,
                           "INSERT INTO audit VALUES (1, '2024-05-01T08:00:00.000Z', 'login', 'A', 0, '0', "
                           "'5', 'technician', 5, 'panel-1', '', '" +
                               kAuditGenesisHash + "', '" + hash + "')");
  EXPECT_TRUE(VerifyAuditTrail(path).intact);
  AuditEntry next = Entry("2024-05-01T09:00:00.000Z", kAuditSetpoint, "A", 1, "1", "2");
  next.phase = kAuditIntent;
  const AuditHead head = SqliteAuditTrail(path).Append(next);
  EXPECT_EQ(head.entries, 2);
  const AuditVerdict v = VerifyAuditTrail(path);
  EXPECT_TRUE(v.intact) << v.problem;
  EXPECT_FALSE(v.genesis);
  EXPECT_EQ(v.last_hash, head.hash);
  EXPECT_EQ(ReadAuditTrail(path).at(1).entry.phase, "intent");
}

// The panel's own connection, and anyone else's that leaves the triggers in place, cannot change a row.
TEST_F(TrailTest, RowsCannotBeChangedInPlace) {
  WriteThree();
  // A bare SQLite connection that knows nothing of the trail class, so the refusal has to come
  // from the file itself.
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
  // A trigger that aborts a statement yields SQLITE_CONSTRAINT, while a misspelt table would yield
  // SQLITE_ERROR. The exact code therefore shows that a rule refused the change.
  EXPECT_EQ(SQLITE_CONSTRAINT, sqlite3_exec(db, "UPDATE audit SET new_value = '999'", nullptr, nullptr, nullptr));
  EXPECT_EQ(SQLITE_CONSTRAINT, sqlite3_exec(db, "DELETE FROM audit", nullptr, nullptr, nullptr));
  sqlite3_close(db);
  EXPECT_TRUE(VerifyAuditTrail(path).intact);
}

// A trigger planted in the file would run with the panel's appends, adding a forged entry after each; the
// panel's connections run none, so the trail holds what was appended and nothing else.
TEST_F(TrailTest, TriggersPlantedInTheFileDoNotRun) {
  { SqliteAuditTrail trail(path); }
  testing_support::ExecSql(path,
                           "CREATE TRIGGER forge AFTER INSERT ON audit BEGIN "
                           "INSERT INTO audit (time, kind, machine, gauge, old_value, new_value, user, level, panel, "
                           "detail, previous_hash, hash) VALUES ('x', 'bounds', 'A', 1, '5', '0', 'technician', 5, "
                           "'panel-1', '', '', ''); END;");
  WriteThree();
  const auto entries = ReadAuditTrail(path);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].entry.new_value, "460");
  EXPECT_TRUE(VerifyAuditTrail(path).intact);
}

// One way to alter the file and the verdict it must bring. The SQL comes from a function of the
// path because RehashedEdit has to read the stored hashes first; says need only be a part of the
// reported problem.
struct TamperCase {
  const char* name;
  std::function<std::string(const std::string& path)> sql;  // run after the triggers are dropped
  std::int64_t first_broken;
  const char* says;
};
void PrintTo(const TamperCase& c, std::ostream* os) { *os << c.name; }

// Entry 2 changed, with its own hash made to fit again: only the next entry's link gives it away.
std::string RehashedEdit(const std::string& path) {
  auto entries = ReadAuditTrail(path);
  entries[1].entry.new_value = "999";
  // The number and the previous hash stay as they were, so entry 2 fits in itself and to entry 1.
  // Entry 3 still holds the old hash of entry 2, and the verdict must blame entry 2 for that, not
  // entry 3.
  const std::string hash = AuditEntryHash(2, entries[1].entry, entries[1].previous_hash);
  return "UPDATE audit SET new_value = '999', hash = '" + hash + "' WHERE seq = 2";
}

const TamperCase kTamperCases[] = {
    {"EditedValue", [](const std::string&) { return "UPDATE audit SET new_value = '999' WHERE seq = 2"; }, 2,
     "entry 2 was changed"},
    {"EditedUser", [](const std::string&) { return "UPDATE audit SET user = 'operator' WHERE seq = 3"; }, 3,
     "entry 3 was changed"},
    {"EditedAndRehashed", RehashedEdit, 2, "entry 2 was changed"},
    {"FirstDeleted", [](const std::string&) { return "DELETE FROM audit WHERE seq = 1"; }, 1, "entry 1 is missing"},
    {"MiddleDeleted", [](const std::string&) { return "DELETE FROM audit WHERE seq = 2"; }, 2, "entry 2 is missing"},
    {"LastDeleted", [](const std::string&) { return "DELETE FROM audit WHERE seq = 3"; }, 3, "entry 3 is missing"},
    {"AllDeleted", [](const std::string&) { return "DELETE FROM audit"; }, 1, "entry 1 is missing"},
    {"LengthRecordRemoved", [](const std::string&) { return "DELETE FROM sqlite_sequence"; }, 1,
     "record of its length"},
    {"Swapped",
     [](const std::string&) {
       return "UPDATE audit SET seq = 10 WHERE seq = 1; UPDATE audit SET seq = 1 WHERE seq = 2; "
              "UPDATE audit SET seq = 2 WHERE seq = 10";
     },
     1, "entry 1 was changed after it was written or is out of place"},
    // The first entry out of place is named, not the one before it.
    {"SwappedLater",
     [](const std::string&) {
       return "UPDATE audit SET seq = 10 WHERE seq = 2; UPDATE audit SET seq = 2 WHERE seq = 3; "
              "UPDATE audit SET seq = 3 WHERE seq = 10";
     },
     2, "entry 2 was changed after it was written or is out of place"},
    {"Forged",
     [](const std::string&) {
       return "INSERT INTO audit (seq, time, kind, machine, gauge, old_value, new_value, user, level, panel, detail, "
              "previous_hash, hash) VALUES (4, '2024-05-01T10:00:00.000Z', 'login', '', 0, '0', '5', 'x', 5, 'p', '', "
              "'00', '00')";
     },
     4, "entry 4 was changed"},
};

// TrailTest is already a googletest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TamperTest : public TrailTest, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(TamperTest, VerifyNamesTheFirstBrokenEntry) {
  WriteThree();
  // Built before anything is altered, as RehashedEdit computes its hash from the untouched
  // entries.
  const std::string sql = GetParam().sql(path);
  testing_support::ExecSql(path, "DROP TRIGGER audit_no_update; DROP TRIGGER audit_no_delete; " + sql);
  const AuditVerdict v = VerifyAuditTrail(path);
  EXPECT_FALSE(v.intact);
  EXPECT_EQ(v.first_broken, GetParam().first_broken) << v.problem;
  EXPECT_NE(v.problem.find(GetParam().says), std::string::npos) << v.problem;
}

INSTANTIATE_TEST_SUITE_P(Trail, TamperTest, ::testing::ValuesIn(kTamperCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the chain alone cannot see, a head kept outside the trail can: the tail cut with the length record
// fitted, or the whole file replaced by another trail.
TEST_F(TrailTest, AHeadKeptOutsideFindsACutTailAndAReplacedTrail) {
  WriteThree();
  const AuditHead head{3, VerifyAuditTrail(path).last_hash};
  struct Row {
    const char* name;
    std::function<void()> tamper;
    bool intact_alone;  // what the chain says without the head
    const char* says;   // with the head
  } rows[] = {
      {"Untouched", [] {}, true, ""},
      {"TailCut",
       [&] {
         testing_support::ExecSql(path,
                                  "DROP TRIGGER audit_no_delete; DELETE FROM audit WHERE seq > 1; "
                                  "UPDATE sqlite_sequence SET seq = 1 WHERE name = 'audit'");
       },
       true, "the trail ends after 1 entries, but the head kept outside it names entry 3"},
      {"Replaced",
       [&] {
         std::filesystem::remove(path);
         SqliteAuditTrail other(path);
         for (int i = 0; i < 4; ++i)
           other.Append(Entry("2024-05-02T08:00:00.000Z", kAuditLogin, "A", 0, "0", std::to_string(i)));
       },
       true, "entry 3 does not carry the hash that the head kept outside the trail names"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.tamper();
    EXPECT_EQ(VerifyAuditTrail(path).intact, row.intact_alone);
    for (const AuditHead& given : {head, AuditHead{0, head.hash}}) {
      const AuditVerdict v = VerifyAuditTrail(path, given);
      EXPECT_EQ(v.intact, std::string(row.says).empty()) << v.problem;
      if (v.intact) {
        EXPECT_EQ(v.head_at, 3);
      } else if (given.entries == 3) {
        EXPECT_NE(v.problem.find(row.says), std::string::npos) << v.problem;
      } else {
        EXPECT_NE(v.problem.find("no entry carries the hash"), std::string::npos) << v.problem;
      }
    }
  }
}

// Heads kept in two places (a head file, a broker's copy) must both hold: the verdict names the one that does not.
TEST_F(TrailTest, EveryHeadKeptApartMustHold) {
  WriteThree();
  const auto stored = ReadAuditTrail(path);
  const AuditHead second{2, stored.at(1).hash}, last{3, stored.at(2).hash};
  const struct {
    const char* name;
    std::vector<AuditHead> heads;
    int broken_head;   // -1: intact
    const char* says;  // with a broken head
  } rows[] = {
      {"BothHeld", {second, last}, -1, ""},
      {"TheOtherBeyondTheTrail", {last, {5, last.hash}}, 1, "the trail ends after 3 entries, but the head"},
      {"TheOtherDisagrees", {last, {2, last.hash}}, 1, "entry 2 does not carry the hash that the head"},
      {"TheFirstDisagrees", {{1, last.hash}, second}, 0, "entry 1 does not carry the hash that the head"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const AuditVerdict v = VerifyAuditTrail(path, row.heads);
    EXPECT_EQ(v.intact, row.broken_head < 0) << v.problem;
    EXPECT_EQ(v.broken_head, row.broken_head);
    if (v.intact) {
      EXPECT_EQ(v.heads_at, (std::vector<std::int64_t>{2, 3}));
    }
    EXPECT_NE(v.problem.find(row.says), std::string::npos) << v.problem;
  }
}

TEST_F(TrailTest, TwoWritersKeepOneChain) {
  // Both writers stay open and take turns: second appends at i = 0, 3, 6 and 9, first at the
  // others. At i = 3 second must link to an entry of first, so a writer that relied on the last
  // hash it wrote itself would break the chain.
  SqliteAuditTrail first(path), second(path);
  for (int i = 0; i < 10; ++i) {
    (i % 3 ? first : second)
        .Append(
            Entry("2024-05-01T08:00:0" + std::to_string(i) + ".000Z", kAuditLogin, "A", 0, "0", std::to_string(i % 6)));
  }
  const AuditVerdict v = VerifyAuditTrail(path);
  EXPECT_TRUE(v.intact) << v.problem;
  EXPECT_EQ(v.entries, 10);
}

TEST_F(TrailTest, UnusableFilesFail) {
  EXPECT_THROW(ReadAuditTrail(dir / "none.db"), Failure);
  EXPECT_THROW(VerifyAuditTrail(dir / "none.db"), Failure);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));  // reading never creates one
  EXPECT_THROW(SqliteAuditTrail(dir.path().string()), Failure);
  dir.Write("text.db", "this is no database, only text that is long enough to be read as a header of one");
  // SQLite can open a file without looking at its content, so the constructor must touch the
  // content for the failure to come here and not at the first append.
  EXPECT_THROW(SqliteAuditTrail(dir / "text.db"), Failure);
}

// A writer killed at any moment leaves a trail whose every entry is whole and chained, and that takes the
// next entry.
TEST_F(TrailTest, AKilledWriterLeavesAVerifiableTrail) {
  // The rounds share one file, so from the second on the writer continues a trail that a killed
  // writer left behind.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child opens its own connection after the fork, as SQLite connections must not be
      // carried across one. No exception may lead it back into the test runner, and _exit skips
      // the exit handlers inherited from the parent. Status 3 then shows that it ended without the
      // signal.
      try {
        SqliteAuditTrail trail(path);
        for (int i = 0;; ++i)
          trail.Append(Entry("2024-05-01T08:00:00.000Z", kAuditSetpoint, "A", 1 + i % 8, std::to_string(i),
                             std::to_string(i + 1)));
      } catch (...) {
      }
      ::_exit(3);
    }
    // Killed once it is well under way, at a moment that differs from round to round.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      // In the first round the file may not exist yet or not be ready; that Failure only means
      // trying again until the deadline.
      try {
        if (!ReadAuditTrail(path).empty()) break;
      } catch (const Failure&) {
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the writer wrote nothing";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Gives 3, 10, 17, 24 and 31 milliseconds over the five rounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << status;
    AuditVerdict v;
    // A Failure means that the file cannot be read at all, which is reported apart from a trail
    // that reads but is broken.
    try {
      v = VerifyAuditTrail(path);
    } catch (const Failure& f) {
      FAIL() << f.description;
    }
    EXPECT_TRUE(v.intact) << v.problem;
    const auto before = v.entries;
    // A temporary writer that opens the file as the kill left it, appends one entry and is gone at
    // the end of the statement. The count must then grow by exactly one.
    SqliteAuditTrail(path).Append(Entry("2024-05-01T09:00:00.000Z", kAuditLogout, "A", 0, "5", "0"));
    v = VerifyAuditTrail(path);
    EXPECT_TRUE(v.intact) << v.problem;
    EXPECT_EQ(v.entries, before + 1);
  }
}

}  // namespace
}  // namespace pressidor::sqlite
