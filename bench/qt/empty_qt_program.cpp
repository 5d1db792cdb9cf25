// The floor of the panel program: a Qt Widgets program that shows one window of the panel's screen size and
// does nothing else. With --report-first-frame it prints "first_frame_ns N" (the monotonic clock when its
// first frame was painted) and exits; without, it stays shown until it is killed.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The time the first paint of the window has gone to the screen: once the paint event's sync is done.
class FirstFrame : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first_frame_ns %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const bool report = argc > 1 && std::strcmp(argv[1], "--report-first-frame") == 0;
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(1280, 1024);
  FirstFrame first;
  if (report) window.installEventFilter(&first);
  window.show();
  return app.exec();
}
