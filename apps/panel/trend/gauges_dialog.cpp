/*
 * Shows a machine's gauges as small trend plots over one span of time. The constructor builds the
 * span buttons, the grid of plots and the red line, then calls Reload, which asks the historian
 * once for the machine and takes each gauge's plot from that one answer. A touch on a plot hands
 * the machine, the gauge and the current span to open_trend.
 */
#include "apps/panel/trend/gauges_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "apps/panel/dialogs/host_texts.h"
#include "apps/panel/trend/trend_dialog.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::panel {

namespace {

constexpr int kMarked = 500;

std::chrono::system_clock::time_point At(std::int64_t second) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(second));
}

}  // namespace

GaugesDialog::GaugesDialog(QWidget& screen, TrendContext context, std::string machine, host::TrendWindow window)
    : SpanView(screen, HostText(context.texts, host_texts::kTrendGaugesTitle, QString::fromStdString(machine)), context,
               window),
      machine_(std::move(machine)) {
  auto t = [&](const qt::DialogText& key) { return HostText(c_.texts, key); };
  Body().addLayout(SpanRow());
  auto* grid = new QGridLayout;
  grid->setSpacing(TextPixels(screen) / 2);
  for (int gauge = 1; gauge <= kHistoryGauges; ++gauge) {
    auto* cell = new QVBoxLayout;
    cell->setSpacing(2);
    // The title names the machine; each caption its gauge.
    const QString name = c_.caption ? c_.caption(machine_, gauge) : QString();
    auto* caption = new QLabel(QString::number(gauge) + (name.isEmpty() ? QString() : "  " + name), this);
    QFont small = caption->font();
    // Four fifths of the dialog's font, but at least 11 pixels: 20 gives 16, while 13 gives 10 and
    // is raised to 11.
    small.setPixelSize(std::max(11, small.pixelSize() * 4 / 5));
    caption->setFont(small);
    cell->addWidget(caption);
    auto* plot = new TrendPlot(this, true);
    plot->setObjectName(QString("gauge%1").arg(gauge));
    plot->setMinimumSize(screen.width() * 21 / 100, screen.height() * 24 / 100);
    plot->touched = [this, gauge] {
      if (c_.open_trend) c_.open_trend(machine_, gauge, window_);
    };
    cell->addWidget(plot, 1);
    plots_.push_back(plot);
    // Four to a row: gauge 4 lands in row 0, column 3, and gauge 5 in row 1, column 0.
    grid->addLayout(cell, (gauge - 1) / 4, (gauge - 1) % 4);
  }
  Body().addLayout(grid, 1);
  Body().addWidget(KeptLine());
  if (c_.print) AddButton(t(host_texts::kTrendPrint), [this] { c_.print(); });
  AddButton(t(host_texts::kClose), [this] { Close(); });
  // Comes last, because Reload indexes plots_ by gauge.
  Reload();
}

void GaugesDialog::Reload() {
  const std::int64_t now = c_.Now();
  const auto [from, to] = window_.Range(now);
  const host::Trend trend = c_.historian.Query(machine_, from, to);
  for (int gauge = 1; gauge <= kHistoryGauges; ++gauge) {
    // New for each gauge, so a failed read leaves it empty instead of showing the marks of the
    // gauge before.
    std::vector<host::GaugeChange> changes;
    try {
      changes = host::GaugeChanges(c_.trail, machine_, gauge, At(trend.from), At(to), kMarked,
                                   host::NamesShown(c_.settings, c_.level));
    } catch (const Failure&) {
      // The trend of the gauge says so; here the values still show.
    }
    plots_[static_cast<std::size_t>(gauge - 1)]->SetData(GaugePlot(c_, trend, machine_, gauge, to, changes));
  }
  Loaded(now);
}

}  // namespace pressidor::panel
