#pragma once
// The panel's screen: a window of exactly the panel's size, or in kiosk mode one that fills the display with
// the panel's area in its middle, also where no window manager would make it do so. The page, the panel's dialogs
// and its short notices live in that area. Closing the window in any way is leaving the panel.

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace pressidor::panel {

class ScreenWindow : public QWidget {
 public:
  ScreenWindow(int width, int height, bool fullscreen);

  // The panel-sized area: the page's parent and the dialogs'.
  QWidget& Area() { return *area_; }
  // What closing the window does before it closes.
  void SetClosing(std::function<void()> closing) { closing_ = std::move(closing); }
  void ShowScreen();

  // A line for a few seconds, above everything: over the notice area where one is set (the page's header),
  // else at the foot of the area. A new notice takes the place of the one standing.
  void Notice(const QString& text);
  // Where notices stand, asked at each notice, in the area's pixels (empty: at the foot); as tall as their text
  // needs, at least as tall as the area.
  void SetNoticeArea(std::function<QRect()> area) { notice_area_ = std::move(area); }
  // The notice standing now, or "".
  QString NoticeShown() const;
  QRect NoticeGeometry() const;
  // Every notice shown so far, oldest first.
  const std::vector<QString>& Notices() const { return notices_; }
  // The text over the area while there is no page; an empty text removes it.
  void SetPlaceholder(const QString& text);
  QString Placeholder() const;
  // Raises the notice and the placeholder above a page or dialog made after them.
  void RaiseOverlays();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool fullscreen_;
  QWidget* area_;
  QLabel* notice_;
  QLabel* placeholder_;
  QTimer notice_timer_;
  std::function<QRect()> notice_area_;
  std::vector<QString> notices_;
  std::function<void()> closing_;
};

}  // namespace pressidor::panel
