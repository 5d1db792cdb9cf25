#pragma once
// Prints what the panel shows.

#include <string>
#include <vector>

namespace pressidor {

// A page of text beside the screen: a title and rows of cells under their headings, laid out from the right
// for a language read that way (and the footer line with it).
struct PrintTable {
  std::string title;
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
  bool right_to_left = false;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Prints the screen with the footer line beneath it and, where the table has rows, the table on a page of its
  // own with the same footer line; gives where the print went (a file's path). Throws a Failure, leaving no
  // partial print behind, when it cannot.
  virtual std::string PrintScreen(const std::string& footer_line, const PrintTable& table) = 0;
};

}  // namespace pressidor
