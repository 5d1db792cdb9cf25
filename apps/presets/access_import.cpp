/*
 * Reads the preset table of an Access database through mdbtools and passes its rows on to be
 * written as a new preset database. ReadAccessPresets first checks the file, then finds each panel
 * column in the table, and only then decodes the rows, one PresetCell per panel column.
 * ImportAccessPresets calls the writer once that has returned, so a failure while reading leaves
 * nothing written, as the error texts say. The order is fixed by mdbtools: catalogue, table,
 * columns, rows.
 */
#include "apps/presets/access_import.h"

#include <mdbtools.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "apps/presets/preset_tool.h"
#include "platform/preset_files.h"
#include "platform/preset_schema.h"

namespace pressidor {

namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Ignores case for ASCII letters only, whatever the locale: "SETPOINT" equals "Setpoint", but
// other letters must match byte for byte.
bool SameName(const char* a, const char* b) { return g_ascii_strcasecmp(a, b) == 0; }

// Serves the error text about a column of the wrong type; a type not listed here gives "unknown".
const char* TypeName(int type) {
  switch (type) {
    case MDB_BOOL: return "Yes/No";
    case MDB_BYTE: return "Byte";
    case MDB_INT: return "Integer";
    case MDB_LONGINT: return "Long Integer";
    case MDB_MONEY: return "Currency";
    case MDB_FLOAT: return "Single";
    case MDB_DOUBLE: return "Double";
    case MDB_DATETIME: return "Date/Time";
    case MDB_TEXT: return "Text";
    case MDB_MEMO: return "Memo";
    case MDB_OLE: return "OLE Object";
    case MDB_NUMERIC: return "Decimal";
    default: return "unknown";
  }
}

// Keep this in step with ReadCell: a type accepted here without a case there would come out as an
// untouched default cell. Yes/No, Date/Time and Decimal are refused.
bool IsNumberType(int type) {
  return type == MDB_BYTE || type == MDB_INT || type == MDB_LONGINT || type == MDB_MONEY || type == MDB_FLOAT ||
         type == MDB_DOUBLE;
}

// Starts at the last byte, so the result does not depend on the host's byte order or on alignment:
// the bytes 2C 01 give 0x01 << 8 | 0x2C = 300. A count above 8 would shift the first bytes out.
std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct HandleCloser {
  void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// One column of the panel and where the Access table holds it.
struct Source {
  // Also decides the type that Fitted converts to.
  std::size_t preset_column;  // entry in kPresetColumns
  // Also the position in the fields that mdb_crack_row fills.
  int index;                  // position in the table's columns
  int type;
};

// Decodes straight from the handle's page buffer, so the field must come from the row cracked
// last, before another row is fetched. A Null returns the default cell, whereas an empty text
// becomes a Text cell.
PresetCell ReadCell(MdbHandle* mdb, const MdbField& field, int type) {
  PresetCell cell;
  if (field.is_null) return cell;
  const unsigned char* p = mdb->pg_buf + field.start;
  switch (type) {
    case MDB_TEXT:
    case MDB_MEMO: {
      char* text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, type, field.siz);
      cell.kind = PresetCell::Kind::Text;
      cell.text = text ? text : "";
      // mdbtools allocates the string for the caller; the cell already holds its own copy, and
      // g_free accepts null.
      g_free(text);
      break;
    }
    case MDB_BYTE: cell = {PresetCell::Kind::Integer, p[0], 0, {}}; break;
    // The cast to the signed type of the same width restores the sign: FF FF is read as 65535 and
    // becomes -1.
    case MDB_INT: cell = {PresetCell::Kind::Integer, static_cast<std::int16_t>(LittleEndian(p, 2)), 0, {}}; break;
    case MDB_LONGINT: cell = {PresetCell::Kind::Integer, static_cast<std::int32_t>(LittleEndian(p, 4)), 0, {}}; break;
    case MDB_FLOAT: {
      const auto bits = static_cast<std::uint32_t>(LittleEndian(p, 4));
      float f;
      // Copies the bit pattern; a cast would convert the integer's value instead.
      std::memcpy(&f, &bits, sizeof f);
      cell = {PresetCell::Kind::Real, 0, static_cast<double>(f), {}};
      break;
    }
    case MDB_DOUBLE: {
      const std::uint64_t bits = LittleEndian(p, 8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      cell = {PresetCell::Kind::Real, 0, d, {}};
      break;
    }
    case MDB_MONEY:
      // Currency is a count of ten-thousandths; the old panels read it into a Double the same way.
      cell = {
          PresetCell::Kind::Real, 0, static_cast<double>(static_cast<std::int64_t>(LittleEndian(p, 8))) / 10000.0, {}};
      break;
  }
  return cell;
}

// Integer columns of the panel take whole numbers as they are; a Real in one stays Real, so that the panel
// rounds it when it loads, as the old panels did.
PresetCell Fitted(PresetCell cell, ColumnType type) {
  // Widens a whole number for a Real column, 450 to 450.0. Null and Text cells pass unchanged.
  if (type == ColumnType::Real && cell.kind == PresetCell::Kind::Integer)
    return {PresetCell::Kind::Real, 0, static_cast<double>(cell.integer), {}};
  return cell;
}

// Needs the catalogue to have been read; system tables are left out.
std::string TableNames(MdbHandle* mdb) {
  std::string names;
  for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (!mdb_is_user_table(entry)) continue;
    names += (names.empty() ? "" : ", ") + std::string(entry->object_name);
  }
  return names.empty() ? "none" : names;
}

}  // namespace

PresetRows ReadAccessPresets(const std::string& mdb_path, std::vector<std::string>* notes) {
  const std::string file = Quoted(mdb_path);
  std::error_code ec;
  // With the error code, a path that cannot be examined ends in this ToolError too, not in a
  // filesystem exception.
  if (!std::filesystem::is_regular_file(mdb_path, ec)) throw ToolError("Could not find the Access file " + file);
  if (preset_files::AccessKind(mdb_path).empty())
    throw ToolError(file +
                    " is not a Microsoft Access database (no \"Standard Jet DB\" or \"Standard ACE DB\" "
                    "in its first page); nothing was written");

  std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(mdb_path.c_str(), MDB_NOFLAGS));
  if (!mdb) throw ToolError("mdbtools cannot open the Access file " + file + "; nothing was written");
  if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
    throw ToolError("mdbtools cannot read the table list of " + file + "; nothing was written");
  std::string table_name = kPresetTable;
  // Declared after the handle and therefore freed before it is closed.
  std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table_by_name(mdb.get(), table_name.data(), MDB_TABLE));
  if (!table)
    throw ToolError(file + " has no table " + table_name + " (its tables: " + TableNames(mdb.get()) +
                    "); nothing was written");
  if (!mdb_read_columns(table.get()))
    throw ToolError("mdbtools cannot read the columns of " + table_name + " in " + file + "; nothing was written");

  PresetRows out;
  out.unit = "row";
  std::vector<Source> sources;
  std::string present, left_out;
  // Sources and out.columns grow together, so cell j of each row belongs to out.columns[j].
  for (std::size_t k = 0; k < kPresetColumns.size(); ++k) {
    const auto& wanted = kPresetColumns[k];
    int found = -1;
    for (unsigned int i = 0; i < table->num_cols; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
      if (SameName(col->name, wanted.name)) found = static_cast<int>(i);
    }
    if (found < 0) {
      for (unsigned int i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        present += (present.empty() ? "" : ", ") + std::string(col->name);
      }
      throw ToolError("The table " + table_name + " in " + file + " has no column " + wanted.name +
                      " (it has: " + present + "); nothing was written");
    }
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, found));
    const bool text = col->col_type == MDB_TEXT || col->col_type == MDB_MEMO;
    // Text columns take Text or Memo, the others a number; digits stored as text are not
    // converted.
    const bool fits = wanted.type == ColumnType::Text ? text : IsNumberType(col->col_type);
    if (!fits)
      throw ToolError("The column " + std::string(col->name) + " of " + table_name + " in " + file + " is of type " +
                      TypeName(col->col_type) + ", where the panel needs " +
                      (wanted.type == ColumnType::Text ? "Text" : "a number") + "; nothing was written");
    sources.push_back({k, found, col->col_type});
    out.columns.push_back(k);
  }
  for (unsigned int i = 0; i < table->num_cols; ++i) {
    bool used = false;
    for (const Source& s : sources) used = used || s.index == static_cast<int>(i);
    if (!used)
      left_out += (left_out.empty() ? "" : ", ") +
                  std::string(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->name);
  }
  if (notes && !left_out.empty()) notes->push_back("left out the columns the panel does not use: " + left_out);

  // One entry per table column, not just those used, because mdb_crack_row fills them all.
  std::vector<MdbField> fields(table->num_cols);
  mdb_rewind_table(table.get());
  int n = 0;
  while (mdb_fetch_row(table.get())) {
    // The row just fetched is still on the page buffer; cracking it again tells a Null from an empty text,
    // which the bound strings of mdbtools do not.
    int start = 0;
    std::size_t length = 0;
    // mdb_fetch_row has already moved cur_row past the row it returned, hence the - 1. The upper
    // bits of the offset carry row flags, so the mask keeps the low 13: 0x4F00 becomes 0x0F00.
    if (mdb_find_row(mdb.get(), static_cast<int>(table->cur_row) - 1, &start, &length) != 0 ||
        mdb_crack_row(table.get(), start & 0x1fff, length, fields.data()) < 0)
      throw ToolError("mdbtools cannot read row " + std::to_string(n + 1) + " of " + table_name + " in " + file +
                      "; nothing was written");
    // Rows count from 1; the error above says n + 1 because n has not been raised yet.
    PresetRows::Row row{++n, {}};
    for (const Source& s : sources)
      row.cells.push_back(Fitted(ReadCell(mdb.get(), fields[static_cast<std::size_t>(s.index)], s.type),
                                 kPresetColumns[s.preset_column].type));
    out.rows.push_back(std::move(row));
  }
  // mdbtools passes over rows it cannot take apart; none may go missing on the way.
  if (n < static_cast<int>(table->num_rows))
    throw ToolError("The table " + table_name + " in " + file + " holds " + std::to_string(table->num_rows) +
                    " rows but only " + std::to_string(n) +
                    " could be read; repair the file in Access (Compact and Repair) and try again; nothing was "
                    "written");
  // An empty table gets here too and gives no rows, with the columns still filled in.
  return out;
}

// Returns the number of rows read. A ToolError from reading passes through before the writer is
// called; notes may be null.
int ImportAccessPresets(const std::string& mdb_path, const std::string& new_path, bool replace,
                        std::vector<std::string>* notes) {
  const PresetRows rows = ReadAccessPresets(mdb_path, notes);
  WritePresetDatabase(new_path, rows, mdb_path, replace);
  return static_cast<int>(rows.rows.size());
}

}  // namespace pressidor
