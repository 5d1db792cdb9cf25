/*
 * Sets up one component with recorded child controls, messages and error reports, and gives tests
 * short ways to read them. The constructor fills the variables; UseProject replaces the project,
 * file and database services with real ones on disk; Create then starts the component. Variables
 * and files therefore have to be arranged before Create if the start is to see them. StartFresh
 * does the same on a second platform, so that one test can compare several starts without their
 * records mixing.
 */
#pragma once
// One component on the recording platform with a plausible machine "A" behind it.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/pressidor.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/recording/recording_platform.h"
#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/preset_store.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"
#include "tests/support/exec_sql.h"

namespace pressidor::testing_support {

inline Value Numbers(std::vector<double> values) {
  std::vector<Value> elements;
  for (double v : values) elements.push_back(Value::Double(v));
  return Value::Array(std::move(elements));
}

// One row of PRESET_DEFS; a column left as Empty is stored as NULL.
struct PresetRow {
  Value machine_type, var_name, offset_or_bitno, abs_max, abs_min, max, min, pass;
};

// Takes min before max, while the struct is filled by position with the upper bound first, so the
// order below must match the fields. Row("A", 1, -90, -10, 3) gives Max -10, Min -90, Pass 3 and
// absolute bounds 0 to 1000. The casts to 16 bits do not keep a value such as 40000; a test that
// needs one has to write it with SQL.
inline PresetRow Row(const std::string& machine, int offset, double min, double max, int pass, double abs_min = 0,
                     double abs_max = 1000) {
  return {Value::String(machine),
          Value::String(names::SetpointArray(machine)),
          Value::Integer(static_cast<std::int16_t>(offset)),
          Value::Double(abs_max),
          Value::Double(abs_min),
          Value::Double(max),
          Value::Double(min),
          Value::Integer(static_cast<std::int16_t>(pass))};
}

// Eight rows for the machine, each with the bounds 0 to 0 that a gauge of either range holds, open to every level.
inline std::vector<PresetRow> PlainRows(const std::string& machine) {
  std::vector<PresetRow> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(Row(machine, i, 0, 0, 0));
  return rows;
}

struct PageFixture : ::testing::Test {
  // Members are built in this order and destroyed in reverse, so rec exists before module asks for
  // its platform and outlasts both module and page.
  RecordingPlatform rec;
  Module module{rec.platform()};
  std::unique_ptr<Pressidor> page;
  std::filesystem::path project;
  std::unique_ptr<files::ProjectDirectory> project_service;
  files::DiskFileSystem disk;
  sqlite::SqliteEngine engine;

  ~PageFixture() override {
    // The path is empty unless UseProject has run, and then there is nothing to delete. This runs
    // before the members are destroyed, so the folder goes while page may still exist.
    if (!project.empty()) std::filesystem::remove_all(project);
  }

  // Real files from here on: a project directory on disk with the preset database made of these rows.
  void UseProject(const std::vector<PresetRow>& rows, const std::string& ini = "") {
    // A parameterised test's name holds a "/", which would make a folder the cleanup leaves behind.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    // Process number and test name keep test processes running side by side out of each other's
    // folders. Deleting the folder first lets a test call this repeatedly, each time starting from
    // new files.
    project = std::filesystem::temp_directory_path() / ("pressidor-control-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(project);
    std::filesystem::create_directories(project / "Pressidor");
    project_service = std::make_unique<files::ProjectDirectory>(project);
    // Needed on every call: the assignment above has just destroyed the service of an earlier
    // call.
    rec.project().SetBackend(project_service.get());
    rec.files().SetBackend(&disk);
    rec.database().SetEngine(&engine);
    // Binary mode keeps the line ends exactly as the test gives them. With an empty text no file
    // is created at all, which is a case of its own for the component.
    if (!ini.empty()) std::ofstream(project / "Pressidor" / "Pressidor.ini", std::ios::binary) << ini;
    std::vector<sqlite::PresetCells> cells;
    for (const PresetRow& r : rows)
      cells.push_back({r.machine_type, r.var_name, r.offset_or_bitno, r.abs_max, r.abs_min, r.max, r.min, r.pass});
    sqlite::CreatePresetDatabaseFile(DbPath(), cells);
  }
  // Means something only after UseProject. The file is a SQLite database in spite of its ending.
  std::string DbPath() const { return (project / "Pressidor" / "Pressidor.mdb").string(); }

  // Every row as "machine var offset abs_max abs_min Max Min Pass", in key order.
  std::vector<std::string> DbRows() {
    // A line holds the seven selected columns, without var_name, in the order of id. The loop's 7
    // must change together with the column list.
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    sqlite3_open(DbPath().c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT machine_type, offset_or_bitno, abs_max, abs_min, Max, Min, Pass FROM PRESET_DEFS "
                       "ORDER BY id",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string line;
      for (int i = 0; i < 7; ++i) {
        // SQLite gives a null pointer for NULL, which is written out as the word. The text belongs
        // to the statement and is valid only for a short time, so it is copied at once.
        const unsigned char* t = sqlite3_column_text(st, i);
        line += (i ? " " : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      out.push_back(line);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

  // The starting point is machine 1 of 2, named "A", at level 2 and resolution 1280. Gauge 2 alone
  // has the negative range. A test overrides single variables with Set before it creates the
  // component.
  PageFixture() {
    Set(names::kOcxName, Value::String(""));
    Set(names::kAktuelleMaschine, Value::Integer(1));
    Set(names::kPasswort, Value::Integer(2));
    Set(names::kAufloesung, Value::Integer(1280));
    Set(names::kArabisch, Value::Boolean(false));
    Set(names::kHintergrundgrafik, Value::Boolean(false));
    Set(names::kMaschinenanzahl, Value::Integer(2));
    Set(names::Maschinenbez(1), Value::String("A"));
    for (int i = 1; i <= 8; ++i) Set(names::NegativeRangeFlag(1, i), Value::Boolean(i == 2));
    // Element i - 1 belongs to gauge i, so the second number is negative in all three arrays, to
    // match gauge 2's range: actual -50, limit -10, setpoint -20.
    Set(names::ActualArray("A"), Numbers({100, -50, 300, 400, 500, 600, 700, 800}));
    Set(names::LimitArray("A"), Numbers({900, -10, 900, 900, 950, 950, 950, 950}));
    Set(names::SetpointArray("A"), Numbers({10, -20, 30, 40, 50, 60, 70, 80}));
    Set(names::ChangeSignal("A"), Value::Integer(0));
  }

  // Another page on a platform of its own: this fixture's variables, changed by `adjust`, and its project
  // on disk once UseProject has run; started up.
  struct FreshPage {
    RecordingPlatform rec;
    Module module{rec.platform()};
    std::unique_ptr<Pressidor> page;
    // The name must exist, as the pointer is used unchecked.
    RecordingChild& Child(const std::string& name) { return *rec.child(name); }
  };
  // Copies the variables first and lets adjust change the copy, so this fixture's own values stay
  // as they are. The page is initialised but not shown; the caller does that. It uses this
  // fixture's project, disk and engine and must not outlive it.
  std::unique_ptr<FreshPage> StartFresh(const std::function<void(RecordingVariables&)>& adjust) {
    auto fresh = std::make_unique<FreshPage>();
    for (const auto& [name, value] : rec.variables().Values()) fresh->rec.variables().Set(name, value);
    adjust(fresh->rec.variables());
    if (project_service) {
      fresh->rec.project().SetBackend(project_service.get());
      fresh->rec.files().SetBackend(&disk);
      fresh->rec.database().SetEngine(&engine);
    }
    fresh->page = std::make_unique<Pressidor>(fresh->module, fresh->rec.container(), fresh->rec.factory());
    fresh->page->UserControl_Initialize();
    return fresh;
  }

  void Set(const std::string& name, const Value& v) { rec.variables().Set(name, v); }
  // Throws std::out_of_range for a variable that was never set.
  Value Var(const std::string& name) { return rec.variables().Values().at(name); }

  // Created and started up.
  Pressidor& Create() {
    // The new component is built before the assignment releases the old one. A test that creates
    // several in a loop resets page first if they must not overlap.
    page = std::make_unique<Pressidor>(module, rec.container(), rec.factory());
    page->UserControl_Initialize();
    return *page;
  }

  RecordingChild& Child(const std::string& name) {
    RecordingChild* c = rec.child(name);
    // An unknown name ends the test with a readable error instead of a null access.
    if (!c) throw std::runtime_error("no child " + name);
    return *c;
  }
  Value Prop(const std::string& child, const std::string& member) { return Child(child).Property(member); }
  Value Key(int key, const std::string& member) { return Child("Fußzeile").KeyProperty(key, member); }

  const std::vector<ReportRecord>& Reports() { return rec.reporters().Reports(); }
  std::vector<std::string> ReportedProcedures() {
    std::vector<std::string> out;
    for (const auto& r : Reports()) out.push_back(r.procedure);
    return out;
  }
  // Returns copies, so the result stays usable after the log is cleared.
  std::vector<ReportRecord> ReportsOf(const std::string& procedure) {
    std::vector<ReportRecord> out;
    for (const auto& r : Reports())
      if (r.procedure == procedure) out.push_back(r);
    return out;
  }
  std::string DumpReports() {
    std::string s;
    for (const auto& r : Reports())
      s += r.procedure + ": " + std::to_string(r.number) + " " + r.description + " (" + r.source + ")\n";
    return s;
  }
};

}  // namespace pressidor::testing_support
