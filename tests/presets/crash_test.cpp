// A write-back that dies half-way, in a child process killed at a chosen point: the file must afterwards
// hold either every old value or every new one, and pass SQLite's integrity check.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

// --- Kills the process just before its n-th write, sync, truncate or delete of any file SQLite touches.
int g_kill_at = 0;
// Counted from InstallShim on. It runs in the forked child, so the parent's count stays at 0 and
// every child starts afresh.
int g_operations = 0;
// SQLite keeps a pointer to a registered VFS instead of a copy, so this must live as long as any
// connection may use it.
sqlite3_vfs g_shim{};
sqlite3_vfs* g_real = nullptr;

// SIGKILL cannot be caught, so no destructor or SQLite cleanup runs, while whatever was already
// written stays in the file. With g_kill_at 1 the first counted operation never happens; with a
// number beyond the last operation the process runs to its end.
void Step() {
  if (++g_operations == g_kill_at) ::kill(::getpid(), SIGKILL);
}

// What SQLite sees as its open file. base must stay the first member, because SQLite hands back a
// sqlite3_file pointer that Real() casts to this struct.
struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int ShimClose(sqlite3_file* f) { return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK; }
int ShimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
// Step() comes before the forwarded call here and in the truncate, sync and delete below, so the
// operation at which the process dies is not carried out. Reads, locks and queries pass through
// uncounted.
int ShimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  Step();
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  Step();
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShimSync(sqlite3_file* f, int flags) {
  Step();
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int ShimSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int ShimLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int ShimUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int ShimCheck(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int ShimControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int ShimSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int ShimCaps(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1 only: no shared memory, so the default rollback journal is what runs.
const sqlite3_io_methods kShimMethods = {1,        ShimClose,  ShimRead,  ShimWrite,   ShimTruncate, ShimSync, ShimSize,
                                         ShimLock, ShimUnlock, ShimCheck, ShimControl, ShimSector,   ShimCaps, nullptr,
                                         nullptr,  nullptr,    nullptr,   nullptr,     nullptr};

int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  auto* shim = reinterpret_cast<ShimFile*>(f);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  // Cleared first so that, after a failed open, a null here reliably means there is nothing to
  // close.
  shim->real->pMethods = nullptr;
  const int rc = g_real->xOpen(g_real, name, shim->real, flags, out_flags);
  // SQLite calls xClose whenever pMethods is set, even if the open failed, so the shim shows
  // methods just when the real file has some.
  f->pMethods = shim->real->pMethods ? &kShimMethods : nullptr;
  return rc;
}

// A kill before this leaves the journal in place, and the next connection rolls the old values
// back from it; once the journal is gone, the new values stand.
int ShimDelete(sqlite3_vfs*, const char* name, int sync_dir) {
  Step();  // deleting the journal is the commit itself
  return g_real->xDelete(g_real, name, sync_dir);
}

void InstallShim(int kill_at) {
  // Must come before the registration below, which makes the shim the default: looked up later,
  // g_real would be the shim itself and each call would forward to itself without end.
  g_real = sqlite3_vfs_find(nullptr);
  g_shim = *g_real;
  g_shim.zName = "crash-shim";
  // SQLite allocates this many bytes per open file: the ShimFile, 16 bytes with 64-bit pointers,
  // and right behind it the space the real VFS asks for.
  g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
  g_shim.xOpen = ShimOpen;
  g_shim.xDelete = ShimDelete;
  g_kill_at = kill_at;
  g_operations = 0;
  sqlite3_vfs_register(&g_shim, 1);
}

// --- Kills the process after the n-th row stored.
class KillingEngine : public DatabaseEngine {
 public:
  KillingEngine(DatabaseEngine& real, int kill_after_rows) : real_(real), kill_after_(kill_after_rows) {}
  // Wraps what the real engine returns, and Db does the same for recordsets, so each Update
  // reaches the counter. The wrappers hold a reference to this engine, which must outlive them.
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override {
    return std::make_unique<Db>(real_.OpenDatabase(path), *this);
  }

 private:
  struct Rs : Recordset {
    std::unique_ptr<Recordset> r;
    KillingEngine& e;
    Rs(std::unique_ptr<Recordset> real, KillingEngine& engine) : r(std::move(real)), e(engine) {}
    bool EOF_() override { return r->EOF_(); }
    void MoveNext() override { r->MoveNext(); }
    Value Field(const std::string& c) override { return r->Field(c); }
    Value Bookmark() override { return r->Bookmark(); }
    void MoveToBookmark(const Value& b) override { r->MoveToBookmark(b); }
    void Edit() override { r->Edit(); }
    void SetField(const std::string& c, const Value& v) override { r->SetField(c, v); }
    void ExpectField(const std::string& c, const Value& v) override { r->ExpectField(c, v); }
    void Update() override {
      r->Update();
      // The row has been handed to the real recordset by now, but the transaction around it is
      // still open.
      if (++e.rows_ == e.kill_after_) ::kill(::getpid(), SIGKILL);
    }
    void Close() override { r->Close(); }
  };
  struct Db : Database {
    std::unique_ptr<Database> d;
    KillingEngine& e;
    Db(std::unique_ptr<Database> real, KillingEngine& engine) : d(std::move(real)), e(engine) {}
    std::unique_ptr<Recordset> OpenPresets(const std::optional<std::string>& m) override {
      return std::make_unique<Rs>(d->OpenPresets(m), e);
    }
    void BeginTrans() override { d->BeginTrans(); }
    void CommitTrans() override { d->CommitTrans(); }
    void Rollback() override { d->Rollback(); }
    void Close() override { d->Close(); }
  };
  DatabaseEngine& real_;
  int kill_after_;
  // Kept in the engine, not the recordset, so the count runs on across everything opened through
  // it.
  int rows_ = 0;
};

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);  // rolls a hot journal back
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  // The text belongs to the statement and is copied before the finalize. "?" stands for a check
  // that gave no row at all, as when the file could not be opened.
  std::string result = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "?";
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

class PresetCrashTest : public PresetTest {
 protected:
  void SetUp() override {
    MakeDatabase();
    std::string sql = "BEGIN;";
    // Every fourth row, i = 3, 7 up to 39, belongs to B: 10 rows that must stay untouched among 30
    // of A.
    for (int i = 0; i < 40; ++i)
      sql +=
          "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass) "
          "VALUES ('" +
          std::string(i % 4 == 3 ? "B" : "A") + "', 'V', " + std::to_string(i) + ", 1000, 0, 500, 100, 1);";
    ExecSql(DbPath(), sql + "COMMIT;");
    before_ = DumpRows(DbPath());
    pristine_ = FileBytes(DbPath());
  }

  // Runs load, change and write-back in a child; true when the child was killed before it finished.
  bool WriteBackInChild(const std::function<void()>& prepare_child) {
    // The child inherits unflushed output and could print it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Switches the engine or installs the shim in the child's memory only; the parent goes on
      // checking the file through the ordinary ones.
      prepare_child();
      const int n = Load("A");
      for (int k = 0; k < n; ++k) {
        // 777 and 4 differ from the stored 500 and 1, so each row written shows up in the dump.
        service_.Presets[static_cast<std::size_t>(k)].Max = 777;
        service_.Presets[static_cast<std::size_t>(k)].Pass = 4;
      }
      // The child then leaves through _exit, which skips the test framework's own shutdown; code 0
      // means no report and all 30 rows loaded.
      Store();
      ::_exit(Reports().empty() && n == 30 ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
      return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's write-back failed";
    return false;
  }

  // Either every row as before or every row of A with the new values.
  void ExpectBeforeOrAfter() {
    EXPECT_EQ(IntegrityCheck(DbPath()), "ok");
    const std::vector<std::string> now = DumpRows(DbPath());
    // A failed ASSERT leaves only this helper, not the test, which is why the calling loop asks
    // HasFailure().
    ASSERT_EQ(now.size(), before_.size());
    int changed = 0;
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i] != before_[i]) ++changed;
    EXPECT_TRUE(changed == 0 || changed == 30) << changed << " of 30 rows were changed";
    if (changed == 30) after_seen_ = true;
  }

  std::vector<std::string> before_;
  std::string pristine_;
  bool after_seen_ = false;
};

TEST_F(PresetCrashTest, KilledAfterSomeRowsLeavesTheFileAsBefore) {
  // 29 is one short of A's 30 rows, the latest point at which the write-back is still incomplete.
  for (int rows : {1, 3, 29}) {
    SCOPED_TRACE(rows);
    KillingEngine killing(engine_, rows);
    ASSERT_TRUE(WriteBackInChild([&] { switchable_.target = &killing; }));
    EXPECT_EQ(IntegrityCheck(DbPath()), "ok");
    EXPECT_EQ(DumpRows(DbPath()), before_);
  }
}

TEST_F(PresetCrashTest, KilledAtAnyFileOperationOfTheWriteBackLeavesBeforeOrAfter) {
  int kill_at = 1;
  for (; kill_at < 500; ++kill_at) {
    SCOPED_TRACE(kill_at);
    WriteBytes(DbPath(), pristine_);
    // A journal left from the run before would otherwise be rolled back into the fresh copy.
    std::filesystem::remove(DbPath() + "-journal");
    const bool killed = WriteBackInChild([&] { InstallShim(kill_at); });
    ExpectBeforeOrAfter();
    // The first child to survive has outlived every operation, so higher numbers would add
    // nothing; 500 only bounds the loop.
    if (::testing::Test::HasFailure() || !killed) break;
  }
  // A write-back of n operations ends the loop at n + 1, so this asks for at least three.
  EXPECT_GT(kill_at, 3) << "the write-back should take several file operations";
  EXPECT_TRUE(after_seen_) << "the last run should have completed the write-back";
}

}  // namespace
}  // namespace pressidor::testing
