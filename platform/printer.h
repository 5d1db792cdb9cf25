#pragma once
// Prints what the panel shows.

#include <string>

namespace pressidor {

class Printer {
 public:
  virtual ~Printer() = default;
  // Prints the screen with the footer line beneath it and gives where the print went (a file's path);
  // throws a Failure, leaving no partial print behind, when it cannot.
  virtual std::string PrintScreen(const std::string& footer_line) = 0;
};

}  // namespace pressidor
