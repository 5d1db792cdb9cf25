#pragma once
// What the trend views share: a span of time chosen with five buttons and brought back to now with one, read
// again as the recording goes on, and a red line while the history is not kept (or the trail cannot be read).

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "apps/panel/dialogs/panel_dialog.h"
#include "apps/panel/trend/trend_context.h"

namespace pressidor::panel {

class SpanView : public PanelDialog {
 public:
  SpanView(QWidget& screen, const QString& title, const TrendContext& context, host::TrendWindow window);

  // Once a second: at now the view follows the recording.
  void Refresh();
  void SetSpan(int index);
  void Pan(std::int64_t back);
  void BackToNow();
  const host::TrendWindow& Window() const { return window_; }
  QLabel& Kept() { return *kept_; }

  // Reads the span anew; the view's own, which calls Loaded.
  virtual void Reload() = 0;

 protected:
  // The row of the span buttons and Now, for the top of the body.
  QHBoxLayout* SpanRow();
  // The red line, for the foot of the body.
  QLabel* KeptLine();
  // After a reload at `now`: the buttons as the span stands, the red line with what else is wrong.
  void Loaded(std::int64_t now, const QString& also_wrong = {});

  TrendContext c_;
  host::TrendWindow window_;

 private:
  std::int64_t loaded_at_ = 0;
  std::vector<QPushButton*> spans_;
  QPushButton* now_ = nullptr;
  QLabel* kept_ = nullptr;
};

}  // namespace pressidor::panel
