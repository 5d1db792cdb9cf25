#pragma once
// Input mask (KelvoEingabemaske.Eingabemaske): an on-screen keypad that also takes the keyboard and edits
// its target field.
//
// The keys edit the number shown in the keypad; the field keeps its value until Enter commits. While the
// typed text is no number or lies outside the field's bounds, it shows red and Enter is drawn disabled; Enter
// then refuses with the line "Allowed: min … max". A number above the gauge's limit is warned of in that line
// ("Above the limit 850") and still taken. Enter on a valid number that differs from the field's value when the
// entry opened puts it into the field, colours the field green and raises EingabeAenderung, then Eingabefertig;
// Enter on the value the entry opened with raises Eingabefertig alone. Escape commits nothing and raises
// Eingabefertig alone. Its words come from the catalogue (texts::kKeypad...).

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/child_core.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

enum class PadKey;
class NumberPad;

class QtEingabemaske : public QWidget, public Eingabemaske, public ChildCore, public ShowsTexts {
 public:
  QtEingabemaske(const ChildDesign& design, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                 QWidget* parent);
  ~QtEingabemaske() override;

  // The limit of the gauge shown in a slot 1 to 4, as its dial shows it; nullopt when it shows none.
  using LimitOfSlot = std::function<std::optional<double>(int slot)>;
  void SetLimitSource(LimitOfSlot limit);

  bool Aktiv() override;
  void SetAktiv(bool aktiv) override;
  void SetZielfeld(Sollwert& field) override;
  void SetVisible(bool visible) override;
  void SetFocus() override;
  void Retranslate() override;

  // The keypad's keys, as a click on them does.
  void PressDigit(char digit);
  void PressPoint();
  void PressSign();
  void PressMinus();  // the keyboard's "-"
  void PressBackspace();
  void PressClear();
  void PressEnter();
  void PressEscape();

  // For tests and the host: the typed text, whether it shows as refused (red), whether Enter would take
  // it, and the line beneath the number (the bounds, why Enter was refused, or a warning); whether that line
  // warns.
  QString Display() const;
  bool Refused() const;
  bool EnterReady() const;
  QString HintText() const;
  bool HintWarns() const;
  const NumberPad& Pad() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Press(PadKey key, char digit = 0);
  // Display, colours, Enter and the hint line from the typed text; with refusal the hint names the bounds.
  void ShowEntry(bool refusal);
  // Fonts and margins for a mask of that height in pixels.
  void ApplySizes(int height);
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
