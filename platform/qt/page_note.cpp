/*
 * Shows a short text over the page for a limited time and lets mouse clicks through to what lies
 * beneath. One widget serves all notes: Show fits it to the wrapped text, places it and starts the
 * timer that hides it.
 */
#include "platform/qt/page_note.h"

#include <QPainter>
#include <QTimer>

namespace pressidor::qt {

namespace {
QColor Ground(PageNote::Tone tone) {
  switch (tone) {
    case PageNote::Tone::Success: return QColor(30, 110, 40);
    case PageNote::Tone::Failure: return QColor(170, 20, 20);
    case PageNote::Tone::Refusal: break;
  }
  return QColor(50, 55, 62);
}
}  // namespace

struct PageNote::State {
  QString text;
  Tone tone = Tone::Refusal;
  QTimer timer;
};

PageNote::PageNote(QWidget* page) : QWidget(page), s_(new State) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // Hidden explicitly, as a child widget would otherwise appear together with its page.
  hide();
  s_->timer.setSingleShot(true);
  connect(&s_->timer, &QTimer::timeout, this, &QWidget::hide);
}

PageNote::~PageNote() = default;

void PageNote::Show(const QString& text, const QRect& near, Tone tone, const QFont& font) {
  s_->text = text;
  s_->tone = tone;
  setFont(font);
  const QWidget* page = parentWidget();
  const QFontMetrics fm(font);
  const int pad = std::max(6, fm.height() / 2);
  const int max_width = page ? page->width() * 2 / 3 : 600;
  // The height of 10000 is only room to wrap in; the result is the space the text really takes.
  const QRect text_box = fm.boundingRect(QRect(0, 0, max_width - 2 * pad, 10000), Qt::TextWordWrap, text);
  const QSize size(text_box.width() + 2 * pad, text_box.height() + 2 * pad);
  QPoint at(near.center().x() - size.width() / 2, near.top() - size.height() - pad / 2);
  // No room above the rectangle: the note goes below it.
  if (at.y() < 0) at.setY(near.bottom() + pad / 2);
  if (page) {
    // The inner max keeps the upper bound from falling below 0 when the note is wider than the
    // page, which clamp does not allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, page->width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, page->height() - size.height())));
  }
  setGeometry(QRect(at, size));
  show();
  raise();
  update();
  // Starting a running timer restarts it, so a note that replaces another gets its full time.
  s_->timer.start(kShownMs);
}

QString PageNote::Text() const { return isVisible() ? s_->text : QString(); }
PageNote::Tone PageNote::CurrentTone() const { return s_->tone; }

void PageNote::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
  p.setBrush(Ground(s_->tone));
  const qreal radius = std::min(height(), width()) / 4.0;
  // Inset by half the pen's width of 1.5, so that the outline is not cut off at the widget's edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, s_->text);
}

}  // namespace pressidor::qt
