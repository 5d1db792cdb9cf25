// Two panels, as two real processes, saving bounds into one real file at the same moments. Each round loads,
// raises a Max by one and saves; a save that finds the row changed by the other stores nothing and the next round
// starts from a fresh load. No raise that a process counted as stored may be lost, and none may be stored twice.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/presets/preset_fixture.h"

namespace pressidor::testing {
namespace {

constexpr int kRounds = 150;

class TwoPanelsRace : public PresetTest {
 protected:
  void SetUp() override {
    // Long enough that a save waits for the other panel's instead of failing as locked.
    switchable_.target = &patient_;
    MakeDatabase(
        {"'A', 'V', 0, 1000, 0, 100, 0, 1", "'A', 'V', 1, 1000, 0, 100, 0, 1", "'A', 'V', 2, 1000, 0, 100, 0, 1"});
  }

  // Rounds of one panel raising the Max of the rows given; the rounds whose save was stored.
  int RaiseRounds(const std::vector<int>& rows) {
    int stored = 0;
    for (int round = 0; round < kRounds; ++round) {
      if (Load("A") != 3) continue;
      for (int k : rows) service_.Presets[static_cast<std::size_t>(k)].Max += 1;
      stored += INI_Datenbank_Schreiben(service_, global_, kDatabaseName, "alle") == WriteBack::Stored;
    }
    return stored;
  }

  // Runs both panels at once in processes of their own; each one's stored rounds.
  std::pair<int, int> Race(const std::vector<int>& first, const std::vector<int>& second) {
    int go[2], counts[2];
    EXPECT_EQ(::pipe(go), 0);
    EXPECT_EQ(::pipe(counts), 0);
    std::fflush(nullptr);
    pid_t pids[2];
    for (int p = 0; p < 2; ++p) {
      pids[p] = ::fork();
      if (pids[p] == 0) {
        // Only plain exits here: a failed assertion would return into the parent's copy of the test.
        ::close(go[1]);
        char start = 0;
        if (::read(go[0], &start, 1) != 1) ::_exit(4);
        const int stored = RaiseRounds(p == 0 ? first : second);
        const int message[2] = {p, stored};
        ::_exit(::write(counts[1], message, sizeof message) == sizeof message ? 0 : 3);
      }
    }
    ::close(go[0]);
    const char start[2] = {1, 1};
    EXPECT_EQ(::write(go[1], start, 2), 2);
    ::close(go[1]);
    ::close(counts[1]);
    std::pair<int, int> stored{-1, -1};
    int message[2];
    while (::read(counts[0], message, sizeof message) == sizeof message)
      (message[0] == 0 ? stored.first : stored.second) = message[1];
    ::close(counts[0]);
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a panel ended with " << status;
    }
    return stored;
  }

  sqlite::SqliteEngine patient_{10000};
};

// Both raise row 1 (key 1); each also raises a row of its own. The shared row gains exactly the stored rounds
// of both; each own row exactly the stored rounds of its panel.
TEST_F(TwoPanelsRace, NoStoredRaiseIsLostOrCountedTwice) {
  const auto [a, b] = Race({0, 1}, {0, 2});
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_GT(a + b, 0);
  std::printf("[race] %d rounds each: panel A stored %d, panel B %d; the others found the row changed\n", kRounds, a,
              b);
  const std::vector<std::string> rows = DumpRows(DbPath());
  ASSERT_EQ(rows.size(), 3u);
  auto max = [](int v) { return std::to_string(v) + "r"; };
  EXPECT_EQ(rows[0], "1|A|V|0|1000r|0r|" + max(100 + a + b) + "|0r|1");
  EXPECT_EQ(rows[1], "2|A|V|1|1000r|0r|" + max(100 + a) + "|0r|1");
  EXPECT_EQ(rows[2], "3|A|V|2|1000r|0r|" + max(100 + b) + "|0r|1");
}

}  // namespace
}  // namespace pressidor::testing
