// The audit trail as the panel meets it on a real machine: an sqlite3 shell reading it or holding it, a disk
// that fills up, a folder that is read-only; and the setpoint that must not reach the HMI when its intent
// cannot be committed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_variables.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_errors.h"
#include "tests/files/temp_dir.h"
#include "tests/support/small_disk.h"

namespace pressidor::sqlite {
namespace {

AuditEntry Setpoint(int i) {
  AuditEntry e;
  e.time = "2024-05-01T08:00:00.000Z";
  e.kind = kAuditSetpoint;
  e.machine = "A";
  e.gauge = 1 + i % 8;
  e.old_value = std::to_string(i);
  e.new_value = std::to_string(i + 1);
  e.user = "operator";
  e.level = 2;
  e.panel = "panel-1";
  e.phase = kAuditIntent;
  return e;
}

// An sqlite3 shell on the file, fed on its standard input; it answers each statement on its standard output.
class Shell {
 public:
  explicit Shell(const std::string& path) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execlp("sqlite3", "sqlite3", "-batch", path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
  }
  ~Shell() {
    if (to_) std::fclose(to_);
    if (from_) std::fclose(from_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Runs the SQL and returns the first line it printed.
  std::string Run(const std::string& sql) {
    std::fputs((sql + "\n").c_str(), to_);
    std::fflush(to_);
    char line[256] = {};
    if (!std::fgets(line, sizeof line, from_)) return "";
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

struct TrailConditions : ::testing::Test {
  pressidor::testing::TempDir dir;
  std::string path = dir / "audit.db";
};

// A reader that holds the file for as long as it likes (a backup, a verify, an sqlite3 shell left open)
// never holds an append up.
TEST_F(TrailConditions, AReaderHoldingTheTrailDoesNotBlockAppends) {
  SqliteAuditTrail trail(path);
  trail.Append(Setpoint(0));
  Shell reader(path);
  ASSERT_EQ(reader.Run("BEGIN; SELECT count(*) FROM audit;"), "1");
  for (int i = 1; i <= 50; ++i) trail.Append(Setpoint(i));
  EXPECT_EQ(reader.Run("SELECT count(*) FROM audit;"), "1");  // its snapshot, while the trail went on
  const AuditVerdict v = VerifyAuditTrail(path);
  EXPECT_EQ(v.entries, 51);
}

// A writer that holds the file makes the append fail after the short busy timeout, having stored nothing;
// once it lets go, the trail goes on.
TEST_F(TrailConditions, AWriterHoldingTheTrailFailsTheAppendAsLocked) {
  SqliteAuditTrail trail(path);
  trail.Append(Setpoint(0));
  {
    Shell writer(path);
    ASSERT_EQ(writer.Run("BEGIN IMMEDIATE; SELECT 'held';"), "held");
    try {
      trail.Append(Setpoint(1));
      ADD_FAILURE() << "appended past a writer's lock";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, kLocked);
      EXPECT_NE(f.description.find(std::to_string(kAuditBusyTimeoutMs) + " ms"), std::string::npos) << f.description;
    }
  }
  EXPECT_EQ(trail.Append(Setpoint(1)).entries, 2);
  EXPECT_EQ(VerifyAuditTrail(path).entries, 2);
}

// Variables in a plain map, counting the writes that reached them.
struct MapVariables : HmiVariables {
  std::map<std::string, Value> values;
  int writes = 0;
  Value Read(const std::string& name) override { return values.at(name); }
  void Write(const std::string& name, const Value& value, std::int16_t&) override {
    ++writes;
    values[name] = value;
  }
};

// On a disk that is full the entry fails whole, the trail stays intact, and a setpoint whose intent it cannot
// take never reaches the HMI.
TEST_F(TrailConditions, AFullDiskRefusesTheEntryAndTheChange) {
  testing_support::SmallDisk disk;
  if (const std::string why = disk.Mount(dir.path() / "disk", 96 * 1024); !why.empty()) GTEST_SKIP() << why;
  const std::string on_disk = dir / "disk/audit.db";
  SqliteAuditTrail trail(on_disk);
  std::int64_t stored = 0;
  Failure failure;
  for (int i = 0; i < 100000; ++i) {
    try {
      stored = trail.Append(Setpoint(i)).entries;
    } catch (const Failure& f) {
      failure = f;
      break;
    }
  }
  ASSERT_EQ(failure.number, kDiskError) << failure.description;
  EXPECT_GT(stored, 0);

  audit::AuditWriter writer(trail, "panel-1");
  MapVariables hmi;
  const std::string setpoints = "Ch1.A_T_pressidor<.mA_druk_soll>";
  hmi.values[setpoints] = Value::Array({Value::Double(10)});
  audit::AuditedVariables audited(hmi, writer);
  audited.Read(setpoints);
  std::int16_t status = 0;
  EXPECT_THROW(audited.Write(setpoints, Value::Array({Value::Double(99)}), status), Failure);
  EXPECT_EQ(hmi.writes, 0);
  EXPECT_EQ(hmi.values[setpoints], Value::Array({Value::Double(10)}));

  const AuditVerdict v = VerifyAuditTrail(on_disk);
  EXPECT_EQ(v.entries, stored);
  EXPECT_EQ(v.first_broken, 0) << v.problem;
}

// A trail file that is writable in a folder that is not cannot keep its log beside it: it is refused at once,
// never taken in a mode where every entry then fails.
TEST_F(TrailConditions, AWritableTrailInAReadOnlyFolderIsRefused) {
  testing_support::SmallDisk disk;
  if (const std::string why = disk.Mount(dir.path() / "disk", 1024 * 1024); !why.empty()) GTEST_SKIP() << why;
  const std::string on_disk = dir / "disk/audit.db";
  {
    SqliteAuditTrail trail(on_disk);
    trail.Append(Setpoint(0));
  }
  if (const std::string why = disk.MakeReadOnlyKeeping(on_disk); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(::access(on_disk.c_str(), W_OK), 0);
  try {
    SqliteAuditTrail trail(on_disk);
    ADD_FAILURE() << "opened for writing in a read-only folder";
  } catch (const Failure& f) {
    EXPECT_TRUE(f.number == kReadOnly || f.number == kCannotOpen) << f.number << " " << f.description;
  }
  try {
    EXPECT_EQ(ReadAuditTrail(on_disk).size(), 1u);  // still readable
  } catch (const Failure& f) {
    ADD_FAILURE() << f.description;
  }
}

}  // namespace
}  // namespace pressidor::sqlite
