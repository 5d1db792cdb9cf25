/*
 * Lays a dimming widget over the whole screen and centres a raised panel in it, with a title, a
 * body for the derived dialog's content and a row of buttons. The constructor only builds the
 * frame; Open sizes the panel to the content added since, shows it and takes the keyboard. Close
 * hides it at once and leaves the deletion to the event loop.
 */
#include "apps/panel/dialogs/panel_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "platform/qt/raised_panel.h"

namespace pressidor::panel {

namespace {

// The panel itself: the page's dialogs' raised look.
class RaisedPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    qt::PaintRaisedPanel(p, rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// One fortieth of the screen's height, but at least 14: a height of 1080 gives 27, one of 480
// would give 12 and so gets 14.
int PanelDialog::TextPixels(const QWidget& screen) { return std::max(14, screen.height() / 40); }

PanelDialog::PanelDialog(QWidget& screen, const QString& title) : QWidget(&screen) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  QFont f = font();
  f.setPixelSize(TextPixels(screen));
  setFont(f);
  panel_ = new RaisedPanel(this);
  panel_->setMinimumWidth(screen.width() * 45 / 100);
  auto* outer = new QVBoxLayout(panel_);
  const int margin = TextPixels(screen);
  outer->setContentsMargins(margin, margin, margin, margin);
  outer->setSpacing(margin / 2);
  auto* heading = new QLabel(title, panel_);
  QFont bold = f;
  bold.setBold(true);
  bold.setPixelSize(f.pixelSize() * 5 / 4);
  heading->setFont(bold);
  heading->setObjectName("title");
  outer->addWidget(heading);
  body_ = new QVBoxLayout;
  body_->setSpacing(margin / 2);
  outer->addLayout(body_, 1);
  buttons_ = new QHBoxLayout;
  // The stretch comes first and pushes the buttons added later to the right.
  buttons_->addStretch(1);
  outer->addLayout(buttons_);
  setGeometry(screen.rect());
  cancel_ = [this] { Close(); };
}

QPushButton* PanelDialog::MakeButton(const QString& text, std::function<void()> action) {
  auto* b = new QPushButton(text, panel_);
  // Twice the text size, but never below the touch minimum: on a screen 800 high the text is 20,
  // twice that is 40, so the button gets 48 and is at least 96 wide. The parent must still be the
  // screen given to the constructor.
  b->setMinimumHeight(std::max(kMinButtonPixels, TextPixels(*parentWidget()) * 2));
  b->setMinimumWidth(b->minimumHeight() * 2);
  // The keyboard reaches it; a touch does not leave a focus frame behind.
  b->setFocusPolicy(Qt::TabFocus);
  QObject::connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  return b;
}

QPushButton* PanelDialog::AddButton(const QString& text, std::function<void()> action) {
  QPushButton* b = MakeButton(text, std::move(action));
  buttons_->addWidget(b);
  return b;
}

void PanelDialog::Open() {
  Place();
  show();
  raise();
  setFocus();
}

void PanelDialog::Close() {
  if (closing_) return;
  // Set before closed_ runs, so a callback that calls Close again returns at once. As the deletion
  // is deferred, a button's action may close its own dialog and still return into it.
  closing_ = true;
  if (closed_) closed_();
  hide();
  close();  // deletes it, later
}

void PanelDialog::Cancel() {
  if (cancel_) cancel_();
}

QRect PanelDialog::PanelGeometry() const { return panel_->geometry(); }

void PanelDialog::Place() {
  // Its own minimum too: a panel narrower than that would be widened from its left edge, off the middle.
  const QSize wanted = panel_->sizeHint().expandedTo(panel_->minimumSizeHint()).expandedTo(panel_->minimumSize());
  // Leaves a rim of the dimmed page: on 800 by 480 the panel gets at most 760 by 456.
  const QSize size = wanted.boundedTo(this->size() * 0.95);
  panel_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void PanelDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 110));  // the page beneath, dimmed: it takes no touch now
}

void PanelDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: Cancel(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Gets the Enter that the focused button has not taken itself. With the focus on the dialog,
      // as after Open, no button matches and nothing is pressed.
      if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && isAncestorOf(b) && b->isEnabled()) {
        b->click();
        return;
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Left: focusNextPrevChild(false); return;
    case Qt::Key_Down:
    case Qt::Key_Right: focusNextPrevChild(true); return;
    default: break;
  }
  QWidget::keyPressEvent(event);
}

void PanelDialog::resizeEvent(QResizeEvent*) { Place(); }

}  // namespace pressidor::panel
