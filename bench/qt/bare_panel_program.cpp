// The floor as a program of its own, for the figures that start a program or leave it running on an X server:
//
//   bare_panel_program --layout W,H;... --background FILE --database FILE --machine NAME [--report-first-frame]
//
// With --report-first-frame it prints "first_frame_ns N" (the monotonic clock once its first frame with values
// on every dial has gone to the screen) and exits; without, it refreshes once a second until it is killed.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/qt/bare_panel.h"

namespace {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// After the paint that put values on the last dial: the frame is flushed once the paint's sync is done.
class FirstFrame : public QObject {
 public:
  explicit FirstFrame(const pressidor::bench::BarePanel& panel) : panel_(panel) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      QTimer::singleShot(0, [this] {
        if (seen_ || !panel_.ShowsValues()) return;
        seen_ = true;
        std::printf("first_frame_ns %lld\n", NowNs());
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  const pressidor::bench::BarePanel& panel_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string layout, background, database, machine;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::string next = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--report-first-frame") report = true;
    if (a == "--layout") layout = next;
    if (a == "--background") background = next;
    if (a == "--database") database = next;
    if (a == "--machine") machine = next;
  }
  QApplication app(argc, argv);
  pressidor::bench::BarePanel panel(pressidor::bench::BareLayout::FromText(layout),
                                    QImage(QString::fromStdString(background)), database, machine);
  FirstFrame first(panel);
  if (report) app.installEventFilter(&first);
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &panel, [&] { panel.Tick(); });
  timer.start(1000);
  panel.show();
  return app.exec();
}
