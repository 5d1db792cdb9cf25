#include "platform/qt/qt_header.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/page_fonts.h"

namespace pressidor::qt {

namespace {

QFont HeaderFont(const QFont& base, int height, bool designation) {
  QFont f = base;
  f.setFamilies(PageSansFamilies());
  f.setBold(designation);
  f.setPixelSize(std::max(8, designation ? height * 2 / 5 : height / 3));
  return f;
}

QRect TextArea(const QRect& r) {
  const int m = std::max(4, r.height() / 4);
  return r.adjusted(m, 0, -m, 0);
}

// A line reads in the direction of its first letter (a sentence of a language read from the right begins with a
// right-to-left mark where its first word would not say so): the places stay where they are, the words' order
// follows it.
Qt::LayoutDirection DirectionOf(const QString& text) {
  return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// The background's dark blue, top to bottom.
const QColor kTop(38, 64, 110), kBottom(18, 34, 66);

// A warning on the header's dark blue, readable from across the machine.
const QColor kStatusAmber(255, 196, 0);
// The alarm line: the dial's colours for an actual value above its limit.
const QColor kAlarmRed(200, 0, 0), kAlarmInk(255, 255, 255);
// Who is logged in: light on the dark blue, quieter than the clock's white.
const QColor kUserInk(205, 220, 245);

// The status as it fits its room, and the flags to draw it with: on one line; else on two, a word too long for
// a line (a broker's address) cut in its middle so that the words around it stay whole; else one line cut in
// its middle.
struct FittedText {
  QString text;
  int flags = Qt::AlignHCenter | Qt::AlignAbsolute | Qt::AlignVCenter;
};

FittedText Fit(const QString& status, const QFont& font, const QRect& room) {
  FittedText fitted;
  if (room.width() <= 0) return fitted;
  const QFontMetrics m(font);
  if (m.horizontalAdvance(status) <= room.width()) {
    fitted.text = status;
    return fitted;
  }
  // A word too long for a line is cut shorter step by step, until the whole takes two lines at most.
  const QStringList words = status.split(' ', Qt::SkipEmptyParts);
  const int lines = std::min(room.height(), 2 * m.lineSpacing());
  for (int tenths = 10; tenths >= 3; --tenths) {
    QStringList cut = words;
    for (QString& w : cut)
      if (m.horizontalAdvance(w) > room.width() * tenths / 10)
        w = m.elidedText(w, Qt::ElideMiddle, room.width() * tenths / 10);
    const QString wrapped = cut.join(' ');
    const QRect needed = m.boundingRect(room, Qt::TextWordWrap | Qt::AlignHCenter, wrapped);
    if (needed.height() <= lines && needed.width() <= room.width()) {
      fitted.text = wrapped;
      fitted.flags |= Qt::TextWordWrap;
      return fitted;
    }
  }
  fitted.text = m.elidedText(status, Qt::ElideMiddle, room.width());
  return fitted;
}

// The background's rows and the line beneath them, where `dirty` lies on a header of `r`.
void PaintGround(QPainter& p, const QRect& dirty, const QRect& r, const QImage& rows) {
  for (int y = dirty.top(); y <= dirty.bottom(); ++y)
    p.fillRect(QRect(dirty.left(), y, dirty.width(), 1), QColor(rows.pixel(0, y - r.top())));
  p.setPen(QColor(110, 140, 190));
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

}  // namespace

struct QtHeader::State {
  // The two fonts for the header's height and base font, made once rather than on every repaint, and the
  // widths of the texts in them, measured once per text.
  struct Fonts {
    int height = -1;
    QFont base, designation, clock;
    QString designation_text, clock_text;
    int designation_width = 0, clock_width = 0;
  } fonts;
  const Fonts& FontsFor(const QFont& base, int height) {
    if (fonts.height != height || fonts.base != base) {
      fonts = {height, base, HeaderFont(base, height, true), HeaderFont(base, height, false), {}, {}, 0, 0};
      fonts.designation_width = QFontMetrics(fonts.designation).horizontalAdvance(designation);
      fonts.clock_width = QFontMetrics(fonts.clock).horizontalAdvance(clock_text);
    }
    if (fonts.designation_text != designation) {
      fonts.designation_text = designation;
      fonts.designation_width = QFontMetrics(fonts.designation).horizontalAdvance(designation);
    }
    if (fonts.clock_text != clock_text) {
      fonts.clock_text = clock_text;
      fonts.clock_width = QFontMetrics(fonts.clock).horizontalAdvance(clock_text);
    }
    return fonts;
  }

  // The background's colour on each row: the gradient is vertical, so each row is one colour, and filling
  // rows with it is much cheaper than filling with the gradient.
  QImage rows;
  // What the background shows beneath the clock, at clock_ground_at.
  QImage clock_ground;
  QRect clock_ground_at;
  const QImage& RowsFor(int height) {
    if (rows.height() != height) {
      clock_ground = QImage();
      rows = QImage(1, std::max(1, height), QImage::Format_RGB32);
      QPainter p(&rows);
      QLinearGradient g(QPointF(0, 0), QPointF(0, height - 1));
      g.setColorAt(0, kTop);
      g.setColorAt(1, kBottom);
      p.fillRect(rows.rect(), g);
    }
    return rows;
  }

  // The status as it fits between the designation and the clock, made again only when the status or its room
  // changes.
  FittedText status_shown;
  QRect status_room;
  QString status_measured;

  QString designation;
  QString status;
  QString alarm;
  QString user;
  // The user's line in its font, measured when it or the header's height changes.
  QFont user_font;
  int user_width = 0, user_measured_for = -1;
  QString clock_text;
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

QtHeader::QtHeader(const ChildDesign& d, TwipsScale scale, QWidget* parent)
    : QWidget(parent), ChildCore(*this, d, scale, {}), s_(new State) {
  setFocusPolicy(Qt::NoFocus);
  // It fills every pixel it repaints: the site paints nothing beneath the clock each second.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Tick();
}

QtHeader::~QtHeader() = default;

void QtHeader::SetDesignation(const QString& text) {
  if (text == s_->designation) return;
  s_->designation = text;
  update();
}

QString QtHeader::Designation() const { return s_->designation; }

void QtHeader::SetStatus(const QString& text) {
  if (text == s_->status) return;
  s_->status = text;
  update();
}

QString QtHeader::Status() const { return s_->status; }

void QtHeader::SetAlarm(const QString& text) {
  if (text == s_->alarm) return;
  s_->alarm = text;
  // Its value changes every second while an alarm waits: only the room between designation and clock is drawn.
  update(StatusRoom());
}

QString QtHeader::Alarm() const { return s_->alarm; }

void QtHeader::SetUser(const QString& text) {
  if (text == s_->user) return;
  s_->user = text;
  s_->user_measured_for = -1;
  update();  // the clock, the line and the room between them all move
}

QString QtHeader::User() const { return s_->user; }

QRect QtHeader::UserRect() const {
  if (s_->user.isEmpty()) return {};
  const QRect area = TextArea(rect());
  if (s_->user_measured_for != height()) {
    s_->user_font = HeaderFont(font(), height(), false);
    s_->user_font.setPixelSize(std::max(8, height() / 4));
    s_->user_width = QFontMetrics(s_->user_font).horizontalAdvance(s_->user);
    s_->user_measured_for = height();
  }
  const int slack = std::max(2, area.height() / 8);
  const int top = area.top() + area.height() * 11 / 20;
  const int width = std::min(area.width(), s_->user_width + 2 * slack);
  return QRect(area.right() + 1 + slack - width, top, width, area.bottom() + 1 - top).intersected(rect());
}

void QtHeader::SetClock(std::function<QDateTime()> clock) {
  s_->clock = std::move(clock);
  Tick();
}

QString QtHeader::ClockText() const { return s_->clock_text; }

QRect QtHeader::ClockRect() const {
  const QRect area = TextArea(rect());
  // A little wider than the text: antialiased glyphs reach past their advance.
  const int slack = std::max(2, area.height() / 8);
  const int width = s_->FontsFor(font(), height()).clock_width + 2 * slack;
  // With a user's line beneath it, the clock takes the upper part.
  const int bottom = s_->user.isEmpty() ? area.bottom() : area.top() + area.height() * 11 / 20 - 1;
  return QRect(QPoint(area.right() + 1 + slack - width, area.top()), QPoint(area.right() + slack, bottom))
      .intersected(rect());
}

QRect QtHeader::StatusRoom() const {
  // Between the designation and the clock with the user's line beneath it, never over any of them.
  const QRect text_area = TextArea(rect());
  const int gap = height() / 4;
  const int designation = s_->FontsFor(font(), height()).designation_width;
  const QRect user = UserRect();
  const int right = user.isEmpty() ? ClockRect().left() : std::min(ClockRect().left(), user.left());
  return QRect(QPoint(text_area.left() + designation + gap, text_area.top()), QPoint(right - gap, text_area.bottom()));
}

void QtHeader::Tick() {
  const QString text = s_->clock().toString("dd.MM.yyyy  HH:mm:ss");
  if (text == s_->clock_text) return;
  // Only the clock changes once a second; the rest of the header stays as it is on the screen. The rectangle
  // before is the one the last text was measured for: the text is measured once per tick.
  const QRect before = ClockRect();
  s_->clock_text = text;
  update(before.united(ClockRect()));
}

void QtHeader::showEvent(QShowEvent*) { Tick(); }

void QtHeader::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect r = rect();
  const QImage& rows = s_->RowsFor(r.height());
  const QRect dirty = event->rect().intersected(r);
  // The clock's repaint each second puts down the ground kept for it; any other repaint draws its own.
  if (dirty == ClockRect()) {
    if (s_->clock_ground_at != dirty || s_->clock_ground.size() != dirty.size()) {
      s_->clock_ground = QImage(dirty.size(), QImage::Format_RGB32);
      QPainter g(&s_->clock_ground);
      g.translate(-dirty.topLeft());
      PaintGround(g, dirty, r, rows);
      s_->clock_ground_at = dirty;
    }
    p.drawImage(dirty.topLeft(), s_->clock_ground);
  } else {
    PaintGround(p, dirty, r, rows);
  }
  p.setPen(Qt::white);
  const QRect text_area = TextArea(r);
  const State::Fonts& fonts = s_->FontsFor(font(), r.height());
  // The clock's repaint each second leaves the designation as it stands.
  const int designation_width = fonts.designation_width + r.height();
  if (event->rect().left() < text_area.left() + designation_width) {
    p.setFont(fonts.designation);
    p.setLayoutDirection(DirectionOf(s_->designation));
    p.drawText(text_area, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, s_->designation);
  }
  p.setFont(fonts.clock);
  const QRect clock = ClockRect();
  p.drawText(QRect(text_area.left(), clock.top(), text_area.width(), clock.height()),
             Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, s_->clock_text);
  const QRect user = UserRect();
  if (!user.isEmpty() && event->rect().intersects(user)) {
    p.setFont(s_->user_font);
    p.setPen(kUserInk);
    p.setLayoutDirection(DirectionOf(s_->user));
    p.drawText(QRect(text_area.left(), user.top(), text_area.width(), user.height()),
               Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
               QFontMetrics(s_->user_font).elidedText(s_->user, Qt::ElideMiddle, text_area.width()));
    p.setPen(Qt::white);
  }
  if (s_->status.isEmpty() && s_->alarm.isEmpty()) return;
  // The alarm above the status when there are both.
  const QRect room = StatusRoom();
  if (!event->rect().intersects(room) || room.width() <= 0) return;
  QRect status_room = room;
  if (!s_->alarm.isEmpty()) {
    QRect alarm_room = room;
    if (!s_->status.isEmpty()) {
      alarm_room.setBottom(room.center().y());
      status_room.setTop(room.center().y() + 1);
    }
    // A smaller size before a cut, down to three quarters: the gauge's caption is worth a few pixels of height.
    QFont font = fonts.clock;
    const int full = font.pixelSize();
    const int needed = QFontMetrics(font).horizontalAdvance(s_->alarm) + QFontMetrics(font).height();
    if (needed > alarm_room.width() && needed > 0)
      font.setPixelSize(std::max(full * 3 / 4, full * alarm_room.width() / needed));
    const QFontMetrics m(font);
    const int pad = std::max(2, m.height() / 3);
    const QString text = m.elidedText(s_->alarm, Qt::ElideMiddle, std::max(0, alarm_room.width() - 2 * pad));
    const int box_width = std::min(alarm_room.width(), m.horizontalAdvance(text) + 2 * pad);
    const int box_height = std::min(alarm_room.height(), m.height() + pad);
    const QRect box(alarm_room.center().x() - box_width / 2, alarm_room.center().y() - box_height / 2, box_width,
                    box_height);
    p.fillRect(box, kAlarmRed);
    p.setFont(font);
    p.setPen(kAlarmInk);
    p.setLayoutDirection(DirectionOf(text));
    p.drawText(box, Qt::AlignCenter | Qt::AlignAbsolute, text);
  }
  if (!s_->status.isEmpty()) {
    p.setFont(fonts.clock);
    if (status_room != s_->status_room || s_->status != s_->status_measured) {
      s_->status_room = status_room;
      s_->status_measured = s_->status;
      s_->status_shown = Fit(s_->status, fonts.clock, status_room);
    }
    p.setPen(kStatusAmber);
    p.setLayoutDirection(DirectionOf(s_->status_shown.text));
    p.drawText(status_room, s_->status_shown.flags, s_->status_shown.text);
  }
}

}  // namespace pressidor::qt
