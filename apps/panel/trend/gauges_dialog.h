#pragma once
// The machine's eight gauges as small trends over one span, in the pages' order (1 to 4 above, 5 to 8 below);
// a touch on one opens its trend for the same span. At now they follow the recording.

#include <QLabel>
#include <string>
#include <vector>

#include "apps/panel/trend/span_view.h"
#include "apps/panel/trend/trend_context.h"
#include "apps/panel/trend/trend_plot.h"

namespace pressidor::panel {

class GaugesDialog : public SpanView {
 public:
  GaugesDialog(QWidget& screen, TrendContext context, std::string machine, host::TrendWindow window);

  void Reload() override;

  const std::string& Machine() const { return machine_; }
  TrendPlot& Plot(int gauge) { return *plots_[static_cast<std::size_t>(gauge - 1)]; }

 private:
  std::string machine_;
  std::vector<TrendPlot*> plots_;
};

}  // namespace pressidor::panel
