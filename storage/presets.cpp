#include "storage/presets.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/database.h"
#include "platform/failure.h"
#include "platform/value.h"
#include "services/names.h"

namespace pressidor {

namespace {

// One column into one field, its value as stored kept in stored. The report names the column and the row,
// since the field keeps its old content and the rest of the row is still read.
template <class Convert>
auto ReadColumn(Recordset& rs, const char* column, int row, Convert convert, Value& stored) {
  try {
    stored = Value();
    Value v = rs.Field(column);
    auto converted = convert(v);
    stored = std::move(v);
    return converted;
  } catch (Failure& f) {
    f.description += " (column " + std::string(column) + " of preset row " + DecimalText(row) + ")";
    throw;
  }
}

// HoleDateiNamen gave no path; instead of failing to open an empty one, the report says what stands there.
void ReportNoFile(Procedure& p, MGlobal& g, const std::string& database_file) {
  p([&] {
    const std::string head = "The preset database '" + database_file + "' cannot be opened: ";
    std::string path, why;
    try {
      path = g.platform.project.ProjectFilePath(database_file);
      why = g.platform.files.WhyNoOrdinaryFile(path);
    } catch (Failure& f) {
      f.description = head + f.description;
      throw;
    }
    throw Failure(kFileNotFound, head + "'" + path + "' " + (why.empty() ? "cannot be found" : why), "Pressidor");
  });
}

bool SameNumber(double a, double b) { return a == b; }

// The columns of a held row whose values differ from those its row held when loaded.
struct Changes {
  bool min = false, max = false, pass = false;
  bool any() const { return min || max || pass; }
};

Changes ChangesOf(const PresetDef& d) {
  return {!SameNumber(d.Min, ToDouble(d.Stored.Min)), !SameNumber(d.Max, ToDouble(d.Stored.Max)),
          d.Pass != ToInt16(d.Stored.Pass)};
}

bool IsConflict(std::int32_t number) { return number == kRowDeletedSinceRead || number == kRowChangedSinceRead; }

// One changed row: found by its key, stored only while it holds what was loaded from it, only its changed
// columns. Every step's failure ends the write-back, which then stores nothing; conflict says whether one of
// them found that another writer came first.
bool StoreRow(Procedure& p, Recordset& rs, PresetDef& d, const Changes& changes, bool& conflict) {
  auto step = [&](auto&& call) {
    return p([&] {
      try {
        call();
      } catch (Failure& f) {
        conflict = IsConflict(f.number);
        f.description += "; nothing of the write-back is stored";
        throw;
      }
    });
  };
  // Without its own row current, the values would land in whichever row was current before.
  if (!step([&] { rs.MoveToBookmark(d.Bookmark); })) return false;
  if (!step([&] { rs.Edit(); })) return false;
  const PresetDef::StoredRow& was = d.Stored;
  for (const auto& [column, value] :
       {std::pair{"machine_type", &was.machine_type}, std::pair{"var_name", &was.var_name},
        std::pair{"offset_or_bitno", &was.offset_or_bitno}, std::pair{"Min", &was.Min}, std::pair{"Max", &was.Max},
        std::pair{"Pass", &was.Pass}})
    // Copied in: clang 14, which builds the fuzz targets, takes no structured binding into a lambda.
    if (!step([&, column = column, value = value] { rs.ExpectField(column, *value); })) return false;
  if (changes.max && !step([&] { rs.SetField("Max", Value::Double(d.Max)); })) return false;
  if (changes.min && !step([&] { rs.SetField("Min", Value::Double(d.Min)); })) return false;
  if (changes.pass && !step([&] { rs.SetField("Pass", Value::Integer(d.Pass)); })) return false;
  return step([&] { rs.Update(); });
}

// Exact text comparison, letter case significant; Null and values that are no text never equal.
bool TextEquals(const Value& v, const std::string& text) {
  return v.kind() == Value::Kind::String && v.RawString() == text;
}

// Whether the walk goes on. A walk whose end cannot be told stops there, as one that cannot move on does;
// told then says so.
bool MoreRows(Procedure& p, Recordset& rs, bool* told = nullptr) {
  bool at_end = true;
  const bool ran = p([&] { at_end = rs.EOF_(); });
  if (told) *told = ran;
  return !at_end;
}

}  // namespace

std::int16_t INI_Datenbank_Einlesen(MService& s, MGlobal& g, const std::string& database_file,
                                    const std::string& machine_type, const std::string& var_filter) {
  Procedure p{"INI_Datenbank_Einlesen", g.errors};
  std::string path;
  std::unique_ptr<Database> db;
  std::unique_ptr<Recordset> rs;
  std::int16_t n = 0;

  p([&] { path = HoleDateiNamen(g, database_file); });
  if (path.empty())
    ReportNoFile(p, g, database_file);
  else
    p([&] { db = g.platform.database.OpenDatabase(path); });
  // The engine delivers only this machine type's rows, through its index; the test below still decides.
  if (db) p([&] { rs = db->OpenPresets(machine_type); });
  bool walked = true;  // the walk ran to the table's end
  if (rs) {
    const bool every_var = var_filter == names::kAlle;
    bool told = true;
    while (MoreRows(p, *rs, &told)) {
      if (p.test([&] {
            return TextEquals(rs->Field("machine_type"), machine_type) &&
                   (every_var || TextEquals(rs->Field("var_name"), var_filter));
          })) {
        if (n == kMaxPresets) {
          p([&] {
            Fail(ErrorNumber::SubscriptOutOfRange, "More than " + DecimalText(kMaxPresets) +
                                                       " preset rows of machine type '" + machine_type +
                                                       "': only the first " + DecimalText(kMaxPresets) + " are loaded");
          });
          break;
        }
        ++n;
        const int row = n;
        PresetDef& d = s.Presets[static_cast<std::size_t>(n - 1)];
        // A field that fails keeps an older row's content, so the record only counts once all are read.
        d.Loaded = false;
        PresetDef::StoredRow& stored = d.Stored;
        Value unused;
        stored.machine_type = Value::String(machine_type);
        bool whole = p([&] { d.Bookmark = rs->Bookmark(); });
        whole &= p([&] { d.AbsMax = ReadColumn(*rs, "abs_max", row, ToDouble, unused); });
        whole &= p([&] { d.AbsMin = ReadColumn(*rs, "abs_min", row, ToDouble, unused); });
        whole &= p([&] { d.OffsetOrBitNo = ReadColumn(*rs, "offset_or_bitno", row, ToInt16, stored.offset_or_bitno); });
        whole &= p([&] { d.Max = ReadColumn(*rs, "Max", row, ToDouble, stored.Max); });
        whole &= p([&] { d.Min = ReadColumn(*rs, "Min", row, ToDouble, stored.Min); });
        whole &= p([&] { d.Pass = ReadColumn(*rs, "Pass", row, ToInt16, stored.Pass); });
        whole &= p([&] { d.VarName = ReadColumn(*rs, "var_name", row, ToStr, stored.var_name); });
        d.Loaded = whole;
      }
      // A walk that cannot move on ends here rather than read the same row for ever.
      if (!p([&] { rs->MoveNext(); })) {
        walked = false;
        break;
      }
    }
    walked = walked && told;
  }
  // An empty load leaves every gauge without bounds; when the walk read the whole table, that is the file's
  // content, not a failure already reported.
  if (rs && walked && n == 0)
    p([&] {
      throw Failure(kNoCurrentRecord,
                    "The preset database '" + path + "' holds no rows of machine type '" + machine_type +
                        "'; no gauge has bounds or an access level",
                    "Pressidor");
    });
  s.PresetCount = n;
  if (rs) p([&] { rs->Close(); });
  if (db) p([&] { db->Close(); });
  return n;
}

WriteBack INI_Datenbank_Schreiben(MService& s, MGlobal& g, const std::string& database_file,
                                  const std::string& var_filter) {
  Procedure p{"INI_Datenbank_Schreiben", g.errors};
  std::string path;
  std::unique_ptr<Database> db;
  std::unique_ptr<Recordset> rs;
  bool writing = false;
  WriteBack result = WriteBack::NotStored;

  p([&] { path = HoleDateiNamen(g, database_file); });
  if (path.empty())
    ReportNoFile(p, g, database_file);
  else
    p([&] { db = g.platform.database.OpenDatabase(path); });
  if (db) p([&] { rs = db->OpenPresets(std::nullopt); });
  if (rs) {
    // The walk reads the whole table first. A row it cannot read means a damaged file or a failing disk,
    // and nothing is written into that.
    bool walked = true;
    while (walked && MoreRows(p, *rs, &walked)) walked = p([&] { rs->MoveNext(); });
    if (!walked) {
      p([&] {
        Fail(ErrorNumber::DeviceIoError,
             "The preset database '" + path + "' could not be read to its end; nothing is written back");
      });
    } else {
      // All rows go in one transaction: an interrupted write-back leaves the file as it was.
      writing = p([&] { db->BeginTrans(); });
    }
  }
  if (writing) {
    const int count = std::clamp<int>(s.PresetCount, 0, kMaxPresets);
    std::vector<std::pair<PresetDef*, Changes>> stored;
    bool whole = true, conflict = false;
    for (int k = 1; k <= count && whole; ++k) {
      PresetDef& d = s.Presets[static_cast<std::size_t>(k - 1)];
      if (!p.test([&] { return var_filter == names::kAlle || UpperCase(var_filter) == UpperCase(d.VarName); }))
        continue;
      // A field that failed to load holds another row's value or none; the stored row stays as it is.
      if (!d.Loaded) {
        p([&] {
          Fail(ErrorNumber::InvalidProcedureCall, "Preset row " + DecimalText(k) + " ('" + d.VarName + "', element " +
                                                      DecimalText(d.OffsetOrBitNo) +
                                                      ") was not read whole; its stored values are kept");
        });
        continue;
      }
      // Only what was changed here is written, so another panel's change of the other rows stands.
      Changes changes;
      if (!p([&] { changes = ChangesOf(d); }) || !changes.any()) continue;
      whole = StoreRow(p, *rs, d, changes, conflict);
      if (whole) stored.emplace_back(&d, changes);
    }
    const bool committed = whole && p([&] { db->CommitTrans(); });
    if (!committed) p([&] { db->Rollback(); });
    if (committed) {
      // The rows now hold what was written: a later write-back expects that.
      for (auto& [d, changes] : stored) {
        if (changes.min) d->Stored.Min = Value::Double(d->Min);
        if (changes.max) d->Stored.Max = Value::Double(d->Max);
        if (changes.pass) d->Stored.Pass = Value::Integer(d->Pass);
      }
    }
    result = committed ? WriteBack::Stored : conflict ? WriteBack::ChangedElsewhere : WriteBack::NotStored;
  }
  if (rs) p([&] { rs->Close(); });
  if (db) p([&] { db->Close(); });
  return result;
}

std::int16_t INI_Daten_Lesen(MService& s, MGlobal& g, const std::string& var_name, std::int16_t offset) {
  Procedure p{"INI_Daten_Lesen", g.errors};
  std::int16_t result = -1;
  std::string wanted;
  p([&] { wanted = UpperCase(var_name); });
  // Never past the table, whatever the count says.
  const int count = std::clamp<int>(s.PresetCount, 0, kMaxPresets);
  for (int k = 1; k <= count; ++k) {
    const PresetDef& d = s.Presets[static_cast<std::size_t>(k - 1)];
    if (p.test([&] { return offset == d.OffsetOrBitNo && UpperCaseEquals(d.VarName, wanted); }))
      result = static_cast<std::int16_t>(k);
  }
  return result;
}

std::vector<std::int16_t> PresetRowsFor(const MService& s, const std::string& var_name, std::int16_t offset) {
  std::vector<std::int16_t> rows;
  const std::string wanted = UpperCase(var_name);
  const int count = std::clamp<int>(s.PresetCount, 0, kMaxPresets);
  for (int k = 1; k <= count; ++k) {
    const PresetDef& d = s.Presets[static_cast<std::size_t>(k - 1)];
    // A row whose name or element failed to read holds an older row's: it names no gauge.
    if (d.Stored.var_name.IsEmpty() || d.Stored.offset_or_bitno.IsEmpty()) continue;
    if (offset == d.OffsetOrBitNo && UpperCaseEquals(d.VarName, wanted)) rows.push_back(static_cast<std::int16_t>(k));
  }
  return rows;
}

void RestoreStoredBounds(PresetDef& d) {
  // A record not loaded has no stored row to go back to.
  if (!d.Loaded) return;
  d.Min = ToDouble(d.Stored.Min);
  d.Max = ToDouble(d.Stored.Max);
  d.Pass = ToInt16(d.Stored.Pass);
}

}  // namespace pressidor
