#pragma once
// INI input dialog (KelvoIniEingabe.IniEingabe): a gauge's setpoint bounds and access level.
//
// The fields hold MinWert and MaxWert within AbsMinWert..AbsMaxWert and PassWert a whole number from 0 to
// 32767. OK raises EingabeFertig only when MinWert <= MaxWert as well; otherwise the dialog names the rule
// and stays open. Cancel puts back the values the dialog was given and raises EingabeFertig, so the
// component stores them unchanged. The getters give the values of the last OK or setter. Leaving the
// dialog for another widget of the page raises LostFocus.
//
// Its own texts come from the catalogue under "IniEingabe.Range", ".Min", ".Max", ".Pass", ".OK",
// ".Cancel", ".MinAboveMax", ".OutOfRange", with English words when the catalogue has none.

#include <QWidget>
#include <memory>

#include "platform/qt/child_core.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

class QtIniEingabe : public QWidget, public IniEingabe, public ChildCore, public ShowsTexts {
 public:
  QtIniEingabe(const ChildDesign& design, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
               QWidget* parent);
  ~QtIniEingabe() override;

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

  // The dialog's controls, as the operator uses them.
  void EnterMin(double value);
  void EnterMax(double value);
  void EnterPass(int level);
  void PressOk();
  void PressCancel();

  // For tests: what the dialog shows.
  QString RangeText() const;
  QString HintText() const;
  double ShownMin() const;
  double ShownMax() const;
  int ShownPass() const;
  std::string Variable1() const;
  std::string Variable2() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowValues();
  // Fonts, margins and key sizes for a dialog of that height in pixels.
  void ApplySizes(int height);
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
