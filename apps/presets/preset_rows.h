#pragma once
// Preset rows on their way into a new database, whatever they were read from (CSV, an Access file).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pressidor {

struct PresetCell {
  enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
};

struct PresetRows {
  std::vector<std::size_t> columns;  // per cell of a row: its entry in kPresetColumns
  struct Row {
    int line;  // where the row stands in its source, from 1
    std::vector<PresetCell> cells;
  };
  std::vector<Row> rows;
  std::string unit = "line";  // what line counts in messages: "line" of a CSV, "row" of a table
};

// Writes a new preset database holding the rows, in their order, at path. The file appears only when complete;
// an existing file is refused unless replace, and then swapped for the new one in a single step. Throws
// ToolError naming source_name and the row when a row cannot be stored or the panel could not use it
// (RefuseUnsoundRows); nothing is written then.
void WritePresetDatabase(const std::string& path, const PresetRows& rows, const std::string& source_name, bool replace);

}  // namespace pressidor
