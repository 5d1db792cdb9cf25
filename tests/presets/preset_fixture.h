#pragma once
// Real preset database files in a temporary directory, and the few outside services the storage routines
// reach (project paths, file test, message box, error reporter) as small recording doubles.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/presets/preset_tool.h"
#include "platform/platform.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/mglobal.h"
#include "storage/mservice.h"
#include "storage/presets.h"
#include "tests/support/exec_sql.h"
#include "tests/support/file_bytes.h"

namespace pressidor::testing {

inline const std::string kDatabaseName = "Pressidor\\Pressidor.mdb";
inline const std::string kVarA = "Ch1.A_T_pressidor<.mA_druk_soll>";

struct Report {
  double number;
  std::string description, procedure;
};

class ReportLog : public ErrorReporterFactory {
 public:
  std::unique_ptr<ErrorReporter> Create() override {
    struct R : ErrorReporter {
      std::vector<Report>& log;
      explicit R(std::vector<Report>& l) : log(l) {}
      void ErrMessage(double n, const std::string& d, const std::string&, const std::string& p, bool) override {
        log.push_back({n, d, p});
      }
      void CloseMe() override {}
    };
    return std::make_unique<R>(reports);
  }
  std::vector<Report> reports;
};

class Messages : public MessageBox {
 public:
  void Show(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// Project names resolve beneath the root, "\" separating.
class DirectoryProject : public ProjectService {
 public:
  std::string ProjectFilePath(const std::string& name) override {
    std::string p = name;
    for (char& c : p)
      if (c == '\\') c = '/';
    return root + "/" + p;
  }
  std::int16_t QueryEntryPermitted() override { return -1; }
  std::string root;
};

class DiskFiles : public FileSystem {
 public:
  bool IsOrdinaryFile(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           std::filesystem::path(path).filename().string().rfind('.', 0) != 0;
  }
  std::string WhyNoOrdinaryFile(const std::string& path) override {
    if (IsOrdinaryFile(path)) return "";
    return std::filesystem::is_directory(path) ? "is a directory" : "does not exist";
  }
  std::unique_ptr<TextFile> OpenText(const std::string&) override { Fail(ErrorNumber::FileNotFound, "not used"); }
};

class NoVariables : public HmiVariables {
 public:
  Value Read(const std::string&) override { Fail(ErrorNumber::NotAvailable, "not used"); }
  void Write(const std::string&, const Value&, std::int16_t&) override { Fail(ErrorNumber::NotAvailable, "not used"); }
};

class NoPictures : public PictureLoader {
 public:
  PicturePtr Load(const std::string&) override { Fail(ErrorNumber::FileNotFound, "not used"); }
};

// Forwards to whichever engine the test plugs in; the real SQLite engine unless told otherwise.
class SwitchableEngine : public DatabaseEngine {
 public:
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override { return target->OpenDatabase(path); }
  DatabaseEngine* target = nullptr;
};

using testing_support::ExecSql;
using testing_support::FileBytes;

// Every row as one text line "id|machine_type|...|Pass" with each value's stored type, in key order.
inline std::vector<std::string> DumpRows(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << path;
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass "
                     "FROM PRESET_DEFS ORDER BY id",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string line;
    for (int i = 0; i < 9; ++i) {
      if (i) line += "|";
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: line += "NULL"; break;
        case SQLITE_FLOAT: {
          std::ostringstream s;
          s << sqlite3_column_double(st, i) << "r";
          line += s.str();
          break;
        }
        default: line += t ? t : "";
      }
    }
    rows.push_back(line);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// pressidor-presets with these arguments, its output and error output kept where asked.
inline int RunTool(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
  args.insert(args.begin(), "pressidor-presets");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream o, e;
  const int status = RunPresetsTool(static_cast<int>(argv.size()), argv.data(), o, e);
  if (out) *out = o.str();
  if (err) *err = e.str();
  return status;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Overwrites the head of the last leaf page of PRESET_DEFS, so that reading the rows stored there fails as
// "database disk image is malformed" while the pages before it still read. Give the table rows enough to fill
// several pages first.
inline void DamageLastTablePage(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT max(pageno), (SELECT page_size FROM pragma_page_size) FROM dbstat "
                               "WHERE name = 'PRESET_DEFS' AND pagetype = 'leaf'",
                               -1, &st, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const std::int64_t page = sqlite3_column_int64(st, 0);
  const std::int64_t page_size = sqlite3_column_int64(st, 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
  ASSERT_GT(page, 2) << "the table fills one page only";
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp((page - 1) * page_size);
  const std::string garbage(64, '\xff');
  f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  ASSERT_TRUE(f.good());
}

// Members are public so that rows of case tables can arrange the fixture.
class PresetTest : public ::testing::Test {
 public:
  PresetTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "presets-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    project_.root = root_;
    std::filesystem::create_directories(root_ + "/Pressidor");
    switchable_.target = &engine_;
  }
  ~PresetTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string DbPath() const { return root_ + "/Pressidor/Pressidor.mdb"; }

  // A new database with the panel's schema and these rows, each a VALUES list in the column order
  // machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass.
  void MakeDatabase(const std::vector<std::string>& rows = {}) {
    CreatePresetDatabase(DbPath());
    for (const std::string& r : rows) Insert(r);
  }
  void Insert(const std::string& values, const std::string& id = "") {
    ExecSql(DbPath(), "INSERT INTO PRESET_DEFS (" + std::string(id.empty() ? "" : "id, ") +
                          "machine_type, var_name, offset_or_bitno, abs_max, abs_min, Max, Min, Pass) VALUES (" +
                          (id.empty() ? "" : id + ", ") + values + ")");
  }

  std::int16_t Load(const std::string& machine, const std::string& filter = "alle") {
    return INI_Datenbank_Einlesen(service_, global_, kDatabaseName, machine, filter);
  }
  void Store(const std::string& filter = "alle") { INI_Datenbank_Schreiben(service_, global_, kDatabaseName, filter); }

  const std::vector<Report>& Reports() const { return reporters_.reports; }
  std::string ReportDump() const {
    std::string s;
    for (const Report& r : reporters_.reports)
      s += r.procedure + ": " + std::to_string(r.number) + " " + r.description + "\n";
    return s;
  }
  void ClearReports() { reporters_.reports.clear(); }

  std::string root_;
  DirectoryProject project_;
  DiskFiles files_;
  Messages messages_;
  ReportLog reporters_;
  NoVariables variables_;
  NoPictures pictures_;
  sqlite::SqliteEngine engine_{50};  // a short wait keeps the lock cases quick
  SwitchableEngine switchable_;
  MGlobal global_{Platform{variables_, project_, reporters_, messages_, files_, pictures_, switchable_}};
  MService service_;
};

}  // namespace pressidor::testing
