/*
 * Turns comma-separated text into records and puts single fields back into written form. The
 * reader makes one pass with a single index; each turn of its outer loop builds one record, and
 * the line counter also moves over line ends inside quotes. The quoted flag kept beside each field
 * lets callers tell an empty text from a field left out.
 */
#include "apps/presets/csv.h"

namespace pressidor {

std::vector<CsvRecord> ReadCsv(const std::string& text) {
  std::vector<CsvRecord> records;
  // compare clamps to the text's length, so a text shorter than three bytes starts at 0.
  std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line = 1;
  while (i < text.size()) {
    CsvRecord r;
    r.line = line;
    bool end_of_record = false;
    while (!end_of_record) {
      std::string field;
      bool quoted = false;
      if (i < text.size() && text[i] == '"') {
        quoted = true;
        ++i;
        for (;;) {
          if (i >= text.size()) throw CsvError(r.line, "a quoted field is not closed");
          const char c = text[i++];
          if (c == '"') {
            // A doubled quote stands for one: "a""b" in the input gives a"b.
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
            } else {
              break;
            }
          } else {
            if (c == '\n') ++line;
            field += c;
          }
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == '"') throw CsvError(line, "a quote inside a field that does not start with one");
          field += text[i++];
        }
      }
      r.fields.push_back(std::move(field));
      r.quoted.push_back(quoted);
      if (i >= text.size()) {
        end_of_record = true;
      } else if (text[i] == ',') {
        ++i;
      } else if (text[i] == '\r' || text[i] == '\n') {
        // CR LF is taken as one line end, and a lone CR ends a record too.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
        ++line;
        end_of_record = true;
      } else {
        throw CsvError(line, "text after the closing quote of a field");
      }
    }
    // A line holding only "" is no blank line; it stays as one empty text.
    const bool blank = r.fields.size() == 1 && r.fields[0].empty() && !r.quoted[0];
    if (!blank) records.push_back(std::move(r));
  }
  return records;
}

std::string CsvField(const std::string& text) {
  const bool needs_quotes =
      text.empty() || text.find_first_of(",\"\r\n") != std::string::npos || text.front() == ' ' || text.back() == ' ';
  if (!needs_quotes) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace pressidor
