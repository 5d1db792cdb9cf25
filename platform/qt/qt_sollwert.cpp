#include "platform/qt/qt_sollwert.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/colour.h"
#include "platform/qt/keypad_buffer.h"
#include "platform/qt/last_few.h"

namespace pressidor::qt {

namespace {

QString DisplayOf(const pressidor::Value& v) {
  if (v.IsEmpty() || v.IsNull()) return {};
  return QString::fromStdString(ValueText(v));
}
}  // namespace

namespace {

struct FieldLook {
  QString shown;
  Colour colour;
  bool editing, locked, outside, ring;
  QFont font;
  QSize size;
  qreal dpr;
  bool operator==(const FieldLook&) const = default;
};

}  // namespace

struct QtSollwert::State {
  pressidor::Value value;
  QString shown;
  std::optional<double> lower, upper;
  Colour fore_colour;
  bool editing = false;
  bool ring = false;
  std::string variable;
  std::function<void(int)> locked_click;
  LastFew<FieldLook, QPixmap> looks;  // the value of page 1 and of page 2
};

QtSollwert::QtSollwert(const ChildDesign& d, TwipsScale scale, EventSink sink, QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, std::move(sink)), s_(new State) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // it fills its box: nothing beneath it is painted
  s_->fore_colour = d.fore_colour;
  s_->variable = d.variable ? d.variable : "";
  QFont f;
  f.setFamilies({QString::fromUtf8(d.font_name && *d.font_name ? d.font_name : "Lucida Sans Unicode"), "DejaVu Sans",
                 "Noto Sans"});
  f.setStyleHint(QFont::SansSerif);
  if (d.font_size > 0) f.setPointSizeF(d.font_size);
  f.setBold(d.bold);
  setFont(f);
  // The keyboard reaches it; a click must not take the focus from an open dialog.
  setFocusPolicy(Qt::TabFocus);
}

QtSollwert::~QtSollwert() = default;

pressidor::Value QtSollwert::Value() { return s_->value; }

void QtSollwert::SetValue(const pressidor::Value& value) {
  // The kind is compared too, so a value that compares equal but has another kind is still stored
  // and Value gives back what was set.
  if (value == s_->value && value.kind() == s_->value.kind()) return;
  s_->value = value;
  const QString shown = DisplayOf(value);
  if (shown == s_->shown) return;
  s_->shown = shown;
  update();
}

void QtSollwert::SetUpperLimit(const std::string& text) {
  std::optional<double> n;
  if (text.find_first_not_of(' ') != std::string::npos) {
    n = ParseNumberText(text);
    if (!n) FailStandard(ErrorNumber::TypeMismatch, Name());
  }
  if (n == s_->upper) return;
  s_->upper = n;
  update();  // the mark of a value outside the bounds
}

void QtSollwert::SetLowerLimit(const std::string& text) {
  std::optional<double> n;
  if (text.find_first_not_of(' ') != std::string::npos) {
    n = ParseNumberText(text);
    if (!n) FailStandard(ErrorNumber::TypeMismatch, Name());
  }
  if (n == s_->lower) return;
  s_->lower = n;
  update();
}

Colour QtSollwert::ForeColor() { return s_->fore_colour; }

void QtSollwert::SetForeColor(Colour colour) {
  if (colour == s_->fore_colour) return;  // also redraws the lock, which goes with the grey
  s_->fore_colour = colour;
  update();
}

double QtSollwert::FontSize() { return font().pointSizeF(); }

void QtSollwert::SetFontSize(double points) {
  if (points <= 0) FailStandard(ErrorNumber::InvalidPropertyValue, Name());
  QFont f = font();
  f.setPointSizeF(points);
  setFont(f);
}

std::optional<double> QtSollwert::LowerLimit() const { return s_->lower; }
std::optional<double> QtSollwert::UpperLimit() const { return s_->upper; }

void QtSollwert::SetEditing(bool editing) {
  if (editing == s_->editing) return;
  s_->editing = editing;
  update();
}

bool QtSollwert::Editing() const { return s_->editing; }
QString QtSollwert::ShownText() const { return s_->shown; }
std::string QtSollwert::Variable() const { return s_->variable; }
// Both signs are needed: a field disabled in another colour shows no padlock, and its clicks are
// dropped as for other disabled widgets.
bool QtSollwert::Locked() const { return !isEnabled() && s_->fore_colour == kShadeGrey; }
void QtSollwert::SetLockedClick(std::function<void(int)> hook) { s_->locked_click = std::move(hook); }

bool QtSollwert::OutsideBounds() const {
  if (!s_->value.IsNumeric()) return false;
  const double v = s_->value.RawNumber();
  return (s_->lower && v < *s_->lower) || (s_->upper && v > *s_->upper);
}

void QtSollwert::SetFocusRing(bool ring) {
  if (ring == s_->ring) return;
  s_->ring = ring;
  update();
}

bool QtSollwert::FocusRing() const { return s_->ring; }

QColor QtSollwert::TextColour() const {
  // The page's grey for a locked gauge, dark enough to be read on the field's white.
  const QColor colour = ToQColor(s_->fore_colour);
  return s_->fore_colour == kShadeGrey ? ReadableOn(QColor(Qt::white), colour) : colour;
}

bool QtSollwert::event(QEvent* event) {
  // A disabled widget drops its clicks before mousePressEvent; a locked field still answers them.
  if (event->type() == QEvent::MouseButtonPress && Locked() && s_->locked_click) {
    // The hook gets the field's design index; accepting the press keeps it from going on to the
    // parent widget.
    s_->locked_click(Design().index);
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void QtSollwert::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();  // the lock comes and goes with it
  QWidget::changeEvent(event);
}

void QtSollwert::paintEvent(QPaintEvent*) {
  const FieldLook look{s_->shown, s_->fore_colour, s_->editing, Locked(),           OutsideBounds(),
                       s_->ring,  font(),          size(),      devicePixelRatioF()};
  QPainter(this).drawPixmap(0, 0,
                            s_->looks.Get(look, [&] { return OpaqueLook(*this, [&](QPainter& p) { Draw(p); }); }));
}

void QtSollwert::Draw(QPainter& p) const {
  const QRect r = rect();
  p.fillRect(r, s_->editing ? QColor(255, 250, 205) : QColor(Qt::white));
  // Sunken edge: dark above and left, light below and right.
  p.setPen(QColor(128, 128, 128));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(QColor(255, 255, 255));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  if (s_->editing) {
    p.setPen(QPen(QColor(0, 90, 200), 2));
    p.drawRect(r.adjusted(1, 1, -1, -1));
  }
  const bool outside = OutsideBounds();
  if (outside && !s_->editing) {
    // Amber, as a warning: the value stands, but the bounds the page now holds leave it out.
    p.setPen(QPen(kWarningAmber, 2));
    p.drawRect(r.adjusted(1, 1, -1, -1));
    const int h = std::max(6, r.height() / 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kWarningAmber);
    p.drawPolygon(QPolygon({QPoint(r.left() + 3, r.top() + 3), QPoint(r.left() + 3 + h, r.top() + 3),
                            QPoint(r.left() + 3, r.top() + 3 + h)}));
    p.setBrush(Qt::NoBrush);
  }
  if (s_->ring) {
    const int w = std::max(3, r.height() / 6);
    p.setPen(QPen(kFocusRing, w));
    p.drawRect(QRectF(r).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
  }
  p.setPen(TextColour());
  p.setFont(font());
  p.drawText(r.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, s_->shown);
  if (Locked()) {
    // A padlock at the left, half the field high: a shackle over a body.
    const int h = std::max(8, r.height() / 2), w = h * 3 / 4;
    const QRect body(r.left() + 4, r.center().y() - h / 2 + h * 2 / 5, w, h * 3 / 5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(TextColour(), std::max(1.5, h / 8.0)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(body.left() + w * 0.2, r.center().y() - h / 2.0, w * 0.6, h * 0.7), w * 0.3, w * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(TextColour());
    p.drawRoundedRect(body, 1.5, 1.5);
  }
}

void QtSollwert::mousePressEvent(QMouseEvent* event) { RaiseMouseDown(*event); }

void QtSollwert::keyPressEvent(QKeyEvent* event) {
  const int k = event->key();
  if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Space) {
    event->ignore();  // the page's keys: F1 to F11, the arrows
    return;
  }
  event->accept();
  // As a touch in the field's middle.
  const QPointF centre = QRectF(rect()).center();
  QMouseEvent touch(QEvent::MouseButtonPress, centre, mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  RaiseMouseDown(touch);
}

}  // namespace pressidor::qt
