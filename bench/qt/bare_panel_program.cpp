// The floor as a program of its own, for the figures that start a program or leave it running on an X server:
//
//   bare_panel_program --layout W,H;... --background FILE --database FILE --machine NAME
//                      [--plant V1,V2,V3,V4;S1,S2,S3,S4] [--report-first-frame]
//
// With --report-first-frame it prints "first_frame_ns N" (the monotonic clock once its first frame with values
// on every dial has gone to the screen) and exits; without, it refreshes once a second until it is killed. With
// --plant its four values start at V and move as the panel's simulated plant moves them towards the setpoints S
// (a quarter of the way each second, and up to 2 either way at random), so that both programs move as many
// needles as far; without, every needle moves 7 a second.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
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

// Four values and their setpoints, moved a step a second the way the panel's simulator moves a plant's.
class Plant {
 public:
  // "V1,V2,V3,V4;S1,S2,S3,S4"; false when the text does not hold eight numbers.
  bool Read(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == ',' || c == ';'; }, ' ');
    std::istringstream in(text);
    for (int& v : values_) in >> v;
    for (int& s : setpoints_) in >> s;
    return !in.fail();
  }
  const std::array<int, 4>& Step() {
    for (std::size_t k = 0; k < 4; ++k) {
      const double jitter = static_cast<double>(random_()) / 4294967295.0 * 2.0 - 1.0;
      const double next = values_[k] + (setpoints_[k] - values_[k]) * 0.25 + 2.0 * jitter;
      values_[k] = static_cast<int>(std::lround(std::clamp(next, 0.0, 1000.0)));
    }
    return values_;
  }
  const std::array<int, 4>& Values() const { return values_; }

 private:
  std::array<int, 4> values_{}, setpoints_{};
  std::mt19937 random_{1};
};

}  // namespace

int main(int argc, char** argv) {
  std::string layout, background, database, machine, plant_text;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::string next = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--report-first-frame") report = true;
    if (a == "--layout") layout = next;
    if (a == "--background") background = next;
    if (a == "--database") database = next;
    if (a == "--machine") machine = next;
    if (a == "--plant") plant_text = next;
  }
  Plant plant;
  const bool planted = !plant_text.empty();
  if (planted && !plant.Read(plant_text)) {
    std::fprintf(stderr, "bare_panel_program: --plant wants V1,V2,V3,V4;S1,S2,S3,S4\n");
    return 2;
  }
  QApplication app(argc, argv);
  pressidor::bench::BarePanel panel(pressidor::bench::BareLayout::FromText(layout),
                                    QImage(QString::fromStdString(background)), database, machine);
  if (planted) panel.Tick(plant.Values());
  FirstFrame first(panel);
  if (report) app.installEventFilter(&first);
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &panel, [&] {
    if (planted)
      panel.Tick(plant.Step());
    else
      panel.Tick();
  });
  timer.start(1000);
  panel.show();
  return app.exec();
}
