/*
 * Draws four dials, a clock strip and a key as opaque child widgets over a background picture. The
 * panel turns each refresh into one value per dial and a new clock text. A dial repaints just the
 * areas its old and new values cover, copying its ready-made face there and drawing read-out and
 * needle on top. The key's release makes the panel re-read its database rows and switch all four
 * dials between two pages. The dials refer to the panel's own picture, so it has to be set before
 * they are made.
 */
#include "bench/qt/bare_panel.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <sstream>

namespace pressidor::bench {

namespace {

constexpr double kStart = 210, kSweep = 240;  // degrees, as Qt counts them
constexpr int kScaleMax = 1000;

// The y part is subtracted because widget coordinates grow downwards while these angles turn
// counter-clockwise from three o'clock.
QPointF OnArc(QPointF c, double degrees, double r) {
  const double a = qDegreesToRadians(degrees);
  return {c.x() + r * std::cos(a), c.y() - r * std::sin(a)};
}
// Angles fall as values rise, so the needle turns clockwise: 0 gives 210, 500 gives 90 (straight
// up), 1000 gives -30. Nothing is clamped here.
double AngleOf(double v) { return kStart - kSweep * v / kScaleMax; }
QRectF Circle(QPointF c, double r) { return {c.x() - r, c.y() - r, 2 * r, 2 * r}; }

// A part of the background as 32-bit, made when it is drawn: the picture stays in its file's format (a palette
// holds a quarter of 32 bits), and Qt copies a 32-bit image on the painting thread.
QImage Opaque(const QImage& background, const QRect& part) {
  return background.copy(part).convertToFormat(QImage::Format_RGB32);
}

// What a page shows on one slot.
struct Gauge {
  QString unit;
  int limit, setpoint;
};
// Indexed by page, then by slot from 0; limits and setpoints are positions on the 0 to 1000 scale,
// whatever the unit.
const std::array<std::array<Gauge, 4>, 2> kPages{{
    {{{"bar", 800, 500}, {"bar", 700, 400}, {"bar", 900, 600}, {"bar", 850, 300}}},
    {{{"mbar", 600, 200}, {"bar", 750, 350}, {"bar", 950, 450}, {"psi", 650, 250}}},
}};

}  // namespace

// A dial in two layers: a cached face per page, and the value painted over it.
class BareDial : public QWidget {
 public:
  BareDial(QWidget* parent, const QRect& at, const QImage& background, std::size_t slot)
      : QWidget(parent), slot_(slot), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(at);
    const double w = width(), h = height(), m = std::max(2.0, std::min(w, h) * 0.02);
    panel_ = QRectF(m / 2, m / 2, w - m, h - m);
    // The arc reaches r above its centre and r * sin 30° = r / 2 below it, hence a height of 1.5
    // r. A 200 x 200 dial has m = 4 and r_ = min(96, 128) = 96, and the 48 pixels left over are
    // split evenly, which puts the centre at y = 124.
    r_ = std::min((w - 2 * m) / 2, (h - 2 * m) / 1.5);
    c_ = QPointF(w / 2, m + r_ + ((h - 2 * m) - 1.5 * r_) / 2);
    readout_ = QRectF(c_.x() - r_ * 0.31, c_.y() + r_ * 0.14, r_ * 0.62, r_ * 0.26);
    digits_.setFamilies({"DejaVu Sans Mono"});
    digits_.setBold(true);
    digits_.setPixelSize(std::max(7, static_cast<int>(readout_.height() * 0.72)));
  }

  // A face is built at its page's first showing and then kept, so it does not follow a later
  // change of the dial's geometry. A page has to be shown here before it is painted.
  void ShowPage(int page) {
    page_ = page;
    if (faces_[static_cast<std::size_t>(page)].isNull()) faces_[static_cast<std::size_t>(page)] = Face(page);
    update();
  }
  void SetValue(int v) {
    if (v == value_) return;
    // The old area is taken before value_ changes; without it the old needle would stay on the
    // screen.
    const QRect before = ValueArea(value_);
    value_ = v;
    update(before | ValueArea(v));
  }
  bool painted_value = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    const QRect r = e->rect();
    // Source and target are the same rectangle, so this is an unscaled copy, and it also wipes the
    // old digits and needle.
    p.drawPixmap(r, faces_[static_cast<std::size_t>(page_)], r);
    if (value_ < 0) return;
    p.setFont(digits_);
    p.setPen(QColor(90, 255, 120));
    p.drawText(readout_.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(value_));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawPolygon(Needle(value_));
    p.setBrush(QColor(70, 70, 70));
    p.drawEllipse(c_, r_ * 0.06, r_ * 0.06);
    painted_value = true;
  }

 private:
  // A four-cornered needle: tip, shoulder, tail, other shoulder; d points along it and n across.
  // For 500 with r_ = 96, d is (0, -1): the tip lies 74.3 pixels above the centre, the tail 11.5
  // below, and the shoulders 3.4 to either side.
  QPolygonF Needle(int v) const {
    const double a = qDegreesToRadians(AngleOf(v));
    const QPointF d(std::cos(a), -std::sin(a)), n(-d.y(), d.x());
    const double len = r_ * 0.86 * 0.9, tail = r_ * 0.12, half = r_ * 0.035;
    return {c_ + d * len, c_ + n * half - d * tail * 0.2, c_ - d * tail, c_ - n * half - d * tail * 0.2};
  }
  // Has to enclose the needle and hub as paintEvent draws them: enlarge them there alone and
  // traces remain after a move. The extra pixel leaves room for antialiased edges.
  QRect ValueArea(int v) const {
    QRectF area = readout_;
    if (v >= 0) area |= Needle(v).boundingRect() | Circle(c_, r_ * 0.06);
    return area.toAlignedRect().adjusted(-1, -1, 1, 1);
  }

  // Everything but the read-out's digits, the needle and the hub, on the background beneath the dial.
  QPixmap Face(int page) const {
    const Gauge& g = kPages[static_cast<std::size_t>(page)][slot_];
    // geometry() is in the parent's coordinates, which match the picture's because the dial is a
    // direct child of the panel.
    QImage face = Opaque(background_, geometry());
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(panel_.topLeft(), panel_.bottomLeft());
    grad.setColorAt(0, QColor(252, 252, 250));
    grad.setColorAt(1, QColor(226, 228, 230));
    p.setPen(QPen(QColor(96, 96, 96), std::max(1.0, r_ * 0.015)));
    p.setBrush(grad);
    p.drawRoundedRect(panel_, r_ * 0.08, r_ * 0.08);
    const double r = r_ * 0.86;
    const QColor ink(30, 30, 30);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, std::max(1.0, r_ * 0.012), Qt::SolidLine, Qt::FlatCap));
    // Qt takes arc angles in sixteenths of a degree, and a negative span runs clockwise.
    p.drawArc(Circle(c_, r), static_cast<int>(kStart * 16), static_cast<int>(-kSweep * 16));
    p.setPen(QPen(ink, std::max(1.0, r_ * 0.008)));
    // Of the 51 positions, the 11 multiples of 100 are left to the major ticks below.
    for (int v = 0; v <= kScaleMax; v += 20)
      if (v % 100 != 0) p.drawLine(OnArc(c_, AngleOf(v), r), OnArc(c_, AngleOf(v), r * 0.93));
    QFont f;
    f.setFamilies({"DejaVu Sans"});
    f.setBold(true);
    f.setPixelSize(std::max(7, static_cast<int>(r_ * 0.11)));
    p.setFont(f);
    for (int v = 0; v <= kScaleMax; v += 100) {
      p.setPen(QPen(ink, std::max(1.5, r_ * 0.02)));
      p.drawLine(OnArc(c_, AngleOf(v), r), OnArc(c_, AngleOf(v), r * 0.86));
      const QPointF at = OnArc(c_, AngleOf(v), r * 0.69);
      p.drawText(QRectF(at.x() - r_ * 0.2, at.y() - r_ * 0.1, r_ * 0.4, r_ * 0.2), Qt::AlignCenter, QString::number(v));
    }
    f.setPixelSize(std::max(7, static_cast<int>(r_ * 0.13)));
    p.setFont(f);
    p.drawText(QRectF(c_.x() - r_ * 0.4, c_.y() - r_ * 0.42, r_ * 0.8, r_ * 0.2), Qt::AlignCenter, g.unit);
    // The limit zone to the scale's end and its mark, the setpoint marker outside the scale.
    QPainterPath zone;
    const double a1 = AngleOf(g.limit), a2 = AngleOf(kScaleMax);
    // Outer arc clockwise from limit to scale end, then the inner arc back, which closes a ring
    // segment. A limit of 800 gives a1 = 18 and a2 = -30, a span of -48 degrees. Without the
    // initial move the path would start with a line from the origin.
    zone.arcMoveTo(Circle(c_, r * 0.99), a1);
    zone.arcTo(Circle(c_, r * 0.99), a1, a2 - a1);
    zone.arcTo(Circle(c_, r * 0.9), a2, a1 - a2);
    zone.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 30, 200));
    p.drawPath(zone);
    p.setPen(QPen(QColor(200, 0, 0), std::max(2.0, r_ * 0.03), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(OnArc(c_, a1, r), OnArc(c_, a1, r * 0.8));
    const double sa = AngleOf(g.setpoint), rad = qDegreesToRadians(sa), half = r_ * 0.055;
    // side is perpendicular to the radius, so the triangle's base lies across it at 0.99 r_ and
    // its tip points inwards, ending just outside the scale arc.
    const QPointF base = OnArc(c_, sa, r_ * 0.99), side(half * std::sin(rad), half * std::cos(rad));
    p.setPen(QPen(QColor(0, 60, 0), 1));
    p.setBrush(QColor(0, 170, 60));
    p.drawPolygon(QPolygonF{OnArc(c_, sa, r * 1.01), base + side, base - side});
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(20, 30, 20));
    p.drawRoundedRect(readout_, 3, 3);
    // Painting has to be finished before the image is turned into a pixmap.
    p.end();
    return QPixmap::fromImage(face);
  }
  std::size_t slot_;
  // Read again when the second page's face is first built, so the picture has to outlive the
  // constructor call.
  const QImage& background_;
  QRectF panel_, readout_;
  QPointF c_;
  double r_ = 1;
  QFont digits_;
  std::array<QPixmap, 2> faces_;
  // A value of -1 means none yet: the read-out stays empty and no needle is drawn.
  int page_ = 0, value_ = -1;
};

// The clock: the header's gradient beneath it drawn once, the text on it every second, its font measured once.
class BareClock : public QWidget {
 public:
  BareClock(QWidget* parent, const QRect& at) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(at);
    QImage strip(size(), QImage::Format_RGB32);
    QPainter p(&strip);
    QLinearGradient g(QPointF(0, 0), QPointF(0, height() - 1));
    g.setColorAt(0, QColor(38, 64, 110));
    g.setColorAt(1, QColor(18, 34, 66));
    p.fillRect(strip.rect(), g);
    p.end();
    strip_ = QPixmap::fromImage(strip);
    font_.setFamilies({"DejaVu Sans"});
    font_.setPixelSize(std::max(8, height() / 3));
  }
  void Show(const QDateTime& t) {
    text_ = t.toString("dd.MM.yyyy  HH:mm:ss");
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The whole strip is redrawn each time, which removes the previous text.
    p.drawPixmap(0, 0, strip_);
    p.setFont(font_);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text_);
  }

 private:
  QPixmap strip_;
  QFont font_;
  QString text_;
};

namespace {

// The key: a plain opaque box; its release changes the page.
class BareKey : public QWidget {
 public:
  BareKey(BarePanel* panel, const QRect& at) : QWidget(panel), panel_(panel) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(at);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(90, 90, 90)); }
  void mouseReleaseEvent(QMouseEvent*) override { panel_->ChangePage(); }

 private:
  BarePanel* panel_;
};

// Flattens both separators into one list: "1280,1024;10,20" gives four numbers. An empty text
// gives none; a field that does not start with a number makes std::stoi throw.
std::vector<int> Numbers(const std::string& text) {
  std::vector<int> n;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ';')) {
    std::istringstream fields(part);
    for (std::string f; std::getline(fields, f, ',');) n.push_back(std::stoi(f));
  }
  return n;
}

}  // namespace

BareLayout BareLayout::FromText(const std::string& text) {
  const std::vector<int> n = Numbers(text);
  BareLayout l;
  // Two numbers for the window and four for each of six rectangles: clock from 2, dials from 6,
  // 10, 14 and 18, key from 22. Any other count returns a default layout, with an invalid window
  // size and null rectangles.
  if (n.size() != 26) return l;
  l.window = QSize(n[0], n[1]);
  auto rect = [&](std::size_t at) { return QRect(n[at], n[at + 1], n[at + 2], n[at + 3]); };
  l.clock = rect(2);
  for (std::size_t k = 0; k < 4; ++k) l.dials[k] = rect(6 + 4 * k);
  l.key = rect(22);
  return l;
}

std::string BareLayout::ToText() const {
  std::ostringstream out;
  out << window.width() << ',' << window.height();
  auto rect = [&](const QRect& r) { out << ';' << r.x() << ',' << r.y() << ',' << r.width() << ',' << r.height(); };
  rect(clock);
  for (const QRect& d : dials) rect(d);
  rect(key);
  return out.str();
}

BarePanel::BarePanel(const BareLayout& layout, const QImage& background, std::string database, std::string machine)
    : database_(std::move(database)), machine_(std::move(machine)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedSize(layout.window);
  ReadPresets();
  // Has to precede the loop: ShowPage(0) cuts each dial's face out of this picture.
  background_ = background;
  for (std::size_t k = 0; k < 4; ++k) {
    dials_[k] = new BareDial(this, layout.dials[k], background_, k);
    dials_[k]->ShowPage(0);
  }
  clock_ = new BareClock(this, layout.clock);
  key_ = new BareKey(this, layout.key);
  // Gives the dials their first values, 7, 107, 207 and 307, so the first paint already has
  // needles.
  Tick();
}

BarePanel::~BarePanel() = default;

void BarePanel::Tick() {
  // One is added because the overload called below does the counting. Values wrap within 0 to 999:
  // at the 143rd tick v is 1001 and the first dial shows 1.
  const int v = (tick_ + 1) * 7;
  std::array<int, 4> values{};
  for (std::size_t k = 0; k < 4; ++k) values[k] = (v + 100 * static_cast<int>(k)) % kScaleMax;
  Tick(values);
}

void BarePanel::Tick(const std::array<int, 4>& values) {
  ++tick_;
  for (std::size_t k = 0; k < 4; ++k) dials_[k]->SetValue(values[k]);
  // Counted from a fixed date, so the text depends on the number of ticks and not on the system's
  // time.
  clock_->Show(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(tick_));
}

void BarePanel::ReadPresets() {
  sqlite3* db = nullptr;
  rows_read_ = 0;
  // Without the create flag a missing file fails to open and leaves the row count at 0.
  if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM PRESET_DEFS WHERE machine_type = ?1 ORDER BY id", -1, &st, nullptr);
    // SQLITE_STATIC makes SQLite use the string in place; machine_ outlives the statement, which
    // is finalized below.
    sqlite3_bind_text(st, 1, machine_.c_str(), -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows_read_;
      // The column values are fetched and dropped; just the row count is kept.
      for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_double(st, c);
    }
    sqlite3_finalize(st);
  }
  // Outside the condition because a failed open can still leave a handle to release.
  sqlite3_close(db);
}

void BarePanel::ChangePage() {
  ReadPresets();
  page_ = 1 - page_;
  const auto& values = page_values_[static_cast<std::size_t>(page_)];
  for (std::size_t k = 0; k < 4; ++k) {
    dials_[k]->ShowPage(page_);
    // Without stored values for this page the needles stay where they are.
    if (values) dials_[k]->SetValue((*values)[k]);
  }
}

// Takes effect when that page is next switched to, not at once; a page other than 0 or 1 makes
// at() throw.
void BarePanel::SetPageValues(int page, const std::array<int, 4>& values) {
  page_values_.at(static_cast<std::size_t>(page)) = values;
}

QWidget& BarePanel::Key() { return *key_; }
QWidget& BarePanel::Dial(int slot) { return *dials_.at(static_cast<std::size_t>(slot - 1)); }

// Needs all four dials to have painted a value; their flags are not reset by a page change.
bool BarePanel::ShowsValues() const {
  for (BareDial* d : dials_)
    if (!d->painted_value) return false;
  return true;
}

void BarePanel::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Cuts and converts just the exposed rectangles, not the whole picture.
  for (const QRect& r : e->region()) p.drawImage(r.topLeft(), Opaque(background_, r));
}

}  // namespace pressidor::bench
