#pragma once
// The keys of a number keypad, for the input mask and the bounds dialog alike: 7 8 9 / 4 5 6 / 1 2 3 / ± 0 . /
// ← C / Esc Enter, read from the left in every language, each at least kMinTouchPixels square. It only reports
// the keys; what they do to a number is KeypadBuffer's. The keyboard's keys map onto them (TypeKey).

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qt/keypad_buffer.h"

class QLabel;
class QPushButton;

namespace pressidor::qt {

// The smallest side of a touch target, in pixels: a fingertip on the 800 panel.
inline constexpr int kMinTouchPixels = 40;

class NumberPad : public QWidget {
 public:
  struct Handlers {
    std::function<void(PadKey key, char digit)> edit;
    std::function<void()> enter, escape;
  };
  NumberPad(Handlers handlers, QWidget* parent);
  ~NumberPad() override;

  void SetWords(const QString& clear, const QString& escape, const QString& enter);
  // Keys in a bold font of that many pixels, a word shrinking until it fits its key.
  void SetKeyPixels(int pixels);
  QPushButton* EnterKey() const;
  const std::vector<QPushButton*>& Keys() const;
  // A key of the keyboard as the pad's key: a digit, the point ("." or ","), the minus, Backspace, Delete
  // (clear), Enter and Escape; false for any other key, which the pad leaves alone.
  bool TypeKey(int qt_key);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitWords();
  struct Parts;
  std::unique_ptr<Parts> s_;
};

// Above the keys: the number typed so far, right-aligned, black on white in a sunken panel, and beneath it the line
// that names the bounds or why a value was refused.
QLabel* NumberDisplay(QWidget* parent);
QLabel* NumberHint(QWidget* parent);

}  // namespace pressidor::qt
