#pragma once
// A touch held on a watched widget for kHeldMs without moving off: the host's long touch. The widget sees the
// press and release as ever; a touch that moves or ends sooner is none.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace pressidor::panel {

class LongPress : public QObject {
 public:
  static constexpr int kHeldMs = 700;
  static constexpr int kSlackPixels = 16;  // a finger on glass wanders this far without meaning to

  explicit LongPress(std::function<void(QWidget*)> held);
  // Watches the widget until it goes.
  void Watch(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(QWidget*)> held_;
  QTimer timer_;
  QPointer<QWidget> pressed_;
  QPoint at_;
};

}  // namespace pressidor::panel
