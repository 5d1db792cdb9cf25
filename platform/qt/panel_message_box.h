#pragma once
// A modal message box in the panel's style: a raised panel centred on the page it covers, no window frame,
// its text at the size of the page's labels and buttons a finger can hit (at least 48 px high). The page's
// own message box and the host's questions both use it.
//
//   PanelMessageBox box(&page, "Log out?", {"Yes", "No"}, 1);   // No is what Enter alone answers
//   if (box.exec() == QDialog::Accepted && box.Choice() == 0) ...

#include <QDialog>
#include <QStringList>
#include <memory>

class QPushButton;

namespace pressidor::qt {

class PanelMessageBox : public QDialog {
 public:
  // The smallest button height, in pixels.
  static constexpr int kMinButtonPixels = 48;

  // `over` is the page (or any widget) to centre on; without one, the active window. The text font is
  // PageTextFont(over). Enter presses the button of index `default_button`, which holds the focus at first.
  PanelMessageBox(QWidget* over, const QString& text, const QStringList& buttons, int default_button = 0);
  ~PanelMessageBox() override;

  // The index of the button that closed the box; -1 while open or when Escape closed it.
  int Choice() const;
  QString Text() const;
  QList<QPushButton*> Buttons() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The font of the page's captions, so that a box over a page speaks at the labels' size; for a widget that
// holds no page labels, a bold font a fortieth of its height high (at least 14 px).
QFont PageTextFont(const QWidget* page);

}  // namespace pressidor::qt
