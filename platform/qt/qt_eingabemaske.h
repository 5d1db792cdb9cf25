#pragma once
// Input mask (KelvoEingabemaske.Eingabemaske): an on-screen keypad that also takes the keyboard and edits
// its target field in place.
//
// While Aktiv, every key that makes the typed text a number within the field's bounds puts that number
// into the field, colours the field green and raises EingabeAenderung. A number outside the bounds is not
// put into the field: the bounds line turns red. Enter finishes (Eingabefertig) unless the text is no
// number or lies outside the bounds; then it is refused the same way. Escape gives the field back the value
// and colour it had when the entry opened and finishes; it raises no EingabeAenderung.

#include <QWidget>
#include <memory>

#include "platform/qt/child_core.h"

namespace pressidor::qt {

enum class PadKey;

class QtEingabemaske : public QWidget, public Eingabemaske, public ChildCore {
 public:
  QtEingabemaske(const ChildDesign& design, TwipsScale scale, EventSink sink, QWidget* parent);
  ~QtEingabemaske() override;

  bool Aktiv() override;
  void SetAktiv(bool aktiv) override;
  void SetZielfeld(Sollwert& field) override;
  void SetVisible(bool visible) override;
  void SetFocus() override;

  // The keypad's keys, as a click on them does.
  void PressDigit(char digit);
  void PressPoint();
  void PressSign();
  void PressBackspace();
  void PressClear();
  void PressEnter();
  void PressEscape();

  // For tests and the host: the typed text and whether the bounds line shows a refusal.
  QString Display() const;
  bool Refused() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Press(PadKey key, char digit = 0);
  void ShowRefusal(bool refused);
  // Fonts and margins for a mask of that height in pixels.
  void ApplySizes(int height);
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
