#pragma once
// Setpoint field (VWSVarIn): shows its value; the input mask edits it.
//
// A field that is disabled and greyed (&H808080), as the page draws a gauge the operator may not edit, shows
// a small lock; a click on it goes to the locked-click hook, not to the page, so that the site can say why. The
// grey is drawn as dark as it must be to be read on the field's white. A value that lies outside the field's
// bounds (bounds narrowed beneath a running setpoint) is framed in amber with a mark. The keyboard reaches the
// field (a ring shows it), and Enter or Space on it is a touch.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/child_core.h"

namespace pressidor::qt {

class QtSollwert : public QWidget, public Sollwert, public ChildCore {
 public:
  QtSollwert(const ChildDesign& design, TwipsScale scale, EventSink sink, QWidget* parent);
  ~QtSollwert() override;

  pressidor::Value Value() override;
  void SetValue(const pressidor::Value& value) override;
  // Number text (" 1000", "-100", " 2.5"); an empty text removes the bound, any other non-number fails 13.
  void SetUpperLimit(const std::string& number_text) override;
  void SetLowerLimit(const std::string& number_text) override;
  Colour ForeColor() override;
  void SetForeColor(Colour colour) override;
  double FontSize() override;
  void SetFontSize(double points) override;

  // The bounds as numbers, nullopt when none is set.
  std::optional<double> LowerLimit() const;
  std::optional<double> UpperLimit() const;
  // Marks the field while the input mask edits it.
  void SetEditing(bool editing);
  bool Editing() const;
  // What the field shows now.
  QString ShownText() const;
  // The HMI variable of the design binding.
  std::string Variable() const;
  // Disabled and greyed: the lock shows.
  bool Locked() const;
  // Called with the field's element on a click while it is locked.
  void SetLockedClick(std::function<void(int index)> hook);
  // Whether the value is a number outside the field's bounds.
  bool OutsideBounds() const;
  void SetFocusRing(bool ring);
  bool FocusRing() const;
  // The colour the value is drawn in.
  QColor TextColour() const;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Draw(QPainter& p) const;
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
