// The preset database: its table and columns, and a sound row for each of the eight gauges of each machine.

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "apps/check/project_facts.h"
#include "apps/presets/preset_tool.h"
#include "platform/failure.h"
#include "platform/preset_files.h"
#include "services/names.h"

namespace pressidor::check {

namespace {

namespace fs = std::filesystem;

// The dial's range for each kind of gauge: 0 to 1000, or -100 to 0 for a negative range.
struct Range {
  double min, max;
};
// Row picks one of the two by the machine's negative_range flag for the gauge: a bound of -50 fits
// a gauge with the flag and lies outside the dial of one without it.
constexpr Range kPositive{0, 1000}, kNegative{-100, 0};

// Cuts the leading blanks off NumberText's result, so that the number leaves no gap within a
// message.
std::string Number(double d) { return NumberText(d).substr(NumberText(d).find_first_not_of(' ')); }

// Row takes the rows one by one and notes what it saw in unknown_ and gauges_; Finish then reports
// what shows only in the whole set: machine types without a machine and gauges without a row.
// Finish must come after the last Row, or it would report gauges whose rows are still to be read.
class RowCheck {
 public:
  RowCheck(const Project& p, Findings& f, std::string file) : project_(p), findings_(f), file_(std::move(file)) {}

  // The checks go from the row's owner to its values. A wrong machine type, array name or index
  // ends the check, since what follows needs the machine and the gauge; a wrong value does not, so
  // one row can give several findings.
  void Row(Recordset& rs) {
    // The row's key, as pressidor-presets lists it; a database made from the CSV numbers its rows from 1.
    row_ = static_cast<int>(preset_files::RowKey(rs.Bookmark()));
    // Real and Whole read where_ for their messages, so it must be set before the first column is
    // checked.
    where_ = "row " + std::to_string(row_);
    const Value type = rs.Field("machine_type");
    if (type.kind() != Value::Kind::String) {
      findings_.Warning(file_, 0, where_, "no machine_type, so the page never loads the row",
                        "give it the machine's designation or delete it");
      return;
    }
    const Machine* machine = nullptr;
    for (const Machine& m : project_.machines)
      if (m.name == type.RawString()) machine = &m;
    if (!machine) {
      // Counted here and reported once by Finish, so 40 rows of one unknown type give one finding,
      // not 40.
      ++unknown_[type.RawString()];
      return;
    }
    const std::string wanted = names::SetpointArray(machine->name);
    const Value var = rs.Field("var_name");
    // The kind is tested first, so that RawString is asked of a string alone. Letter case does not
    // matter here, while machine_type above must match exactly.
    if (var.kind() != Value::Kind::String || UpperCase(var.RawString()) != UpperCase(wanted)) {
      findings_.Warning(file_, 0, where_,
                        "var_name " + var.Debug() + " is not the setpoint array of " + machine->Label() +
                            ", so the page never looks the row up",
                        "write " + wanted);
      return;
    }
    std::optional<int> offset = Whole(rs, "offset_or_bitno");
    // Whole has reported the value already.
    if (!offset) return;
    // The column counts from 0 and the messages from 1: offset 7 is gauge 8, offset 8 is refused.
    // The test also keeps the index into negative_range below within the gauges.
    if (*offset < 0 || *offset >= kGauges) {
      findings_.Warning(
          file_, 0, where_,
          "offset_or_bitno " + std::to_string(*offset) + " names no gauge (0 to 7), so the row is never used",
          "correct the index or delete the row");
      return;
    }
    const int gauge = *offset + 1;
    where_ += " (gauge " + std::to_string(gauge) + " of " + machine->Label() + ")";
    // Looking the gauge up creates its entry, and Finish takes an existing entry for a gauge that
    // has a row. A row refused above thus leaves its gauge open to the "no row" error.
    auto& rows = gauges_[{machine->number, *offset}];
    // Tested before this row is added, so the message names the row before it: with rows 4, 9 and
    // 12 for one gauge, row 9 names row 4 and row 12 names row 9.
    if (!rows.empty())
      findings_.Error(file_, 0, where_,
                      "row " + std::to_string(rows.back()) + " is for the same gauge, so the page loads neither",
                      "delete the row that is not meant");
    rows.push_back(row_);

    // Real reports an unusable value itself and gives nothing for it. The comparisons below skip
    // what is absent, so a bad Min brings no second finding about its order or range.
    const auto abs_min = Real(rs, "abs_min"), abs_max = Real(rs, "abs_max"), min = Real(rs, "Min"),
               max = Real(rs, "Max");
    if (const auto pass = Whole(rs, "Pass"); pass && (*pass < 0 || *pass > kTopLevel))
      findings_.Error(file_, 0, where_, "Pass " + std::to_string(*pass) + " is no access level from 0 to 5",
                      "write the level an operator needs to change the setpoint, 0 to 5");
    if (min && max && *min > *max)
      findings_.Error(file_, 0, where_, "Min " + Number(*min) + " is above Max " + Number(*max),
                      "swap or correct the bounds");
    if (min && abs_min && *min < *abs_min)
      findings_.Error(file_, 0, where_, "Min " + Number(*min) + " lies below abs_min " + Number(*abs_min),
                      "raise Min or lower abs_min");
    if (max && abs_max && *max > *abs_max)
      findings_.Error(file_, 0, where_, "Max " + Number(*max) + " lies above abs_max " + Number(*abs_max),
                      "lower Max or raise abs_max");
    const bool negative = machine->negative_range[static_cast<std::size_t>(*offset)];
    const Range kind = negative ? kNegative : kPositive;
    const std::string dial = std::string(negative ? "the negative range" : "the positive range") + " of the gauge (" +
                             Number(kind.min) + " to " + Number(kind.max) + ")";
    // The absolute range is looked at only when Min and Max raise no error here, so that one cause
    // gives one finding. On a positive gauge, Max 1200 with abs_max 1200 gives the error alone;
    // Max 900 with abs_max 1200 gives the warning.
    if ((min && *min < kind.min) || (max && *max > kind.max))
      findings_.Error(
          file_, 0, where_,
          "the bounds " + (min ? Number(*min) : "?") + " to " + (max ? Number(*max) : "?") + " reach outside " + dial,
          "keep Min and Max within it, or correct \"" + names::NegativeRangeFlag(machine->number, gauge) + "\"");
    else if ((abs_min && *abs_min < kind.min) || (abs_max && *abs_max > kind.max))
      findings_.Warning(file_, 0, where_,
                        "the absolute range " + (abs_min ? Number(*abs_min) : "?") + " to " +
                            (abs_max ? Number(*abs_max) : "?") + " reaches outside " + dial +
                            ", so the service dialog allows bounds the dial cannot show",
                        "keep abs_min and abs_max within it");
  }

  void Finish() {
    for (const auto& [type, n] : unknown_)
      findings_.Warning(file_, 0, "machine_type '" + type + "'",
                        std::to_string(n) + (n == 1 ? " row is" : " rows are") + " for a machine that " +
                            kVariablesFile + " does not know",
                        "correct the machine type or delete the rows");
    // Goes by the machines, not the rows, so a machine without a single usable row gets an error
    // for each gauge. The message counts the gauge from 1, the advice gives the column's value
    // from 0.
    for (const Machine& m : project_.machines)
      for (int g = 0; g < kGauges; ++g)
        if (!gauges_.count({m.number, g}))
          findings_.Error(file_, 0, "gauge " + std::to_string(g + 1) + " of " + m.Label(),
                          "no row, so the gauge has no bounds and no access level",
                          "add a row with machine_type " + m.name + ", var_name " + names::SetpointArray(m.name) +
                              " and offset_or_bitno " + std::to_string(g));
  }

 private:
  // Gives the column as a finite number, or reports it and gives nothing. Null, text and a
  // conversion that throws Failure all end in the last finding, since the empty handler falls
  // through to it.
  std::optional<double> Real(Recordset& rs, const char* column) {
    const Value v = rs.Field(column);
    try {
      // NaN needs a test of its own: it compares false with every bound, so the range checks in
      // Row would let it pass unnoticed.
      if (!v.IsNull() && v.IsNumeric() && !std::isfinite(ToDouble(v))) {
        findings_.Error(file_, 0, where_,
                        std::string(column) + " is " + Number(ToDouble(v)) +
                            ", no finite number, so the page does not load the gauge",
                        "write a number");
        return std::nullopt;
      }
      if (!v.IsNull() && v.IsNumeric()) return ToDouble(v);
    } catch (const Failure&) {
    }
    findings_.Error(
        file_, 0, where_,
        std::string(column) + " is " + v.Debug() + ", which the page cannot load; it keeps the value before",
        "write a number");
    return std::nullopt;
  }

  // Like Real, but for columns that must fit ToInt16; a value it refuses with a Failure is
  // reported in the same way as null or text.
  std::optional<int> Whole(Recordset& rs, const char* column) {
    const Value v = rs.Field(column);
    try {
      if (!v.IsNull() && v.IsNumeric()) return ToInt16(v);
    } catch (const Failure&) {
    }
    findings_.Error(file_, 0, where_,
                    std::string(column) + " is " + v.Debug() + ", which the page cannot load as a whole number",
                    "write a whole number");
    return std::nullopt;
  }

  const Project& project_;
  Findings& findings_;
  std::string file_, where_;
  int row_ = 0;
  // Rows for each machine type that no machine has.
  std::map<std::string, int> unknown_;
  // Row numbers in reading order, by machine number and gauge offset from 0.
  std::map<std::pair<int, int>, std::vector<int>> gauges_;
};

// Reads the file at path but names shown in the findings; the two differ when a temporary database
// stands in for the CSV. A Failure on the way becomes one more finding and skips Finish, so gauges
// whose rows were not reached are not called missing.
void CheckRows(const Project& project, Findings& findings, const std::string& path, const std::string& shown) {
  try {
    preset_files::CheckFile(path, false);
    auto db = preset_files::MakeEngine()->OpenForReading(path);
    auto rs = db->OpenPresets(std::nullopt);
    RowCheck check(project, findings, shown);
    for (; !rs->EOF_(); rs->MoveNext()) check.Row(*rs);
    check.Finish();
    rs->Close();
    db->Close();
    // The panel runs none of them, but any other program that writes the file would, unseen.
    for (const preset_files::StoredCode& code : preset_files::PlantedCode(path))
      findings.Error(shown, 0, code.type + " '" + code.name + "'",
                     "the file holds a " + code.type + ", code of its own that runs when another program uses it",
                     code.removal);
  } catch (const Failure& f) {
    findings.Error(shown, 0, "", f.description, "");
  }
}

// Binary mode hands the line ends on as they are in the file. A file that cannot be opened gives
// an empty string, not an exception.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Prefers the database, as the CSV matters only while there is none. With neither file there is
// one error and no row is checked.
void CheckPresets(Project& project, Findings& findings) {
  const std::string name = names::DatabaseFile(kComponentName);
  std::string path, csv;
  try {
    path = project.directory.ProjectFilePath(name);
    csv = project.directory.ProjectFilePath(kPresetsCsv);
  } catch (const Failure& f) {
    findings.Error(Project::Shown(name), 0, "", f.description, "");
    return;
  }
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    const std::string shown = project.Relative(path);
    // A file of this kind gets the advice alone; its rows are not read.
    if (const std::string kind = preset_files::AccessKind(path); !kind.empty()) {
      findings.Error(shown, 0, "", preset_files::AccessAdvice(path, kind), "");
      return;
    }
    CheckRows(project, findings, path, shown);
    return;
  }
  if (!fs::is_regular_file(csv, ec)) {
    findings.Error(Project::Shown(name), 0, "", "missing, and no " + Project::Shown(kPresetsCsv) + " to make it from",
                   "create it with 'pressidor-presets create'");
    return;
  }
  // The panel makes the database from the CSV on its first start; check the rows it would hold.
  const std::string shown = project.Relative(csv);
  // The process id keeps two checks running at the same time from sharing a file.
  const fs::path temp = fs::temp_directory_path() / ("pressidor-check-" + std::to_string(::getpid()) + ".sqlite");
  try {
    // Passing shown along lets errors in the CSV be reported under its own name instead of the
    // temporary one.
    CreatePresetDatabase(temp.string(), ReadAll(csv), shown, true);
    CheckRows(project, findings, temp.string(), shown);
  } catch (const ToolError& e) {
    findings.Error(shown, 0, "", e.what(), "correct the CSV");
  }
  // Reached after a ToolError too, so a half-made database is also removed. With ec, a failed
  // removal does not throw.
  fs::remove(temp, ec);
}

}  // namespace pressidor::check
