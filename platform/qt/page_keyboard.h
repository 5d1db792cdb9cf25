#pragma once
// The page with a keyboard alone: F1 to F11 press footer keys 1 to 11; Tab, Backtab and the arrows move the focus
// between the setpoint fields and the footer keys that can be pressed now (the arrows to the nearest one that
// way); Enter or Space on a field opens it as a touch does, on a key presses it. A ring shows where the focus is
// while the keyboard is in use; a touch takes it away, so that a touch alone never leaves one behind. When the
// keypad or the bounds dialog closes, the focus returns to the field it was opened from, or to the page, so
// that F10 and F11 reach the page at once.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace pressidor::qt {

class PressidorWidget;

class PageKeyboard : public QObject {
 public:
  explicit PageKeyboard(PressidorWidget& page);
  ~PageKeyboard() override;

  // The fields and keys the focus may move to now, in the order Tab takes: fields 1 to 4, then keys 1 to 11.
  std::vector<QWidget*> Reachable() const;
  // Tab or Backtab within the page (taken before the focused child sees it); false when the focus is in a dialog
  // of the page, whose own order holds.
  bool Step(bool forward);
  // An arrow key; false when it is not the page's to move.
  bool Move(int qt_key);
  // F1 to F11; false for any other key.
  bool FunctionKey(int qt_key);
  // After every event the page handled: a focus that was lost or stands on a widget that went away comes back.
  void Settle();
  // Whether the keyboard is in use (a key was pressed since the last touch).
  bool KeyboardInUse() const { return keyboard_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsReachable(const QWidget* w) const;
  bool InADialog(const QWidget* w) const;
  void Focus(QWidget* w, Qt::FocusReason reason);
  void ShowRings();

  PressidorWidget& page_;
  bool keyboard_ = false;
  QPointer<QWidget> last_;  // the field or key the keyboard was on last
  QMetaObject::Connection focus_watch_;
};

}  // namespace pressidor::qt
