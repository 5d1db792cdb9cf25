/*
 * Turns CSV text or ready-made preset rows into preset databases, and databases back into CSV or
 * an aligned table, behind one command line. CSV text is parsed completely into PresetRows before
 * a database is touched. WritePresetDatabase then checks the rows and builds a new file, while
 * ImportCsv adds them to an existing one and checks them during the store, against the rows
 * already there. Errors travel as exceptions up to RunPresetsTool, which prints them and gives
 * exit status 1; wrong command lines give 2 without an exception.
 */
#include "apps/presets/preset_tool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "apps/cli/command_line.h"
#include "apps/presets/access_import.h"
#include "apps/presets/csv.h"
#include "apps/presets/preset_rows.h"
#include "apps/presets/row_checks.h"
#include "platform/failure.h"
#include "platform/preset_files.h"
#include "platform/preset_schema.h"

namespace pressidor {

namespace {

constexpr const char* kProgram = "pressidor-presets";
constexpr const char* kUsage =
    "Usage: pressidor-presets create [--replace] FILE [CSV]\n"
    "   or: pressidor-presets import-csv FILE CSV\n"
    "   or: pressidor-presets export-csv FILE [CSV]\n"
    "   or: pressidor-presets list FILE [MACHINE_TYPE]\n"
    "   or: pressidor-presets import-mdb [--replace] OLD.mdb FILE\n"
    "\n"
    "Creates, fills, exports and lists Pressidor preset databases (FILE, the project's\n"
    "Pressidor/Pressidor.mdb), and migrates the table PRESET_DEFS of an old panel's Access file.\n"
    "\n"
    "Commands:\n"
    "  create       a new preset database, filled from CSV if given\n"
    "  import-csv   add the rows of CSV (\"-\": standard input)\n"
    "  export-csv   all rows as CSV (default: standard output)\n"
    "  list         the rows, or those of one machine type\n"
    "  import-mdb   a new preset database with the rows of the table PRESET_DEFS of OLD.mdb\n"
    "\n"
    "Options:\n"
    "  --replace      overwrite an existing FILE (default: an existing FILE is refused)\n"
    "  CSV            default: none for create (an empty table), standard output for export-csv\n"
    "  MACHINE_TYPE   default: the rows of every machine type\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status:\n"
    "  0   success\n"
    "  1   the command failed\n"
    "  2   a wrong command line\n";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips blanks and tabs only. A text of nothing else gives "", which ToCell takes as Null in a
// number column.
std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

using Cell = PresetCell;
using CsvRows = PresetRows;

std::string ColumnList() {
  std::string s;
  for (const auto& c : kPresetColumns) s += (s.empty() ? "" : ", ") + std::string(c.name);
  return s;
}

// For errors found while parsing CSV, where the position is a line; StoreRows reports later ones
// in the unit of the rows' source.
[[noreturn]] void Refuse(const std::string& csv_name, int line, const std::string& message) {
  throw ToolError(csv_name + ": line " + std::to_string(line) + ": " + message + "; nothing was written");
}

// A text field is kept exactly as read, outer blanks included, and quoted decides between Null
// (nothing between the commas) and an empty text (""). A number field is trimmed first, and an
// empty one is Null whether quoted or not.
Cell ToCell(const std::string& field, bool quoted, const PresetColumn& column, const std::string& csv_name, int line) {
  Cell cell;
  if (column.type == ColumnType::Text) {
    if (field.empty() && !quoted) return cell;
    cell.kind = Cell::Kind::Text;
    cell.text = field;
    return cell;
  }
  const std::string t = Trim(field);
  if (t.empty()) return cell;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  const std::string where = "column " + std::string(column.name) + ": '" + field + "' ";
  if (column.type == ColumnType::Int16) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // Parsing into 64 bits lets 40000 parse and then fail the range test. The test of end refuses
    // leftovers: "12.5" stops at the point and "12abc" at the a, so neither is cut down to 12.
    if (ec != std::errc() || end != last || v < -32768 || v > 32767)
      Refuse(csv_name, line, where + "is not a whole number from -32768 to 32767");
    cell.kind = Cell::Kind::Integer;
    cell.integer = v;
  } else {
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // from_chars also reads "inf" and "nan", hence the finite test. "2,5" stops at the comma and
    // is refused rather than stored as 2.
    if (ec != std::errc() || end != last || !std::isfinite(v))
      Refuse(csv_name, line, where + "is not a number (write it with a decimal point, as in 2.5)");
    cell.kind = Cell::Kind::Real;
    cell.real = v;
  }
  return cell;
}

// Reads and checks every line before anything touches a database.
CsvRows ParseRows(const std::string& text, const std::string& csv_name) {
  std::vector<CsvRecord> records;
  try {
    records = ReadCsv(text);
  } catch (const CsvError& e) {
    Refuse(csv_name, e.line(), e.message());
  }
  // A text of blank lines only also ends here, because ReadCsv skips them. The code below relies
  // on there being a first record.
  if (records.empty()) Refuse(csv_name, 1, "no header line naming the columns (" + ColumnList() + ")");

  CsvRows out;
  const CsvRecord& header = records.front();
  // Kept by position in kPresetColumns, not by the header's spelling, so "Min" and "MIN" count as
  // the same column given twice.
  std::vector<bool> seen(kPresetColumns.size(), false);
  for (const std::string& raw : header.fields) {
    const std::string name = Trim(raw);
    // Ends as the position of the matching column, or as the size of kPresetColumns when no name
    // matches.
    std::size_t k = 0;
    while (k < kPresetColumns.size() && Lower(kPresetColumns[k].name) != Lower(name)) ++k;
    if (k == kPresetColumns.size())
      Refuse(csv_name, header.line, "unknown column '" + name + "' (the columns are " + ColumnList() + ")");
    if (seen[k]) Refuse(csv_name, header.line, "column '" + name + "' appears twice");
    seen[k] = true;
    out.columns.push_back(k);
  }
  // Other columns may be missing; their cells are then simply not part of the rows.
  for (const char* required : {"machine_type", "var_name"}) {
    bool found = false;
    for (std::size_t k : out.columns) found = found || std::strcmp(kPresetColumns[k].name, required) == 0;
    if (!found) Refuse(csv_name, header.line, "the header line has no column '" + std::string(required) + "'");
  }

  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    // Must come before the cells are converted: the loop below uses the field's position to look
    // up its column, so a surplus value would read past the end of out.columns.
    if (rec.fields.size() != out.columns.size())
      Refuse(
          csv_name, rec.line,
          std::to_string(rec.fields.size()) + " values where the header names " + std::to_string(out.columns.size()));
    // The record's own starting line is kept because it cannot be worked out from r: blank lines
    // are skipped, and a quoted field may run over several lines.
    CsvRows::Row row{rec.line, {}};
    for (std::size_t f = 0; f < rec.fields.size(); ++f)
      row.cells.push_back(ToCell(rec.fields[f], rec.quoted[f], kPresetColumns[out.columns[f]], csv_name, rec.line));
    out.rows.push_back(std::move(row));
  }
  return out;
}

Value CellValue(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Null: return Value::Null();
    case Cell::Kind::Integer:
      // A whole number beyond 32 bits goes on as a Double, exact up to 2^53. Cells made by ToCell
      // stay within 16 bits, so this matters only for rows from another source.
      if (cell.integer >= INT32_MIN && cell.integer <= INT32_MAX)
        return Value::Long(static_cast<std::int32_t>(cell.integer));
      return Value::Double(static_cast<double>(cell.integer));
    case Cell::Kind::Real: return Value::Double(cell.real);
    case Cell::Kind::Text: return Value::String(cell.text);
  }
  return Value::Null();
}

// Rows and cells keep their order. StoreRows depends on that, since it uses the number of a
// refused row as an index into rows.rows.
std::vector<preset_files::Cells> CellsOf(const CsvRows& rows) {
  std::vector<preset_files::Cells> cells;
  for (const CsvRows::Row& row : rows.rows) {
    preset_files::Cells& out = cells.emplace_back();
    for (const Cell& cell : row.cells) out.push_back(CellValue(cell));
  }
  return cells;
}

// Runs store, which stores the rows all or nothing; ToolError with the line of a row the store refuses.
void StoreRows(const CsvRows& rows, const std::string& csv_name, const std::function<void()>& store) {
  try {
    store();
  } catch (const preset_files::RowRefused& refused) {
    throw ToolError(csv_name + ": " + rows.unit + " " + std::to_string(rows.rows.at(refused.row).line) + ": " +
                    refused.engine_message + "; nothing was written");
  }
}

// For numeric values only; the callers deal with Null, text and bytes first. to_chars gives a
// Double the shortest digits that read back as the same value, so 0.1 is written as 0.1. The other
// kinds are written as whole numbers.
std::string NumberText(const Value& v) {
  if (v.kind() == Value::Kind::Double) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.RawNumber());
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v.RawNumber());
  }
  return std::to_string(static_cast<std::int64_t>(v.RawNumber()));
}

std::string ReadWhole(const std::string& file) {
  if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  // Binary mode hands the line ends to ReadCsv as they stand in the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ToolError("Could not read '" + file + "': " + std::strerror(errno));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The gauges the database's rows name, read through a connection of its own.
std::vector<StoredGauge> StoredGauges(const std::string& path) {
  std::vector<StoredGauge> gauges;
  auto db = preset_files::MakeEngine()->OpenForReading(path);
  auto rs = db->OpenPresets(std::nullopt);
  for (; !rs->EOF_(); rs->MoveNext()) {
    StoredGauge& g = gauges.emplace_back();
    g.key = preset_files::RowKey(rs->Bookmark());
    // A value of another kind leaves its member unset. KeyOf then finds no gauge for the row, so
    // it cannot clash with a new one.
    if (const Value v = rs->Field("machine_type"); v.kind() == Value::Kind::String) g.machine_type = v.RawString();
    if (const Value v = rs->Field("var_name"); v.kind() == Value::Kind::String) g.var_name = v.RawString();
    if (const Value v = rs->Field("offset_or_bitno"); v.IsNumeric() && !v.IsNull()) g.offset = v.RawNumber();
  }
  db->Close();
  return gauges;
}

// Takes --replace out of the arguments, wherever it stands; true when it was there.
bool TakeReplace(std::vector<std::string>& args) {
  // std::remove moves the kept arguments forward in their order, so FILE and CSV keep their
  // places, and every repeat of the option goes as well.
  const auto end = std::remove(args.begin(), args.end(), std::string("--replace"));
  const bool found = end != args.end();
  args.erase(end, args.end());
  return found;
}

}  // namespace

void CreatePresetDatabase(const std::string& path, const std::optional<std::string>& csv_text,
                          const std::string& csv_name, bool replace) {
  // The CSV is parsed while the arguments are evaluated, so a bad line throws before
  // WritePresetDatabase looks at the path. Without CSV the rows and columns are both empty, which
  // makes an empty table.
  WritePresetDatabase(path, csv_text ? ParseRows(*csv_text, csv_name) : CsvRows{}, csv_name, replace);
}

void WritePresetDatabase(const std::string& path, const PresetRows& rows, const std::string& source_name,
                         bool replace) {
  const std::string& csv_name = source_name;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Tested whether or not replace is set, so --replace cannot put a database in the place of a
  // directory or a device.
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec))
    throw ToolError("'" + path + "' is " + (fs::is_directory(path, ec) ? "a directory" : "no ordinary file") +
                    ", not a preset database file");
  if (!replace && fs::exists(path)) throw ToolError("'" + path + "' exists already (--replace overwrites it)");
  // Done before the temporary file exists. The database is new, so the rows are compared only with
  // each other.
  RefuseUnsoundRows(rows, csv_name);
  // Built beside the target and renamed over it, so the panel never sees a half-made file.
  const std::string temp = path + ".new-" + std::to_string(::getpid());
  std::error_code ignored;
  // An interrupted run with the same process number may have left these behind. An old journal
  // must not end up beside the new file. Usually neither exists, which is no error.
  fs::remove(temp, ignored);
  fs::remove(temp + "-journal", ignored);
  try {
    StoreRows(rows, csv_name, [&] { preset_files::Create(temp, CellsOf(rows), rows.columns); });
    // Inside the try block, so a rename that fails also removes the temporary file. Until this
    // step succeeds, the old file at path is untouched.
    fs::rename(temp, path);
  } catch (...) {
    // The error_code form does not throw, so trouble while cleaning up cannot take the place of
    // the error being passed on.
    fs::remove(temp, ignored);
    throw;
  }
}

int ImportCsv(const std::string& path, const std::string& csv_text, const std::string& csv_name) {
  // The whole CSV is parsed first, so its errors are reported before the database file is looked
  // at.
  const CsvRows rows = ParseRows(csv_text, csv_name);
  preset_files::CheckFile(path);
  // The rows there are read under the write lock: no other tool can add the same gauge before the commit.
  StoreRows(rows, csv_name, [&] {
    // The check throws ToolError, which StoreRows does not catch, so its message reaches the
    // caller with its own line number and wording.
    preset_files::AddRows(path, rows.columns, CellsOf(rows),
                          [&] { RefuseUnsoundRows(rows, csv_name, StoredGauges(path)); });
  });
  return static_cast<int>(rows.rows.size());
}

// Null and an empty text stay distinct: Null adds nothing between the commas, while CsvField
// writes an empty text as "". ToCell reads both back as they were.
std::string ExportCsv(const std::string& path) {
  auto db = preset_files::MakeEngine()->OpenForReading(path);
  auto rs = db->OpenPresets(std::nullopt);
  std::string out;
  for (std::size_t k = 0; k < kPresetColumns.size(); ++k) {
    if (k) out += ",";
    out += kPresetColumns[k].name;
  }
  out += "\n";
  for (; !rs->EOF_(); rs->MoveNext()) {
    for (std::size_t k = 0; k < kPresetColumns.size(); ++k) {
      const Value v = rs->Field(kPresetColumns[k].name);
      if (k) out += ",";
      switch (v.kind()) {
        case Value::Kind::Null: break;
        case Value::Kind::String: out += CsvField(v.RawString()); break;
        case Value::Kind::Bytes:
          // The CSV exists only in memory at this point, so giving up halfway leaves no partial
          // output.
          throw ToolError("The row with key " + std::to_string(preset_files::RowKey(rs->Bookmark())) +
                          " holds binary data in column " + kPresetColumns[k].name + ", which CSV cannot carry");
        default: out += NumberText(v);
      }
    }
    out += "\n";
  }
  db->Close();
  return out;
}

std::string ListPresets(const std::string& path, const std::optional<std::string>& machine_type) {
  auto db = preset_files::MakeEngine()->OpenForReading(path);
  auto rs = db->OpenPresets(machine_type);
  // The first entry is the header line. It sets the number of columns for the widths below and is
  // left out of the row count at the end.
  std::vector<std::vector<std::string>> table{{"id"}};
  for (const auto& c : kPresetColumns) table[0].emplace_back(c.name);
  for (; !rs->EOF_(); rs->MoveNext()) {
    std::vector<std::string> row{std::to_string(preset_files::RowKey(rs->Bookmark()))};
    for (const auto& c : kPresetColumns) {
      const Value v = rs->Field(c.name);
      switch (v.kind()) {
        case Value::Kind::Null: row.emplace_back("NULL"); break;
        case Value::Kind::String: row.push_back(v.RawString()); break;
        case Value::Kind::Bytes: row.push_back(std::to_string(v.ByteArray().size()) + " bytes"); break;
        default: row.push_back(NumberText(v));
      }
    }
    table.push_back(std::move(row));
  }
  db->Close();
  // Each column is as wide as its longest cell, header included, plus two blanks. With a key 1234
  // the width is 4, so "id" is followed by 4 - 2 + 2 = 4 blanks. The last column gets no padding,
  // so lines do not end in blanks.
  std::vector<std::size_t> width(table[0].size(), 0);
  for (const auto& row : table)
    for (std::size_t k = 0; k < row.size(); ++k) width[k] = std::max(width[k], row[k].size());
  std::string out;
  for (const auto& row : table) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k)
      line += row[k] + (k + 1 < row.size() ? std::string(width[k] - row[k].size() + 2, ' ') : "");
    out += line + "\n";
  }
  out += std::to_string(table.size() - 1);
  // A size of 2 is the header and one row.
  out += table.size() == 2 ? " row\n" : " rows\n";
  return out;
}

int RunPresetsTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // An argc of 0 has no program name to skip; adding 1 would then start the range behind its end.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    err << cli::WrongUse(kProgram, "name a command", kUsage);
    return 2;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "help" || command == "--help" || command == "-h") {
    out << kUsage;
    return 0;
  }
  if (command == "--version") {
    out << cli::VersionText(kProgram);
    return 0;
  }
  static const std::vector<std::string> kCommands{"create", "import-csv", "export-csv", "list", "import-mdb"};
  if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end()) {
    err << cli::WrongUse(kProgram, cli::Unknown(command), kUsage);
    return 2;
  }
  // A lone "-" passes because it stands for standard input or output. --replace passes too and is
  // taken out later by the commands that know it.
  for (const std::string& a : args)
    if (a.size() > 1 && a[0] == '-' && a != "--replace") {
      err << cli::WrongUse(kProgram, cli::Unknown(a), kUsage);
      return 2;
    }
  // Every argument but a machine type names a file; a directory there would be read as nothing or renamed over.
  const std::size_t file_arguments = command == "list" ? std::min<std::size_t>(1, args.size()) : args.size();
  for (std::size_t i = 0; i < file_arguments; ++i)
    if (std::string problem = cli::PathProblem(args[i], cli::PathKind::File, false);
        args[i] != "-" && args[i] != "--replace" && !problem.empty()) {
      err << kProgram << ": " << problem << "\n";
      return 1;
    }
  try {
    if (command == "create") {
      const bool replace = TakeReplace(args);
      const std::vector<std::string>& files = args;
      if (files.empty() || files.size() > 2) {
        err << cli::WrongUse(kProgram, "create takes FILE and at most a CSV", kUsage);
        return 2;
      }
      std::optional<std::string> csv;
      // The CSV is read before anything is created, so an unreadable one leaves no new database.
      if (files.size() == 2) csv = ReadWhole(files[1]);
      CreatePresetDatabase(files[0], csv, files.size() == 2 ? files[1] : "CSV", replace);
      // Progress and success messages go to err, which leaves out to the results, so that exported
      // CSV can be piped.
      err << "pressidor-presets: created '" << files[0] << "'\n";
    } else if (command == "import-mdb") {
      const bool replace = TakeReplace(args);
      const std::vector<std::string>& files = args;
      if (files.size() != 2) {
        err << cli::WrongUse(kProgram, "import-mdb takes OLD.mdb and FILE", kUsage);
        return 2;
      }
      std::vector<std::string> notes;
      const int n = ImportAccessPresets(files[0], files[1], replace, &notes);
      for (const std::string& note : notes) err << "pressidor-presets: " << note << "\n";
      err << "pressidor-presets: " << n << " rows of PRESET_DEFS from '" << files[0] << "' written to '" << files[1]
          << "'\n";
    } else if (command == "import-csv" && args.size() == 2) {
      const int n = ImportCsv(args[0], ReadWhole(args[1]), args[1]);
      err << "pressidor-presets: " << n << " rows added to '" << args[0] << "'\n";
    } else if (command == "export-csv" && (args.size() == 1 || args.size() == 2)) {
      // The export is complete before the target is opened, because opening it empties it. A
      // failed export therefore leaves an existing CSV file as it was.
      const std::string csv = ExportCsv(args[0]);
      if (args.size() == 1 || args[1] == "-") {
        out << csv;
      } else {
        std::ofstream file(args[1], std::ios::binary | std::ios::trunc);
        file << csv;
        file.close();
        // Tested after close, which writes out what was still buffered; a full disk may show only
        // then.
        if (!file) throw ToolError("Could not write '" + args[1] + "': " + std::strerror(errno));
      }
    } else if (command == "list" && (args.size() == 1 || args.size() == 2)) {
      out << ListPresets(args[0], args.size() == 2 ? std::optional<std::string>(args[1]) : std::nullopt);
    } else {
      // Reached by a known command with the wrong number of arguments.
      err << cli::WrongUse(kProgram, command + " takes other arguments", kUsage);
      return 2;
    }
  } catch (const Failure& f) {
    // A Failure carries its text in description; ToolError and the standard library's exceptions
    // give theirs through what().
    err << "pressidor-presets: " << f.description << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "pressidor-presets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pressidor
