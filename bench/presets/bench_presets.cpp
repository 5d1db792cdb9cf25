// Loading one machine's presets on a page change, from a table holding many machine types: the storage
// routine beside the bare SQLite query of the same rows.
//
// The table: 10,000 rows of 1,250 machine types ("M0000" to "M1249", 8 rows each) and 350 rows of the
// machine type "Big", inserted interleaved so that no machine's rows sit together in the file.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/presets/preset_tool.h"
#include "platform/platform.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/mglobal.h"
#include "storage/mservice.h"
#include "storage/presets.h"

namespace pressidor {
namespace {

constexpr int kMachines = 1250;
constexpr int kGauges = 8;
constexpr int kBigRows = 350;

struct Services : ProjectService, FileSystem, MessageBox, ErrorReporterFactory, HmiVariables, PictureLoader {
  std::string root;
  std::string ProjectFilePath(const std::string& name) override {
    std::string p = name;
    for (char& c : p)
      if (c == '\\') c = '/';
    return root + "/" + p;
  }
  std::int16_t QueryEntryPermitted() override { return -1; }
  bool IsOrdinaryFile(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  std::unique_ptr<TextFile> OpenText(const std::string&) override { Fail(ErrorNumber::FileNotFound, "unused"); }
  void Show(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  std::unique_ptr<ErrorReporter> Create() override {
    struct R : ErrorReporter {
      void ErrMessage(double n, const std::string& d, const std::string&, const std::string& p, bool) override {
        std::fprintf(stderr, "report %s: %.0f %s\n", p.c_str(), n, d.c_str());
      }
      void CloseMe() override {}
    };
    return std::make_unique<R>();
  }
  Value Read(const std::string&) override { Fail(ErrorNumber::NotAvailable, "unused"); }
  void Write(const std::string&, const Value&, std::int16_t&) override { Fail(ErrorNumber::NotAvailable, "unused"); }
  PicturePtr Load(const std::string&) override { Fail(ErrorNumber::FileNotFound, "unused"); }
};

std::string MachineName(int m) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "M%04d", m);
  return buf;
}

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-presets-XXXXXX").string();
    services.root = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(services.root + "/Pressidor");
    path = services.root + "/Pressidor/Pressidor.mdb";
    CreatePresetDatabase(path);

    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, "
                       "Pass) VALUES (?1, ?2, ?3, 1000, 0, 900, 100, 2)",
                       -1, &st, nullptr);
    auto insert = [&](const std::string& machine, int offset) {
      const std::string var = "Ch1." + machine + "_T_pressidor<.m" + machine + "_druk_soll>";
      sqlite3_bind_text(st, 1, machine.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, var.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 3, offset);
      sqlite3_step(st);
      sqlite3_reset(st);
    };
    int big = 0;
    for (int g = 0; g < kGauges; ++g) {
      for (int m = 0; m < kMachines; ++m) {
        insert(MachineName(m), g);
        if ((g * kMachines + m) % 28 == 0 && big < kBigRows) insert("Big", big++);
      }
    }
    while (big < kBigRows) insert("Big", big++);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Fixture() { std::filesystem::remove_all(services.root); }

  Services services;
  std::string path;
  sqlite::SqliteEngine engine;
  MGlobal global{Platform{services, services, services, services, services, services, engine}};
  MService service;
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

const char* MachineOf(const benchmark::State& state) { return state.range(0) == kBigRows ? "Big" : "M0617"; }

// What a page change costs: resolve the file, open it, load the machine's rows, close it.
void BM_INI_Datenbank_Einlesen(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string machine = MachineOf(state);
  for (auto _ : state) {
    const std::int16_t n = INI_Datenbank_Einlesen(f.service, f.global, "Pressidor\\Pressidor.mdb", machine, "alle");
    if (n != state.range(0)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(f.service.Presets[0]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_INI_Datenbank_Einlesen)->Arg(kGauges)->Arg(kBigRows)->Unit(benchmark::kMicrosecond);

// The same rows with SQLite alone: open, the indexed query, read every column, close.
void BM_BareSqliteQuery(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string machine = MachineOf(state);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(f.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, * FROM PRESET_DEFS WHERE machine_type = ?1 ORDER BY id", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, machine.c_str(), -1, SQLITE_STATIC);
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
    if (rows != state.range(0)) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareSqliteQuery)->Arg(kGauges)->Arg(kBigRows)->Unit(benchmark::kMicrosecond);

// For scale: the whole table read and filtered in the program, as a plain scan would do it.
void BM_BareSqliteFullScan(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string machine = MachineOf(state);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(f.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, * FROM PRESET_DEFS", -1, &st, nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      if (m && machine == m) ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rows != state.range(0)) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_BareSqliteFullScan)->Arg(kGauges)->Arg(kBigRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pressidor

BENCHMARK_MAIN();
