#pragma once
// Comma-separated text as spreadsheets write it: fields in double quotes may hold commas, line ends and
// doubled quotes; lines end in CR LF or LF.

#include <stdexcept>
#include <string>
#include <vector>

namespace pressidor {

struct CsvRecord {
  int line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
  std::vector<bool> quoted;  // per field: it was written in quotes, so an empty one is an empty text
};

class CsvError : public std::runtime_error {
 public:
  CsvError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line), message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

// The records of the text; blank lines are skipped and a leading UTF-8 byte-order mark is dropped. Throws
// CsvError for a quote that is never closed or text between a closing quote and the next comma.
std::vector<CsvRecord> ReadCsv(const std::string& text);

// One field as written: in quotes when it is empty or holds a comma, a quote, a line end or blanks at
// either end, so that it reads back as the same text.
std::string CsvField(const std::string& text);

}  // namespace pressidor
