#pragma once
// What every child widget shares: its design name, its geometry in twips and its container properties.
// A child class derives from QWidget, its child interface and ChildCore; ChildCore's members then stand
// for the container properties of the interface.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "control/child_event.h"
#include "platform/child_factory.h"
#include "platform/qt/twips.h"

namespace pressidor::qt {

// How a child hands its events to the container.
using EventSink = std::function<void(const ChildEvent&)>;

class ChildCore : public virtual Child {
 public:
  ChildCore(QWidget& widget, const ChildDesign& design, TwipsScale scale, EventSink sink);
  ~ChildCore() override;

  std::string TypeName() override;
  std::string Name() override;

  // Read back exactly as set; the widget snaps to whole pixels at once. Negative sizes fail 380.
  float Left() override;
  void SetLeft(float twips) override;
  float Top() override;
  void SetTop(float twips) override;
  float Width() override;
  void SetWidth(float twips) override;
  float Height() override;
  void SetHeight(float twips) override;

  // The child's own setting, not whether its parent shows it.
  bool Visible() override;
  void SetVisible(bool visible) override;
  bool Enabled() override;
  void SetEnabled(bool enabled) override;

  const ChildDesign& Design() const;
  const TwipsScale& Scale() const;

  // Where the child is drawn mirrored about a vertical axis (twips), when `axis` gives one: its left edge as
  // set stays what Left() reads back. Asked again at every placement.
  void SetMirror(std::function<std::optional<float>()> axis);
  // Whether the child stands mirrored now.
  bool Mirrored() const;
  // Places the widget again: what its mirror depends on may have changed.
  void Replace();

 protected:
  // Raises an event of this child with its element as the index.
  void Raise(ChildEvent e) const;
  // Raises MouseDown with the pointer in twips and the classic button (1 left, 2 right, 4 middle) and
  // shift (1 shift, 2 ctrl, 4 alt) codes, for the children whose MouseDown the page handles (setpoint
  // fields, unit and limit labels); the others raise nothing.
  void RaiseMouseDown(const class QMouseEvent& event) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
