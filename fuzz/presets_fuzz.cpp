// The preset load and write-back on random SQLite content: either the input's bytes as the database file
// (a damaged or foreign file), or a table the input describes, with any column types, values of any storage
// class and rows of other machines. Whatever the file holds, the routines report instead of failing, load at
// most 350 rows of the machine and exactly its rows when the table can be read, and the write-back of changed
// bounds gives every row read whole either all its new values or all its old ones, touches no other row and
// leaves an intact file intact; a write-back that fails stores nothing.

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/module.h"
#include "fuzz/fuzz_check.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/recording/recording_platform.h"
#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"
#include "storage/presets.h"

namespace pressidor {
namespace {

namespace fs = std::filesystem;

const std::string kDatabaseName = "Pressidor\\Pressidor.mdb";

struct Project {
  fs::path root;
  Project() {
    std::string pattern = (fs::temp_directory_path() / "pressidor-fuzz-presets-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    fs::create_directories(root / "Pressidor");
  }
  ~Project() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::string Path() const { return (root / "Pressidor" / "Pressidor.mdb").string(); }
  void Clear() const {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      std::error_code ignored;
      fs::remove(Path() + suffix, ignored);
    }
  }
};

// One statement on a connection of its own; false when SQLite refuses it.
bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void BindRandom(sqlite3_stmt* st, int i, FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: sqlite3_bind_null(st, i); break;
    case 1: sqlite3_bind_int64(st, i, in.ConsumeIntegral<std::int64_t>()); break;
    case 2: sqlite3_bind_int64(st, i, in.ConsumeIntegralInRange<std::int64_t>(-10, 40000)); break;
    case 3: sqlite3_bind_double(st, i, in.ConsumeFloatingPoint<double>()); break;
    case 4: sqlite3_bind_double(st, i, in.ConsumeFloatingPointInRange<double>(-1000, 1000)); break;
    case 5: {
      const std::string t = in.ConsumeRandomLengthString(12);
      sqlite3_bind_text(st, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      break;
    }
    case 6: {
      const std::string b = in.ConsumeRandomLengthString(8);
      sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      break;
    }
    default: sqlite3_bind_text(st, i, " 5", -1, SQLITE_STATIC); break;
  }
}

// A table PRESET_DEFS as the input describes it; the number of rows of machine "A" it holds as text, or
// nullopt when it lacks one of the panel's columns.
std::optional<int> BuildTable(const std::string& path, FuzzedDataProvider& in) {
  static const char* const kTypes[] = {"", "TEXT", "INTEGER", "REAL", "BLOB", "NUMERIC", "VARCHAR(3)"};
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  if (in.ConsumeIntegralInRange(0, 7) == 0) Exec(db, "PRAGMA journal_mode=WAL");
  std::string sql = "CREATE TABLE PRESET_DEFS (";
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: sql += "id INTEGER PRIMARY KEY AUTOINCREMENT, "; break;
    case 1: sql += "id INTEGER PRIMARY KEY, "; break;
    default: break;  // the rowid is the key
  }
  bool complete = true;
  std::vector<std::string> columns;
  for (const PresetColumn& c : kPresetColumns) {
    if (in.ConsumeIntegralInRange(0, 63) == 0) {
      complete = false;
      continue;
    }
    columns.push_back(c.name);
    sql += std::string("\"") + c.name + "\" " + kTypes[in.ConsumeIntegralInRange(0, 6)] + ", ";
  }
  sql += "note TEXT)";
  Exec(db, sql);
  if (in.ConsumeIntegralInRange(0, 15) == 0)
    Exec(db,
         "CREATE TRIGGER refuse BEFORE UPDATE ON PRESET_DEFS WHEN NEW.Pass = 5 BEGIN SELECT RAISE(ABORT, 'no'); "
         "END");

  std::string insert = "INSERT INTO PRESET_DEFS (note";
  std::string marks = "?1";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    insert += ", \"" + columns[i] + "\"";
    marks += ", ?" + std::to_string(i + 2);
  }
  insert += ") VALUES (" + marks + ")";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
  int machine_a = 0;
  const bool many = in.ConsumeIntegralInRange(0, 31) == 0;  // more than the table can hold
  const int rows = many ? in.ConsumeIntegralInRange(345, 360) : in.ConsumeIntegralInRange(0, 24);
  Exec(db, "BEGIN");
  for (int r = 0; r < rows && st; ++r) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_bind_text(st, 1, "row", -1, SQLITE_STATIC);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int at = static_cast<int>(i + 2);
      if (columns[i] == "machine_type") {
        static const char* const kMachines[] = {"A", "A", "A", "a", "A ", "B"};
        const int pick = many ? 0 : in.ConsumeIntegralInRange(0, 8);
        if (pick < 6) {
          sqlite3_bind_text(st, at, kMachines[pick], -1, SQLITE_STATIC);
          if (pick < 3) ++machine_a;
        } else if (pick == 6) {
          sqlite3_bind_blob(st, at, "A", 1, SQLITE_STATIC);
        } else if (pick == 7) {
          sqlite3_bind_int(st, at, 65);
        }  // else NULL
      } else if (columns[i] == "var_name" && (many || in.ConsumeBool())) {
        const std::string v = names::SetpointArray("A");
        sqlite3_bind_text(st, at, v.c_str(), -1, SQLITE_TRANSIENT);
      } else if (many) {
        sqlite3_bind_int(st, at, r % 5);
      } else {
        BindRandom(st, at, in);
      }
    }
    sqlite3_step(st);
  }
  Exec(db, "COMMIT");
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!complete) return std::nullopt;
  return machine_a;
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
      result = sqlite3_errmsg(db);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

// Every row by its rowid, each column with its storage class; nullopt when the table cannot be read so.
std::optional<std::map<std::int64_t, std::vector<std::string>>> Rows(const std::string& path) {
  sqlite3* db = nullptr;
  std::optional<std::map<std::int64_t, std::vector<std::string>>> rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, * FROM PRESET_DEFS", -1, &st, nullptr) == SQLITE_OK) {
      rows.emplace();
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<std::string>& row = (*rows)[sqlite3_column_int64(st, 0)];
        for (int i = 1; i < sqlite3_column_count(st); ++i) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          row.push_back(std::string(sqlite3_column_name(st, i)) + "=" + std::to_string(sqlite3_column_type(st, i)) +
                        ":" + (text ? text : ""));
        }
      }
      if (rc != SQLITE_DONE) rows.reset();
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

struct Page {
  RecordingPlatform rec;
  Module module{rec.platform()};
  files::ProjectDirectory project;
  files::DiskFileSystem disk;
  sqlite::SqliteEngine engine{0};
  explicit Page(const fs::path& root) : project(root) {
    rec.recorder().SetLogging(false);
    rec.project().SetBackend(&project);
    rec.files().SetBackend(&disk);
    rec.database().SetEngine(engine);
  }
  std::int16_t Load() { return INI_Datenbank_Einlesen(module.service, module.global, kDatabaseName, "A", "alle"); }
  void Store() { INI_Datenbank_Schreiben(module.service, module.global, kDatabaseName, "alle"); }
  int Reports(const char* procedure) {
    int n = 0;
    for (const ReportRecord& r : rec.reporters().Reports()) n += r.procedure == procedure;
    return n;
  }
};

bool Near(double a, double b) { return a == b || std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b)); }

// The record as read back equals what was stored into its row.
bool SameBounds(const PresetDef& got, const PresetDef& want) {
  return Near(got.AbsMax, want.AbsMax) && Near(got.AbsMin, want.AbsMin) && got.OffsetOrBitNo == want.OffsetOrBitNo &&
         Near(got.Max, want.Max) && Near(got.Min, want.Min) && got.Pass == want.Pass;
}

}  // namespace
}  // namespace pressidor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor;
  static Project project;
  if (size == 0) return 0;
  project.Clear();
  std::optional<int> expected;
  if (data[0] % 2 == 0) {
    std::ofstream(project.Path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  } else {
    FuzzedDataProvider in(data + 1, size - 1);
    expected = BuildTable(project.Path(), in);
  }
  const bool intact = IntegrityCheck(project.Path()) == "ok";
  const auto before = intact ? Rows(project.Path()) : std::nullopt;

  Page first(project.root);
  const std::int16_t n = first.Load();
  FUZZ_CHECK(n >= 0 && n <= kMaxPresets && n == first.module.service.PresetCount, std::to_string(n));
  if (expected && before) {
    const int want = *expected > kMaxPresets ? kMaxPresets : *expected;
    FUZZ_CHECK(n == want, "loaded " + std::to_string(n) + " of " + std::to_string(*expected) + " rows of A");
  }
  if (data[0] % 2 == 1 && !expected) FUZZ_CHECK(n == 0, "loaded rows of a table without all the columns");

  // New bounds for every record; a record not read whole must not reach its row.
  MService& s = first.module.service;
  std::vector<PresetDef> old(s.Presets.begin(), s.Presets.begin() + n), changed = old;
  for (PresetDef& d : changed) {
    d.Min = std::isfinite(d.Min) && std::fabs(d.Min) < 1e15 ? d.Min - 1 : 0;
    d.Max = std::isfinite(d.Max) && std::fabs(d.Max) < 1e15 ? d.Max + 1 : 1;
    d.Pass = static_cast<std::int16_t>(d.Pass == 5 ? 4 : 5);
  }
  std::copy(changed.begin(), changed.end(), s.Presets.begin());
  first.Store();
  if (intact) FUZZ_CHECK(IntegrityCheck(project.Path()) == "ok", "the write-back damaged the file");
  if (!before) return 0;
  const auto after = Rows(project.Path());
  FUZZ_CHECK(after && after->size() == before->size(), "rows were added or lost");

  // A record not read whole is skipped with a report; any other report of the write-back means it stored
  // nothing, and without one every row read whole holds its new bounds: all or nothing, never a mix.
  int failures = 0;
  for (const ReportRecord& r : first.rec.reporters().Reports())
    failures +=
        r.procedure == "INI_Datenbank_Schreiben" && r.description.find("was not read whole") == std::string::npos;
  const bool clean_write = failures == 0;
  Page second(project.root);
  FUZZ_CHECK(second.Load() == n, "the second load found another number of rows");
  std::map<std::int64_t, bool> written;
  for (int k = 0; k < n; ++k) {
    const PresetDef& now = second.module.service.Presets[static_cast<std::size_t>(k)];
    if (!old[static_cast<std::size_t>(k)].Loaded) continue;
    written[sqlite::BookmarkKey(old[static_cast<std::size_t>(k)].Bookmark)] = true;
    if (!now.Loaded) continue;  // the stored value no longer reads, as a text column can make it
    const bool is_new = SameBounds(now, changed[static_cast<std::size_t>(k)]);
    const bool is_old = SameBounds(now, old[static_cast<std::size_t>(k)]);
    FUZZ_CHECK(is_new || is_old, "row " + std::to_string(k + 1) + " holds a mix of old and new bounds");
    if (clean_write) FUZZ_CHECK(is_new, "row " + std::to_string(k + 1) + " kept its old bounds without a report");
    if (!clean_write) FUZZ_CHECK(is_old, "row " + std::to_string(k + 1) + " was stored by a write-back that failed");
  }
  for (const auto& [key, row] : *before) {
    const auto now = after->find(key);
    FUZZ_CHECK(now != after->end(), "row " + std::to_string(key) + " is gone");
    if (!written.count(key)) {
      FUZZ_CHECK(now->second == row, "row " + std::to_string(key) + " was not asked for");
      continue;
    }
    // A written row keeps everything but the six value columns.
    for (std::size_t i = 0; i < row.size() && i < now->second.size(); ++i) {
      const std::string column = row[i].substr(0, row[i].find('='));
      if (column == "machine_type" || column == "var_name" || column == "note" || column == "id")
        FUZZ_CHECK(now->second[i] == row[i],
                   "row " + std::to_string(key) + ": " + row[i] + " became " + now->second[i]);
    }
  }
  return 0;
}
