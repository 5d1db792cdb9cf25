/*
 * Keeps the page's area at a fixed size and lays two labels over it: a notice that hides itself
 * after a while and a placeholder that stays until its text is emptied. In full screen the area is
 * a child centred on a black window; otherwise the window is itself the area. Widgets added to the
 * area later are stacked above both labels, so RaiseOverlays has to follow.
 */
#include "apps/panel/screen/screen_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "apps/panel/dialogs/panel_dialog.h"

namespace pressidor::panel {

namespace {
constexpr int kNoticeMs = 5000;
}

ScreenWindow::ScreenWindow(int width, int height, bool fullscreen) : fullscreen_(fullscreen) {
  if (fullscreen_) {
    setStyleSheet("ScreenWindow { background: black; }");
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    area_ = new QWidget(this);
    area_->setFixedSize(width, height);
    area_->setAutoFillBackground(true);
    area_->setPalette(QPalette());
  } else {
    setFixedSize(width, height);
    setAutoFillBackground(true);
    // From here on both modes work through area_, so the labels need no case of their own.
    area_ = this;
  }
  notice_ = new QLabel(area_);
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setWordWrap(true);
  notice_->setStyleSheet("background: rgba(20, 20, 20, 220); color: white; padding: 8px;");
  QFont f = notice_->font();
  f.setPixelSize(PanelDialog::TextPixels(*area_));
  notice_->setFont(f);
  notice_->hide();
  placeholder_ = new QLabel(area_);
  placeholder_->setAlignment(Qt::AlignCenter);
  placeholder_->setWordWrap(true);
  placeholder_->setFont(f);
  // Setting this once is enough, because the area's size is fixed above.
  placeholder_->setGeometry(area_->rect());
  placeholder_->hide();
  notice_timer_.setSingleShot(true);
  QObject::connect(&notice_timer_, &QTimer::timeout, notice_, &QWidget::hide);
}

void ScreenWindow::ShowScreen() {
  if (!fullscreen_) return show();
  setCursor(Qt::BlankCursor);  // a touch panel: no pointer to show
  // Without a window manager nobody makes a window fill the display when it asks to be full screen: it takes the
  // display's geometry itself, and follows it.
  setWindowFlag(Qt::FramelessWindowHint);
  if (QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen()) {
    setGeometry(display->geometry());
    connect(display, &QScreen::geometryChanged, this, [this](const QRect& g) { setGeometry(g); });
  }
  showFullScreen();
}

void ScreenWindow::Notice(const QString& text) {
  notices_.push_back(text);
  notice_->setText(text);
  // The callback is optional, and an empty rectangle from it counts as none. The fallback strip is
  // three text sizes high and ends one strip above the bottom: at 20 pixels in an area 600 high it
  // runs from 480 to 540.
  QRect where = notice_area_ ? notice_area_() : QRect();
  if (where.isEmpty()) {
    const int h = PanelDialog::TextPixels(*area_) * 3;
    where = QRect(0, area_->height() - h * 2, area_->width(), h);
  }
  // Taller than the area only for a text that needs more lines (the padding is 8 pixels all round).
  const QRect text_box = notice_->fontMetrics().boundingRect(QRect(0, 0, where.width() - 16, 10000),
                                                             Qt::TextWordWrap | Qt::AlignCenter, text);
  where.setHeight(std::max(where.height(), text_box.height() + 16));
  // The top edge stays put and extra height goes downwards: text 100 pixels high makes a strip of
  // 60 grow to 116.
  notice_->setGeometry(where);
  notice_->show();
  notice_->raise();
  // Starting a running timer restarts it, so a second notice gets its full time.
  notice_timer_.start(kNoticeMs);
}

// isVisible is also false while the window itself is hidden, so this gives an empty string before
// ShowScreen.
QString ScreenWindow::NoticeShown() const { return notice_->isVisible() ? notice_->text() : QString(); }
QRect ScreenWindow::NoticeGeometry() const { return notice_->geometry(); }

void ScreenWindow::SetPlaceholder(const QString& text) {
  placeholder_->setText(text);
  placeholder_->setVisible(!text.isEmpty());
  if (!text.isEmpty()) placeholder_->raise();
}

QString ScreenWindow::Placeholder() const { return placeholder_->isVisible() ? placeholder_->text() : QString(); }

void ScreenWindow::RaiseOverlays() {
  // The notice is raised last so that it lies above the placeholder.
  if (placeholder_->isVisible()) placeholder_->raise();
  if (notice_->isVisible()) notice_->raise();
}

void ScreenWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    // The callback is taken out of the member before it runs, so it runs only once even if it
    // closes the window again.
    const auto closing = std::move(closing_);
    closing_ = nullptr;
    closing();
  }
  event->accept();
}

void ScreenWindow::resizeEvent(QResizeEvent*) {
  // A 1280x1024 area on a 1920x1080 display lands at 320, 28.
  if (fullscreen_) area_->move((width() - area_->width()) / 2, (height() - area_->height()) / 2);
}

}  // namespace pressidor::panel
