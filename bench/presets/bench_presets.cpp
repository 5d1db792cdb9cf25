// Loading one machine's presets on a page change, each figure beside its floor: the bare SQLite load of the
// same rows (open, the indexed query, read every column, close), measured in the same run, interleaved
// iteration by iteration so that a busy machine slows both alike. "ratio" is the landed time over the floor's.
//
// BM_PageChangeLoad/N: what a page change loads, through the component's own IniLesen on the real disk and
// SQLite: the file name resolved in the project directory, the database opened, the machine's rows read,
// closed, and the eight gauges looked up. The table holds N rows; 8 of them are machine "A"'s, spread through
// it, the others belong to N / 8 - 1 other machine types.
// BM_INI_Datenbank_Einlesen/R: the storage routine alone for a machine of R rows among 10,000 others.
//
// For instruction counts, where wall time is noisy, run under callgrind and collect only one side:
//   PRESSIDOR_BENCH_ITERATIONS=200 valgrind --tool=callgrind
//     --toggle-collect='pressidor::(anonymous namespace)::LandedLoad*'
//     build/bench/presets/bench_presets --benchmark_filter=PageChangeLoad/10000/
// and again with BareLoad; each total over 200 is the instructions of one load.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "apps/presets/preset_tool.h"
#include "bench/side_by_side.h"
#include "control/module.h"
#include "control/pressidor.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/memory/memory_variables.h"
#include "platform/recording/recording_platform.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"
#include "storage/presets.h"

namespace pressidor {
namespace {

using bench::SideBySide;

constexpr const char* kMachine = "A";

std::string OtherMachine(int m) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "M%06d", m);
  return buf;
}

// A project directory with the preset database of `rows` rows, `machine_rows` of them machine "A"'s
// spread evenly through the table.
class Project {
 public:
  Project(int rows, int machine_rows) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-presets-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "Pressidor");
    CreatePresetDatabase(Database());

    sqlite3* db = nullptr;
    sqlite3_open(Database().c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, "
                       "Pass) VALUES (?1, ?2, ?3, 1000, 0, 900, 100, 2)",
                       -1, &st, nullptr);
    auto insert = [&](const std::string& machine, int offset) {
      const std::string var = names::SetpointArray(machine);
      sqlite3_bind_text(st, 1, machine.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, var.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 3, offset);
      sqlite3_step(st);
      sqlite3_reset(st);
    };
    const int every = std::max(1, rows / machine_rows);
    int mine = 0;
    for (int r = 0; r < rows; ++r) {
      if (r % every == every / 2 && mine < machine_rows) {
        insert(kMachine, mine++ % kGauges);
      } else {
        const int other = r - mine;
        insert(OtherMachine(other / kGauges), other % kGauges);
      }
    }
    while (mine < machine_rows) insert(kMachine, mine++ % kGauges);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Project() { std::filesystem::remove_all(root_); }
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::string Database() const { return (root_ / "Pressidor" / "Pressidor.mdb").string(); }

 private:
  std::filesystem::path root_;
};

// The component on the real disk and SQLite with machine "A" current; its children only recorded.
class Page {
 public:
  explicit Page(const Project& project) : project_(project.Root()) {
    variables_.Define(names::kOcxName, Value::String(""));
    variables_.Define(names::kAktuelleMaschine, Value::Integer(1));
    variables_.Define(names::Maschinenbez(1), Value::String(kMachine));
    for (int g = 1; g <= kGauges; ++g) variables_.Define(names::NegativeRangeFlag(1, g), Value::Boolean(false));
    variables_.Define(names::kPasswort, Value::Integer(2));
    variables_.Define(names::kAufloesung, Value::Integer(1280));
    variables_.Define(names::kArabisch, Value::Boolean(false));
    page_.UserControl_Initialize();
  }
  Pressidor& Component() { return page_; }
  Module& module() { return module_; }
  std::size_t Reports() { return rec_.reporters().Reports().size(); }
  std::int16_t Pass(int gauge) const { return page_.state().GaugeDefs.at(static_cast<std::size_t>(gauge)).Pass; }

 private:
  RecordingPlatform rec_;
  MemoryVariables variables_;
  files::ProjectDirectory project_;
  files::DiskFileSystem disk_;
  sqlite::SqliteEngine engine_;
  Module module_{Platform{variables_, project_, rec_.reporters(), rec_.messages(), disk_, rec_.pictures(), engine_}};
  Pressidor page_{module_, rec_.container(), rec_.factory()};
};

const Project& ProjectOf(int rows, int machine_rows = kGauges) {
  static std::map<std::pair<int, int>, std::unique_ptr<Project>> projects;
  auto& p = projects[{rows, machine_rows}];
  if (!p) p = std::make_unique<Project>(rows, machine_rows);
  return *p;
}

[[gnu::noinline]] void LandedLoad(Page& page) { page.Component().IniLesen(); }

[[gnu::noinline]] int BareLoad(const std::string& path, const char* machine) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, * FROM PRESET_DEFS WHERE machine_type = ?1 ORDER BY id", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, machine, -1, SQLITE_STATIC);
  int rows = 0;
  double sum = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < 10; ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_TEXT)
        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      else
        sum += sqlite3_column_double(st, c);
    }
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

void BM_PageChangeLoad(benchmark::State& state) {
  const Project& project = ProjectOf(static_cast<int>(state.range(0)));
  Page page(project);
  const std::string path = project.Database();
  SideBySide(
      state, [&] { LandedLoad(page); },
      [&] {
        if (BareLoad(path, kMachine) != kGauges) state.SkipWithError("wrong row count");
      });
  if (page.Reports() != 0 || page.Pass(0) != 2) state.SkipWithError("the page did not load its presets");
}
BENCHMARK(BM_PageChangeLoad)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::Iterate);

// The storage routine for a machine of 8 or of 350 rows (the most the preset table holds).
void BM_INI_Datenbank_Einlesen(benchmark::State& state) {
  const int machine_rows = static_cast<int>(state.range(0));
  const Project& project = ProjectOf(10'000 + machine_rows, machine_rows);
  Page page(project);
  Module& module = page.module();
  const std::string path = project.Database();
  SideBySide(
      state,
      [&] {
        if (INI_Datenbank_Einlesen(module.service, module.global, "Pressidor\\Pressidor.mdb", kMachine, "alle") !=
            machine_rows)
          state.SkipWithError("wrong row count");
      },
      [&] {
        if (BareLoad(path, kMachine) != machine_rows) state.SkipWithError("wrong row count");
      });
  state.SetItemsProcessed(state.iterations() * machine_rows);
}
BENCHMARK(BM_INI_Datenbank_Einlesen)
    ->Arg(kGauges)
    ->Arg(350)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::Iterate);

}  // namespace
}  // namespace pressidor

BENCHMARK_MAIN();
