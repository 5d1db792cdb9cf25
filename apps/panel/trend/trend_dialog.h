#pragma once
// A gauge's trend over the whole screen: its actual value, setpoint, limit and bounds over a span of 10 minutes
// to 7 days, panned with a drag and back to now with one touch, the span's least, average and greatest value,
// every change of the gauge as a marker that says who made it, when, where and from what to what, and beside
// it the list of the gauge's changes, newest first. At now it follows the recording.

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <string>
#include <vector>

#include "apps/panel/trend/span_view.h"
#include "apps/panel/trend/trend_context.h"
#include "apps/panel/trend/trend_plot.h"
#include "host/gauge_changes.h"

namespace pressidor::panel {

class TrendDialog : public SpanView {
 public:
  TrendDialog(QWidget& screen, TrendContext context, std::string machine, int gauge, host::TrendWindow window);

  void Reload() override;

  const std::string& Machine() const { return machine_; }
  int Gauge() const { return gauge_; }
  // Shows what the marker (an index into the plot's marks) says.
  void ChooseMark(int mark);

  TrendPlot& Plot() { return *plot_; }
  QTableWidget& Changes() { return *list_; }
  QLabel& Figures() { return *figures_; }
  QLabel& Detail() { return *detail_; }

 private:
  void ShowChanges();

  std::string machine_;
  int gauge_;
  std::vector<host::GaugeChange> in_span_;  // the plot's marks, in its order
  std::vector<host::GaugeChange> all_;      // the list's rows, newest first
  TrendPlot* plot_;
  QTableWidget* list_;
  QLabel *figures_, *detail_;
};

// What a change says, for its marker and its row: "Setpoint 450 → 500", the user (or that nobody was logged in,
// or that the name is not shown) with the level and panel, and the outcome.
QString ChangeWhat(const qt::TextCatalogue& texts, const host::GaugeChange& c);
QString ChangeWho(const qt::TextCatalogue& texts, const host::GaugeChange& c);
QString ChangeOutcome(const qt::TextCatalogue& texts, const std::string& outcome);
// All of it with its time, in two lines.
QString ChangeDetail(const qt::TextCatalogue& texts, const host::GaugeChange& c);
// The caption of a gauge in a view's title: "A · gauge 3  Hauptdruck".
QString GaugeTitle(const TrendContext& c, const std::string& machine, int gauge);
// What the plot of a gauge shows of a trend read up to `to`, with its changes in the span (newest first).
PlotData GaugePlot(const TrendContext& c, const host::Trend& trend, const std::string& machine, int gauge,
                   std::int64_t to, const std::vector<host::GaugeChange>& changes);

}  // namespace pressidor::panel
