#include "storage/presets.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/database.h"
#include "platform/failure.h"
#include "platform/value.h"
#include "services/names.h"

namespace pressidor {

namespace {

// One column into one field. The report names the column and the row, since the field keeps its old
// content and the rest of the row is still read.
template <class Convert>
auto ReadColumn(Recordset& rs, const char* column, int row, Convert convert) {
  try {
    return convert(rs.Field(column));
  } catch (Failure& f) {
    f.description += " (column " + std::string(column) + " of preset row " + DecimalText(row) + ")";
    throw;
  }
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
  p([&] { db = g.platform.database.OpenDatabase(path); });
  // The engine delivers only this machine type's rows, through its index; the test below still decides.
  if (db) p([&] { rs = db->OpenPresets(machine_type); });
  if (rs) {
    const bool every_var = var_filter == names::kAlle;
    while (MoreRows(p, *rs)) {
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
        bool whole = p([&] { d.Bookmark = rs->Bookmark(); });
        whole &= p([&] { d.AbsMax = ReadColumn(*rs, "abs_max", row, ToDouble); });
        whole &= p([&] { d.AbsMin = ReadColumn(*rs, "abs_min", row, ToDouble); });
        whole &= p([&] { d.OffsetOrBitNo = ReadColumn(*rs, "offset_or_bitno", row, ToInt16); });
        whole &= p([&] { d.Max = ReadColumn(*rs, "Max", row, ToDouble); });
        whole &= p([&] { d.Min = ReadColumn(*rs, "Min", row, ToDouble); });
        whole &= p([&] { d.Pass = ReadColumn(*rs, "Pass", row, ToInt16); });
        whole &= p([&] { d.VarName = ReadColumn(*rs, "var_name", row, ToStr); });
        d.Loaded = whole;
      }
      // A walk that cannot move on ends here rather than read the same row for ever.
      if (!p([&] { rs->MoveNext(); })) break;
    }
  }
  s.PresetCount = n;
  if (rs) p([&] { rs->Close(); });
  if (db) p([&] { db->Close(); });
  return n;
}

void INI_Datenbank_Schreiben(MService& s, MGlobal& g, const std::string& database_file, const std::string& var_filter) {
  Procedure p{"INI_Datenbank_Schreiben", g.errors};
  std::string path;
  std::unique_ptr<Database> db;
  std::unique_ptr<Recordset> rs;
  bool writing = false;

  p([&] { path = HoleDateiNamen(g, database_file); });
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
    for (int k = 1; k <= count; ++k) {
      const PresetDef& d = s.Presets[static_cast<std::size_t>(k - 1)];
      if (p.test([&] { return var_filter == names::kAlle || UpperCase(var_filter) == UpperCase(d.VarName); })) {
        // A field that failed to load holds another row's value or none; the stored row stays as it is.
        if (!d.Loaded) {
          p([&] {
            Fail(ErrorNumber::InvalidProcedureCall, "Preset row " + DecimalText(k) + " ('" + d.VarName + "', element " +
                                                        DecimalText(d.OffsetOrBitNo) +
                                                        ") was not read whole; its stored values are kept");
          });
          continue;
        }
        // Without its own row current, an element's values would land in whichever row was current before.
        if (!p([&] { rs->MoveToBookmark(d.Bookmark); })) continue;
        if (!p([&] { rs->Edit(); })) continue;
        p([&] { rs->SetField("abs_max", Value::Double(d.AbsMax)); });
        p([&] { rs->SetField("abs_min", Value::Double(d.AbsMin)); });
        p([&] { rs->SetField("offset_or_bitno", Value::Integer(d.OffsetOrBitNo)); });
        p([&] { rs->SetField("Max", Value::Double(d.Max)); });
        p([&] { rs->SetField("Min", Value::Double(d.Min)); });
        p([&] { rs->SetField("Pass", Value::Integer(d.Pass)); });
        p([&] { rs->Update(); });
      }
    }
    if (!p([&] { db->CommitTrans(); })) p([&] { db->Rollback(); });
  }
  if (rs) p([&] { rs->Close(); });
  if (db) p([&] { db->Close(); });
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

}  // namespace pressidor
