#pragma once
// The integrators' tool for preset databases: create one, fill it from CSV, write it out as CSV, list rows.
// Every function either does all of its work or, with a ToolError, none of it.

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

namespace pressidor {

class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates a preset database with the table and its index at path, filled from the CSV text when one is
// given. The file appears only when complete; an existing file is refused unless replace, and then swapped
// for the new one in a single step; a directory is refused, and so are rows the panel could not use
// (RefuseUnsoundRows).
void CreatePresetDatabase(const std::string& path, const std::optional<std::string>& csv_text = std::nullopt,
                          const std::string& csv_name = "CSV", bool replace = false);

// Adds the CSV rows to an existing preset database in one transaction and gives their number. The header
// line names the columns, in any order and letter case; machine_type and var_name must be among them, and
// the others left out stay Null. An empty unquoted field is Null. Refused, with the line number and nothing
// written: an unknown or repeated column, a line with too few or too many values, a whole number outside
// 16 bits or a number that does not parse, and a row the panel could not use, a second row for a gauge that
// has one in the database included (RefuseUnsoundRows).
int ImportCsv(const std::string& path, const std::string& csv_text, const std::string& csv_name = "CSV");

// Every row in row-key order as CSV with a header line, Null as an empty field.
std::string ExportCsv(const std::string& path);

// A table of the rows, all of them or those of one machine type (exact, letter case significant), with
// each row's key first.
std::string ListPresets(const std::string& path, const std::optional<std::string>& machine_type);

// The command line: pressidor-presets create|import-csv|export-csv|list ...; gives the exit status (0 done,
// 1 failed, 2 wrong use) after writing results to out and messages to err.
int RunPresetsTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace pressidor
