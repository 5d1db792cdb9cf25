/*
 * Paints a widget and a footer line into a new PDF file and returns its path. PrintScreen makes
 * the folder, picks an unused name from the clock's time, draws into a ".part" file and renames it
 * at the end. A failure once that file is begun removes it first and then leaves through Refuse,
 * which throws.
 */
#include "platform/qt/qt_printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <ctime>
#include <system_error>

#include "platform/failure.h"

namespace pressidor::qt {

namespace fs = std::filesystem;

namespace {

const char* const kSource = "Printer";

[[noreturn]] void Refuse(const std::string& what) { Fail(ErrorNumber::PathFileAccessError, what, kSource); }

std::string LocalStamp(std::chrono::system_clock::time_point t) {
  const std::time_t when = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&when, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &local);
  return buf;
}

}  // namespace

QtPrinter::QtPrinter(QWidget& screen, fs::path folder, Clock clock)
    : screen_(screen),
      folder_(std::move(folder)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

std::string QtPrinter::PrintScreen(const std::string& footer_line) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec || !fs::is_directory(folder_, ec))
    Refuse("The print folder '" + folder_.string() + "' cannot be made: " + ec.message());
  const std::string stem = "pressidor-" + LocalStamp(clock_());
  fs::path file = folder_ / (stem + ".pdf");
  // The stamp is only exact to the second, so another print within that second finds its name
  // taken and gets "-2".
  for (int n = 2; fs::exists(file, ec); ++n) file = folder_ / (stem + "-" + std::to_string(n) + ".pdf");
  // Written beside and renamed when complete, so that a print cut short leaves nothing that looks like one.
  const fs::path part = fs::path(file.string() + ".part");
  {
    // The block closes the painter and the writer before the file's size is checked and it is
    // renamed.
    QPdfWriter pdf(QString::fromStdString(part.string()));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
    pdf.setResolution(150);
    pdf.setTitle(QString::fromStdString(footer_line));
    pdf.setCreator("Pressidor");
    QPainter p;
    if (!p.begin(&pdf)) {
      fs::remove(part, ec);
      Refuse("The print '" + file.string() + "' cannot be written");
    }
    const QRect page = p.viewport();
    const int footer_height = page.height() / 14;
    // The screen keeps its proportions above the footer: with a page of 1600 by 1120 the footer
    // takes 80, and a screen of 1000 by 800 grows to 1300 by 1040, is shifted 150 to the right and
    // scaled by 1.3.
    const QSize shown = screen_.size().scaled(page.width(), page.height() - footer_height, Qt::KeepAspectRatio);
    // The shift and scale end at restore, so the footer is placed in page pixels.
    p.save();
    p.translate((page.width() - shown.width()) / 2.0, 0);
    p.scale(static_cast<double>(shown.width()) / std::max(1, screen_.width()),
            static_cast<double>(shown.height()) / std::max(1, screen_.height()));
    screen_.render(&p, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    p.restore();
    QFont font = p.font();
    font.setPixelSize(footer_height / 3);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, page.height() - footer_height, page.width(), footer_height), Qt::AlignCenter,
               QString::fromStdString(footer_line));
    if (!p.end()) {
      fs::remove(part, ec);
      Refuse("The print '" + file.string() + "' cannot be written");
    }
  }
  // An absent or empty file counts as a failed print even when the painter reported success.
  if (!fs::is_regular_file(part, ec) || fs::file_size(part, ec) == 0) {
    fs::remove(part, ec);
    Refuse("The print '" + file.string() + "' cannot be written");
  }
  fs::rename(part, file, ec);
  if (ec) {
    fs::remove(part, ec);
    Refuse("The print '" + file.string() + "' cannot be written: " + ec.message());
  }
  return file.string();
}

}  // namespace pressidor::qt
