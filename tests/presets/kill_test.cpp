// A write-back of 350 rows killed at random moments, hundreds of times, in a child process: after every kill
// the file must pass SQLite's integrity check and hold every row as the last complete write-back left it, or
// every row as the killed one was writing it. Once with SQLite's rollback journal, as the panel creates its
// files, and once in WAL mode, as a foreign tool may have switched the file.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

constexpr int kRows = 350;
constexpr int kKills = 200;

// The generation a row was last written with, by its Max (100 + generation); -1 for a row that shows none.
std::vector<int> Generations(const std::string& path, std::string& integrity) {
  std::vector<int> out;
  sqlite3* db = nullptr;
  // Read-write, so that a hot journal or a WAL left by the kill is recovered as the next panel would.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  integrity = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "?";
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "SELECT Max, Pass FROM PRESET_DEFS ORDER BY id", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int generation = sqlite3_column_int(st, 0) - 100;
    out.push_back(sqlite3_column_int(st, 1) == generation % 6 ? generation : -1);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

class KilledWriteBack : public PresetTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // A killed process loses nothing the kernel holds, so memory serves as well as a disk here and spares the
    // hundreds of syncs; the journal works the same on both.
    if (std::filesystem::is_directory("/dev/shm")) {
      std::filesystem::remove_all(root_);
      std::string pattern = "/dev/shm/pressidor-kill-XXXXXX";
      if (::mkdtemp(pattern.data())) root_ = pattern;
      project_.root = root_;
      std::filesystem::create_directories(root_ + "/Pressidor");
    }
    MakeDatabase();
    std::string sql = "BEGIN;";
    for (int i = 0; i < kRows; ++i)
      sql +=
          "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass) "
          "VALUES ('A', 'V" +
          std::to_string(i / 8) + "', " + std::to_string(i % 8) + ", 1000, 0, 100, 0, 0);";
    ExecSql(DbPath(), sql + "COMMIT;");
    if (GetParam()) ExecSql(DbPath(), "PRAGMA journal_mode=WAL");
  }

  // Loads every row and gives each generation g.
  bool LoadGeneration(int g) {
    if (Load("A") != kRows) return false;
    for (int k = 0; k < kRows; ++k) {
      service_.Presets[static_cast<std::size_t>(k)].Max = 100 + g;
      service_.Presets[static_cast<std::size_t>(k)].Pass = static_cast<std::int16_t>(g % 6);
    }
    return true;
  }
};

TEST_P(KilledWriteBack, LeavesEveryRowOldOrEveryRowNew) {
  const char* mode = GetParam() ? "WAL" : "rollback journal";
  // How long a write-back takes here, so that the kills fall across all of it.
  int generation = 0;
  std::vector<std::chrono::nanoseconds> took;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(LoadGeneration(++generation));
    const auto start = std::chrono::steady_clock::now();
    Store();
    took.push_back(std::chrono::steady_clock::now() - start);
  }
  ASSERT_TRUE(Reports().empty()) << ReportDump();
  std::sort(took.begin(), took.end());
  // The other tests running beside this one change how long a write-back takes: a kill that comes after the
  // end narrows the window, one that comes in time widens it a little.
  const double measured_us =
      static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(took[2]).count());
  double window_us = measured_us;

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  int killed = 0, finished = 0, stayed_old = 0, became_new = 0;
  for (int run = 0; killed < kKills && run < 20 * kKills; ++run) {
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      // Only plain exits here: a failed assertion would return into the parent's copy of the test.
      ClearReports();
      if (!LoadGeneration(generation + 1)) ::_exit(5);
      const char go = 1;
      if (::write(ready[1], &go, 1) != 1) ::_exit(4);
      Store();
      ::_exit(Reports().empty() ? 0 : 3);
    }
    ::close(ready[1]);
    char go = 0;
    const bool started = ::read(ready[0], &go, 1) == 1;
    ::close(ready[0]);
    const auto moment = std::uniform_real_distribution<double>(0, window_us)(random);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(moment)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
      ++killed;
      window_us *= 1.02;
    } else {
      window_us = std::max(measured_us / 2, window_us * 0.9);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write-back failed on its own";
      ++finished;
    }

    std::string integrity;
    const std::vector<int> rows = Generations(DbPath(), integrity);
    ASSERT_EQ("ok", integrity) << mode << ", run " << run << ", seed " << seed;
    ASSERT_EQ(static_cast<std::size_t>(kRows), rows.size());
    const std::set<int> seen(rows.begin(), rows.end());
    ASSERT_EQ(1u, seen.size()) << mode << ", run " << run << ", seed " << seed << ": rows of several write-backs";
    const int now = *seen.begin();
    ASSERT_TRUE(now == generation || now == generation + 1) << "generation " << now << ", expected " << generation;
    if (WIFEXITED(status)) {
      ASSERT_EQ(generation + 1, now) << "a write-back that finished is not in the file";
    }
    if (now == generation + 1) {
      ++generation;
      if (WIFSIGNALED(status)) ++became_new;
    } else {
      ++stayed_old;
    }
  }
  EXPECT_EQ(kKills, killed) << "too many write-backs finished before their kill";
  EXPECT_GT(stayed_old, 0);
  std::printf(
      "[crash] %s: %d kills during the write-back of %d rows (window at the end %.0f us, seed %u): %d left every row "
      "old, %d every row new, 0 torn; %d write-backs finished first\n",
      mode, killed, kRows, window_us, seed, stayed_old, became_new, finished);
}

INSTANTIATE_TEST_SUITE_P(Journal, KilledWriteBack, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Wal" : "RollbackJournal");
                         });

}  // namespace
}  // namespace pressidor::testing
