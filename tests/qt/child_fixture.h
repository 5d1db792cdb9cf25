#pragma once
// Child widgets on their own: a design row, a parent page to show them on, and the events they raise.

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "control/pressidor.h"
#include "platform/child_factory.h"
#include "platform/qt/child_core.h"

namespace pressidor::qt::fixtures {

inline ChildDesign Row(ChildKind kind, const char* name, int index, const char* type, float left, float top,
                       float width, float height) {
  ChildDesign d{};
  d.kind = kind;
  d.name = name;
  d.index = index;
  d.type_name = type;
  d.left = left;
  d.top = top;
  d.width = width;
  d.height = height;
  d.tab_index = -1;
  d.visible = true;
  d.font_name = "Lucida Sans Unicode";
  d.font_size = 18;
  d.bold = true;
  d.text = "";
  d.fore_colour = kBlack;
  d.back_colour = kPageGrey;
  d.variable = "";
  d.passwort = d.grenzen = true;
  d.links = d.rechts = d.oben = d.unten = true;
  return d;
}

struct Events {
  std::vector<ChildEvent> raised;
  EventSink Sink() {
    return [this](const ChildEvent& e) { raised.push_back(e); };
  }
  int Count(EventKind kind) const {
    int n = 0;
    for (const auto& e : raised) n += e.kind == kind;
    return n;
  }
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& w) { w.installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A steady clock the test moves by hand.
struct ManualClock {
  std::chrono::steady_clock::time_point now{};
  std::function<std::chrono::steady_clock::time_point()> Fn() {
    return [this] { return now; };
  }
};

// A shown page of 1280 by 1024 pixels to put children on.
struct Surface {
  QWidget page;
  Surface() {
    page.resize(1280, 1024);
    page.show();
    QApplication::processEvents();
  }
};

}  // namespace pressidor::qt::fixtures
