/*
 * Keeps the span of time a trend view shows and reads the view anew when it changes. SetSpan, Pan
 * and BackToNow change window_ and then call the derived view's Reload, which has to end in
 * Loaded. Loaded notes the time of the reading, from which Refresh judges whether the next is due,
 * and brings the buttons and the red line up to date.
 */
#include "apps/panel/trend/span_view.h"

#include "apps/panel/dialogs/host_texts.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::panel {

SpanView::SpanView(QWidget& screen, const QString& title, const TrendContext& context, host::TrendWindow window)
    : PanelDialog(screen, title), c_(context), window_(window) {}

QHBoxLayout* SpanView::SpanRow() {
  // A button's place in this list is the index given to SetSpan and compared with window_.Span()
  // in Loaded, so the order must stay that of the window's spans.
  const qt::DialogText* names[] = {&host_texts::kTrendSpan10m, &host_texts::kTrendSpan1h, &host_texts::kTrendSpan8h,
                                   &host_texts::kTrendSpan24h, &host_texts::kTrendSpan7d};
  auto* row = new QHBoxLayout;
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
    QPushButton* b = MakeButton(HostText(c_.texts, *names[i]), [this, i] { SetSpan(i); });
    b->setCheckable(true);
    b->setObjectName(QString("span%1").arg(i));
    spans_.push_back(b);
    row->addWidget(b);
  }
  row->addStretch(1);
  now_ = MakeButton(HostText(c_.texts, host_texts::kTrendNow), [this] { BackToNow(); });
  now_->setObjectName("now");
  row->addWidget(now_);
  return row;
}

QLabel* SpanView::KeptLine() {
  kept_ = new QLabel(this);
  kept_->setObjectName("kept");
  QPalette red = kept_->palette();
  red.setColor(QPalette::WindowText, qt::kRefusedRed);
  kept_->setPalette(red);
  kept_->setWordWrap(true);
  return kept_;
}

void SpanView::Refresh() {
  if (window_.Due(c_.Now(), loaded_at_)) Reload();
}

void SpanView::SetSpan(int index) {
  window_.SetSpan(index);
  Reload();
}

void SpanView::Pan(std::int64_t back) {
  window_.Pan(back, c_.Now());
  Reload();
}

void SpanView::BackToNow() {
  window_.BackToNow();
  Reload();
}

void SpanView::Loaded(std::int64_t now, const QString& also_wrong) {
  loaded_at_ = now;
  for (std::size_t i = 0; i < spans_.size(); ++i) spans_[i]->setChecked(static_cast<int>(i) == window_.Span());
  if (now_) now_->setEnabled(!window_.AtNow());
  // A view that did not call KeptLine has no line to fill.
  if (!kept_) return;
  QStringList wrong;
  if (!c_.historian.Kept())
    wrong << HostText(c_.texts, host_texts::kTrendNotKept, QString::fromStdString(c_.historian.Problem()));
  if (!also_wrong.isEmpty()) wrong << also_wrong;
  kept_->setText(wrong.join("\n"));
  kept_->setVisible(!wrong.isEmpty());
}

}  // namespace pressidor::panel
