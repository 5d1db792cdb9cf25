#pragma once
// Frame line (KelvoFeld.Feld): a relief bar whose edges "links", "rechts", "oben" and "unten" are drawn
// as the design says: lit on the left and top, shaded on the right and bottom.

#include <QWidget>

#include "platform/qt/child_core.h"

namespace pressidor::qt {

class QtFeld : public QWidget, public Feld, public ChildCore {
 public:
  QtFeld(const ChildDesign& design, TwipsScale scale, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pressidor::qt
