// A panel application's own window: the gauge page on the left, the host's own widgets on the right. The
// slider feeds the in-process store, which the page shows on its next refresh.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "embed/page/project_page.h"
#include "platform/memory/memory_variables.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString screenshot;
  if (const auto at = args.indexOf("--screenshot"); at >= 0 && at + 1 < args.size()) {
    screenshot = args.at(at + 1);
    args.remove(at, 2);
  }

  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* page = new pressidor::embed::ProjectPage;
  page->setProjectDirectory(args.value(0, "/usr/share/pressidor/demo"));
  page->setConfirmMessages(!screenshot.isEmpty());
  page->start();  // now, so that the window opens at the page's size
  layout->addWidget(page);

  auto* side = new QVBoxLayout;
  auto* label = new QLabel("Main cylinder of press A, bar");
  auto* slider = new QSlider(Qt::Vertical);
  slider->setRange(0, 1000);
  side->addWidget(label);
  side->addWidget(slider, 1);
  layout->addLayout(side);
  QObject::connect(slider, &QSlider::valueChanged, [page](int bar) {
    page->Variables().Update("Ch1.A_T_pressidor<.mA_druk_ist>", [bar](pressidor::Value& actual) {
      actual.At(0) = pressidor::Value::Integer(static_cast<std::int16_t>(bar));
    });
  });

  if (!page->error().isEmpty()) qWarning("Pressidor: %s", qPrintable(page->error()));
  window.show();
  if (screenshot.isEmpty()) return app.exec();
  // Unattended: move the slider, let the page refresh once, save the window.
  slider->setValue(900);
  QTimer::singleShot(1500, [&] { app.exit(window.grab().save(screenshot) && page->error().isEmpty() ? 0 : 1); });
  return app.exec();
}
