#pragma once
// The look and behaviour every dialog of the panel shares: a raised panel centred on the screen over a dimmed
// page, which takes no touch while the dialog is open; a title; touch-sized buttons (at least 48 pixels high);
// text at the size of the page's labels. The dialog is a child of the screen, not a window of its own, so it
// works on a display without a window manager and shows in the screen's picture. With the keyboard: Tab and the
// arrows move between its buttons, Enter or Space presses the one with the focus, Escape cancels.

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace pressidor::panel {

class PanelDialog : public QWidget {
 public:
  // Covers the whole screen at once; call Open() once its content is in place.
  PanelDialog(QWidget& screen, const QString& title);

  // Where the content goes, between title and buttons.
  QVBoxLayout& Body() { return *body_; }
  // A button in the bottom row; a click runs the action.
  QPushButton* AddButton(const QString& text, std::function<void()> action);
  // A touch-sized button for the content.
  QPushButton* MakeButton(const QString& text, std::function<void()> action);
  // What Escape and closing from outside do; Close by default.
  void SetCancel(std::function<void()> cancel) { cancel_ = std::move(cancel); }

  void Open();
  // Where the raised panel stands on the screen.
  QRect PanelGeometry() const;
  // Removes the dialog; `closed` runs first.
  void Close();
  void Cancel();
  void SetClosed(std::function<void()> closed) { closed_ = std::move(closed); }

  // The page's label size on this screen, in pixels.
  static int TextPixels(const QWidget& screen);
  static constexpr int kMinButtonPixels = 48;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();
  QWidget* panel_;
  QVBoxLayout* body_;
  QHBoxLayout* buttons_;
  std::function<void()> cancel_, closed_;
  bool closing_ = false;
};

}  // namespace pressidor::panel
