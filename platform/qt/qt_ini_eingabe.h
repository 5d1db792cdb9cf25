#pragma once
// INI input dialog (KelvoIniEingabe.IniEingabe): a gauge's setpoint bounds and access level.
//
// It names the gauge (its caption) and marks the edited field as the keypad does. Each value is typed into
// a field that keeps exactly what was typed, or stepped with the keys beside it within its range; a touch on a
// field opens a keypad in the dialog for it, whose Enter puts a number within the value's range into the field
// and whose Esc leaves the field as it was. Every key a finger uses is at least kMinTouchPixels square, the
// dialog as high as that takes. OK raises
// EingabeFertig only when MinWert and MaxWert are numbers within AbsMinWert..AbsMaxWert, MinWert <= MaxWert,
// and PassWert is a whole number from 0 to 5; otherwise the dialog says which value breaks which rule, marks
// that field and stays open. Bounds that leave out the gauge's present setpoint are only warned of. Cancel
// puts back the values the dialog was given and raises EingabeFertig, so the component stores them
// unchanged. The getters give the values of the last OK or setter. Leaving the dialog for another widget of
// the page raises LostFocus. Its words come from the catalogue (texts::kBounds...).

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/child_core.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

class QtIniEingabe : public QWidget, public IniEingabe, public ChildCore, public ShowsTexts {
 public:
  // The caption of the gauge shown in a slot 1 to 4, as the page shows it.
  using CaptionOfSlot = std::function<QString(int slot)>;

  QtIniEingabe(const ChildDesign& design, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
               QWidget* parent);
  ~QtIniEingabe() override;

  void SetCaptionSource(CaptionOfSlot caption);

  void SetVariable1(const std::string& name) override;
  void SetVariable2(const std::string& name) override;
  pressidor::Value PassWert() override;
  void SetPassWert(std::int16_t level) override;
  pressidor::Value MaxWert() override;
  void SetMaxWert(double value) override;
  pressidor::Value MinWert() override;
  void SetMinWert(double value) override;
  void SetAbsMaxWert(double value) override;
  void SetAbsMinWert(double value) override;
  bool Aktiv() override;
  void SetAktiv(bool aktiv) override;
  void SetZielfeld(Sollwert& field) override;
  void SetVisible(bool visible) override;
  void SetFocus() override;
  void Retranslate() override;

  // The dialog's controls, as the operator uses them: a value typed over the field's text, a stepper key.
  void EnterMin(const QString& text);
  void EnterMax(const QString& text);
  void EnterPass(const QString& text);
  void StepPass(int steps);
  // A touch on the field of Min (0), Max (1) or the access level (2): the keypad for it.
  void TouchValue(int row);
  void PressOk();
  void PressCancel();
  // Whether the last EingabeFertig came from OK (true) or Cancel.
  bool Confirmed() const;

  // For tests: what the dialog shows.
  QString Title() const;
  QString RangeText() const;
  QString HintText() const;
  // The hint is a refusal (OK did nothing), not a warning.
  bool HintRefuses() const;
  QString ShownMin() const;
  QString ShownMax() const;
  QString ShownPass() const;
  // The keypad for a value: whether it is open, what it shows, the line beneath and its keys.
  bool PadOpen() const;
  QString PadDisplay() const;
  QString PadHint() const;
  const class NumberPad& Pad() const;
  std::string Variable1() const;
  std::string Variable2() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ClosePad();
  void PadEnter();
  void ShowPad(bool refusal);
  void ShowValues();
  // The warning line for typed bounds that leave out the present setpoint; empty when they do not.
  void ShowSetpointWarning();
  // Fonts, margins and key sizes for a dialog of that height in pixels.
  void ApplySizes(int height);
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
