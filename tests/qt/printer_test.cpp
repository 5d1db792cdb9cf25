// The PDF printer on real files: one whole file per print, never a part of one.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <fstream>

#include "platform/failure.h"
#include "platform/qt/qt_printer.h"

namespace pressidor::qt {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, hence no pages.
std::string Whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pages of a PDF Qt wrote: its page objects, not the page tree.
int PdfPages(const std::string& path) {
  const std::string pdf = Whole(path);
  int pages = 0;
  // "/Type /Page" also matches the start of "/Type /Pages", so the 12 characters at each hit are
  // compared: a page adds 1, the tree 0. One tree and two pages give 2.
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    pages += pdf.compare(at, 12, "/Type /Pages") != 0;
  return pages;
}

// A file shorter than n leaves null characters at the end, so a comparison with a full signature
// fails.
std::string Head(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  return s;
}

TEST(QtPrinter, WritesOnePdfPerPrintIntoItsFolder) {
  QTemporaryDir dir;
  QLabel screen("pressures");
  screen.resize(320, 240);
  // The clock stands still, so both prints carry the same time and the second needs the suffix
  // "-2" to get a name of its own.
  const auto when = std::chrono::system_clock::from_time_t(1714552205);
  // Neither "prints" nor "hall 2" exists yet; the printer has to make both.
  const std::filesystem::path folder = dir.path().toStdString() + "/prints/hall 2";
  QtPrinter printer(screen, folder, [&] { return when; });
  const PrintTable gauges{"All gauges of machine A, in bar",
                          {"Gauge", "Actual value", "Setpoint"},
                          {{"1  Main cylinder", "612", "600"}, {"2  Blank holder", "388", "400"}}};
  const std::string first = printer.PrintScreen("Machine A · technician (5) · 2024-05-01 10:30:05", gauges);
  const std::string second = printer.PrintScreen("again", {});
  EXPECT_NE(first, second);
  for (const std::string& f : {first, second}) {
    EXPECT_EQ(std::filesystem::path(f).parent_path(), folder);
    EXPECT_EQ(Head(f, 5), "%PDF-");
  }
  EXPECT_NE(second.find("-2.pdf"), std::string::npos);
  // The screen, then the table on a page of its own; without rows, the screen alone.
  EXPECT_EQ(PdfPages(first), 2);
  EXPECT_EQ(PdfPages(second), 1);
  EXPECT_GT(printer.Pages("x", gauges).height(), 2 * printer.Pages("x", {}).height());
  // Any extra file left beside the two prints would raise the count or show another extension.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    ++files;
    EXPECT_EQ(e.path().extension(), ".pdf");
  }
  EXPECT_EQ(files, 2);
}

TEST(QtPrinter, AFolderThatCannotBeMadeFails75) {
  QTemporaryDir dir;
  // A regular file stands where a parent folder is needed, so making the folder fails whatever
  // rights the user has.
  const std::string blocker = dir.path().toStdString() + "/file";
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // printer runs.
  std::ofstream(blocker) << "x";
  QLabel screen("x");
  QtPrinter printer(screen, blocker + "/prints");
  try {
    printer.PrintScreen("x", {});
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::PathFileAccessError));
    EXPECT_NE(f.description.find("cannot be made"), std::string::npos) << f.description;
  }
}

}  // namespace
}  // namespace pressidor::qt
