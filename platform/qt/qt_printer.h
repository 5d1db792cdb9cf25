#pragma once
// The printer as PDF files (Qt's PDF writer): the screen on an A4 landscape page with the footer line beneath
// it, and the table (every gauge of the machine) on a second page with the same line, one file per print in a
// folder.

#include <QImage>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/printer.h"

namespace pressidor::qt {

class QtPrinter : public Printer {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // The screen must outlive the printer; the folder is made at the first print.
  QtPrinter(QWidget& screen, std::filesystem::path folder, Clock clock = {});

  // Writes "pressidor-2024-05-01_10-30-05.pdf" (local time; "-2", "-3" ... after it when taken) and gives its
  // path. Throws 75 when the folder or the file cannot be written; no file, not even part of one, is left then.
  std::string PrintScreen(const std::string& footer_line, const PrintTable& table) override;

  // The pages as they are printed, one above the other, at `dots_per_inch`: to look at them without a PDF viewer.
  QImage Pages(const std::string& footer_line, const PrintTable& table, int dots_per_inch = 96) const;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  QWidget& screen_;
  std::filesystem::path folder_;
  Clock clock_;
};

}  // namespace pressidor::qt
