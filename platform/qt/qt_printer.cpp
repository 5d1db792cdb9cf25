/*
 * Lays out a widget and a table of texts as A4 landscape pages, written to a PDF file or painted
 * into an image. Both ways share the same page drawers, which work from the rectangle they are
 * handed: PrintScreen passes the PDF writer's viewport, Pages a sheet less its margins. The table
 * page is drawn when the table has rows. The widget is rendered during the call, so a print shows
 * its state at that moment.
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

// Never returns, so callers go on without a check; a part file has to be removed before calling
// it.
[[noreturn]] void Refuse(const std::string& what) { Fail(ErrorNumber::PathFileAccessError, what, kSource); }

// A4 landscape in millimetres, and its margins.
constexpr double kPageWidthMm = 297, kPageHeightMm = 210, kMarginMm = 10;

// Sets font, weight, pen and direction itself, because the painter arrives with whatever the
// page's drawing left in it. The strip starts at bottom() + 1 - footer_height because
// QRect::bottom() is the last row inside the rectangle.
void DrawFooter(QPainter& p, const QRect& page, int footer_height, const std::string& footer_line,
                Qt::LayoutDirection direction) {
  QFont font = p.font();
  font.setPixelSize(std::max(1, footer_height / 3));
  font.setBold(false);
  p.setFont(font);
  p.setPen(Qt::black);
  p.setLayoutDirection(direction);
  p.drawText(QRect(page.left(), page.bottom() + 1 - footer_height, page.width(), footer_height), Qt::AlignCenter,
             QString::fromStdString(footer_line));
}

// The screen as large as the page takes it, the footer line beneath.
void DrawScreenPage(QPainter& p, const QRect& page, QWidget& screen, const std::string& footer_line,
                    Qt::LayoutDirection direction) {
  // For a page of 1048 x 719 the footer takes 719 / 14 = 51, leaving 668; an 800 x 600 screen then
  // becomes 890 x 668 and starts 79 from the left.
  const int footer_height = page.height() / 14;
  const QSize shown = screen.size().scaled(page.width(), page.height() - footer_height, Qt::KeepAspectRatio);
  p.save();
  p.translate(page.left() + (page.width() - shown.width()) / 2.0, page.top());
  // The max keeps a widget of zero width or height from dividing by zero.
  p.scale(static_cast<double>(shown.width()) / std::max(1, screen.width()),
          static_cast<double>(shown.height()) / std::max(1, screen.height()));
  screen.render(&p, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
  // The footer is laid out in page coordinates, so the screen's shift and scale must be gone
  // first.
  p.restore();
  DrawFooter(p, page, footer_height, footer_line, direction);
}

// The table: its title, then a row of headings over ruled rows, in the language's writing direction. A heading
// takes two lines where one does not hold it, and a smaller size where a word is wider than its column.
void DrawTablePage(QPainter& p, const QRect& page, const PrintTable& table, const std::string& footer_line) {
  const Qt::LayoutDirection direction = table.right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
  const int footer_height = page.height() / 14;
  const int rows = static_cast<int>(table.rows.size()) + 2;  // the headings take two lines
  // The further 2 are the title's lines. With page height 719, footer 51 and 20 rows, this is
  // min(44, 617 / 24 = 25) = 25, and the table ends at 24 * 25 = 600, above the footer. The first
  // term keeps a short table from growing huge lines.
  const int line = std::min(page.height() / 16, (page.height() - 2 * footer_height) / std::max(1, rows + 2));
  QFont font = p.font();
  font.setPixelSize(std::max(1, line / 2));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::black);
  p.setLayoutDirection(direction);
  p.drawText(QRect(page.left(), page.top(), page.width(), line * 3 / 2), Qt::AlignVCenter | Qt::AlignLeading,
             QString::fromStdString(table.title));
  const int columns = static_cast<int>(table.headings.size());
  // Without headings there are no columns to place cells in: the page keeps its title and footer,
  // and the rows are not drawn.
  if (columns == 0) return DrawFooter(p, page, footer_height, footer_line, direction);
  // The first column (the gauge's name) takes a third of the width, the values share the rest.
  const int first = page.width() / 3, rest = (page.width() - first) / std::max(1, columns - 1);
  // Columns count from the side where reading starts, so right to left mirrors the offset. With
  // page left 37, width 1048 and five columns, first is 349 and rest 174: column 2 has offset 523
  // and starts at 560, or at 1085 - 523 - 174 = 388 when mirrored.
  auto cell = [&](int column, int top, int height) {
    const int left = column == 0 ? 0 : first + (column - 1) * rest;
    const int width = column == 0 ? first : rest;
    const int x = direction == Qt::RightToLeft ? page.right() + 1 - left - width : page.left() + left;
    return QRect(x, top, width, height).adjusted(line / 4, 0, -line / 4, 0);
  };
  // Leading and trailing follow the painter's layout direction, so the alignment mirrors along
  // with the columns.
  auto align = [](int column) { return (column == 0 ? Qt::AlignLeading : Qt::AlignTrailing) | Qt::AlignVCenter; };
  const int headings_top = page.top() + line * 2;
  for (int c = 0; c < columns; ++c) {
    const QRect r = cell(c, headings_top, 2 * line);
    const QString heading = QString::fromStdString(table.headings[static_cast<std::size_t>(c)]);
    // A fresh copy per column, so that one long heading does not shrink the next ones.
    QFont f = font;
    // Wrapping breaks between words, so a single long word shows up as too much width and too many
    // words as too much height; both must fit.
    auto fits = [&] {
      const QRect needed = QFontMetrics(f).boundingRect(r, Qt::TextWordWrap | align(c), heading);
      return needed.height() <= r.height() && needed.width() <= r.width();
    };
    while (f.pixelSize() > 1 && !fits()) f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.drawText(r, Qt::TextWordWrap | align(c), heading);
  }
  p.drawLine(page.left(), headings_top + 2 * line - 1, page.right(), headings_top + 2 * line - 1);
  // The painter still holds the last heading's font, perhaps shrunk; the rows go back to the
  // common size.
  font.setBold(false);
  p.setFont(font);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const int top = headings_top + (2 + static_cast<int>(r)) * line;
    const auto& cells = table.rows[r];
    // A row shorter than the headings leaves its last cells blank; cells beyond the headings are
    // dropped.
    for (int c = 0; c < columns && c < static_cast<int>(cells.size()); ++c) {
      QString text = QString::fromStdString(cells[static_cast<std::size_t>(c)]);
      // A value is a number: from the right, "-10" would read "10-".
      if (c > 0 && table.right_to_left) text = QChar(0x2066) + text + QChar(0x2069);
      p.drawText(cell(c, top, line), align(c), text);
    }
    p.drawLine(page.left(), top + line - 1, page.right(), top + line - 1);
  }
  DrawFooter(p, page, footer_height, footer_line, direction);
}

std::string LocalStamp(std::chrono::system_clock::time_point t) {
  const std::time_t when = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&when, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &local);
  return buf;
}

}  // namespace

// An empty clock falls back to the system's; a given one makes the file names predictable.
QtPrinter::QtPrinter(QWidget& screen, fs::path folder, Clock clock)
    : screen_(screen),
      folder_(std::move(folder)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

std::string QtPrinter::PrintScreen(const std::string& footer_line, const PrintTable& table) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec || !fs::is_directory(folder_, ec))
    Refuse("The print folder '" + folder_.string() + "' cannot be made: " + ec.message());
  const std::string stem = "pressidor-" + LocalStamp(clock_());
  fs::path file = folder_ / (stem + ".pdf");
  // The stamp counts whole seconds, so two prints within one second meet here: the second gets
  // "-2", a third "-3".
  for (int n = 2; fs::exists(file, ec); ++n) file = folder_ / (stem + "-" + std::to_string(n) + ".pdf");
  // Written beside and renamed when complete, so that a print cut short leaves nothing that looks like one.
  const fs::path part = fs::path(file.string() + ".part");
  {
    // The enclosing block destroys the painter and then the writer, so the file is closed before
    // it is measured and renamed.
    QPdfWriter pdf(QString::fromStdString(part.string()));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    // Set before painting begins, as layout and resolution decide the viewport the pages are
    // fitted to: 277 mm between the margins is about 1636 pixels at 150 dpi.
    pdf.setResolution(150);
    pdf.setTitle(QString::fromStdString(footer_line));
    pdf.setCreator("Pressidor");
    QPainter p;
    if (!p.begin(&pdf)) {
      fs::remove(part, ec);
      Refuse("The print '" + file.string() + "' cannot be written");
    }
    const Qt::LayoutDirection direction = table.right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
    DrawScreenPage(p, p.viewport(), screen_, footer_line, direction);
    if (!table.rows.empty()) {
      pdf.newPage();
      DrawTablePage(p, p.viewport(), table, footer_line);
    }
    if (!p.end()) {
      fs::remove(part, ec);
      Refuse("The print '" + file.string() + "' cannot be written");
    }
  }
  // Looks at the file itself, so a missing or empty result is refused even when the painter
  // reported no failure.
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

QImage QtPrinter::Pages(const std::string& footer_line, const PrintTable& table, int dpi) const {
  // Cuts off fractions: at 96 dpi, 297 mm gives 1122 pixels, 210 mm 793 and 10 mm 37.
  const auto px = [dpi](double mm) { return static_cast<int>(mm / 25.4 * dpi); };
  const QSize sheet(px(kPageWidthMm), px(kPageHeightMm));
  const int pages = table.rows.empty() ? 1 : 2;
  // Two sheets are parted by a gap as wide as a margin: 2 * 793 + 37 = 1623 pixels high at 96 dpi,
  // the second sheet starting at 830.
  QImage image(sheet.width(), sheet.height() * pages + (pages - 1) * px(kMarginMm), QImage::Format_RGB32);
  image.fill(QColor(110, 110, 110));  // the desk between the sheets
  QPainter p(&image);
  for (int i = 0; i < pages; ++i) {
    const QRect paper(0, i * (sheet.height() + px(kMarginMm)), sheet.width(), sheet.height());
    p.fillRect(paper, Qt::white);
    // The PDF writer takes the margins off through its page layout; here they are taken off by
    // hand.
    const QRect page = paper.adjusted(px(kMarginMm), px(kMarginMm), -px(kMarginMm), -px(kMarginMm));
    if (i == 0)
      DrawScreenPage(p, page, screen_, footer_line, table.right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
    else
      DrawTablePage(p, page, table, footer_line);
  }
  return image;
}

}  // namespace pressidor::qt
