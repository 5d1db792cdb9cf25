/*
 * Shows one gauge's trend over a span of time beside the changes made to it, and puts such changes
 * into the panel's words. Reload reads the values from the historian and the changes from the
 * trail into two lists: in_span_ follows the order of the plot's marks, all_ that of the table's
 * rows. A touch on a mark or a row finds its partner in the other list by the entry's number and
 * fills the detail line. GaugePlot also serves the view of all gauges, so both draw alike.
 */
#include "apps/panel/trend/trend_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>

#include "apps/panel/dialogs/host_texts.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::panel {

namespace {

// The gauge's list holds its newest changes; the whole trail is the technician's.
constexpr int kListed = 200;
// The most changes read for the span, and so the most marks on the plot; kListed limits the table
// on its own.
constexpr int kMarked = 500;

std::int64_t SecondsOf(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// One decimal, or a dash where there is no value.
QString Figure(std::optional<float> v) { return v ? QString::number(*v, 'f', 1) : QString("–"); }

}  // namespace

// Two lines, the time and the change above, who and the outcome below; the detail label reserves
// that height.
QString ChangeDetail(const qt::TextCatalogue& texts, const host::GaugeChange& c) {
  return QDateTime::fromSecsSinceEpoch(SecondsOf(c.time)).toString("yyyy-MM-dd HH:mm:ss") + "  " +
         ChangeWhat(texts, c) + "\n" + ChangeWho(texts, c) + ": " + ChangeOutcome(texts, c.outcome);
}

// Any kind but a setpoint is worded as a change of bounds. If Min stays 1 and Max goes from 5 to
// 6, only Max is named, with "5 → 6".
QString ChangeWhat(const qt::TextCatalogue& texts, const host::GaugeChange& c) {
  // Between left-to-right marks, so that old and new keep their order in a right-to-left language too (Qt takes
  // no isolates).
  auto from_to = [](const QString& a, const QString& b) { return QChar(0x200E) + a + " → " + b + QChar(0x200E); };
  if (c.kind == kAuditSetpoint)
    return HostText(texts, host_texts::kTrendSetpoint) + " " +
           from_to(QString::fromStdString(c.old_value), QString::fromStdString(c.new_value));
  // Of bounds only what changed, each under the word the bounds dialog shows for it.
  const std::pair<const char*, const qt::DialogText*> bounds[] = {
      {"Min", &qt::texts::kBoundsMin}, {"Max", &qt::texts::kBoundsMax}, {"Pass", &qt::texts::kBoundsPass}};
  QStringList parts;
  auto number = [](std::optional<double> v) { return v ? QString::number(*v, 'g', 10) : QString("?"); };
  for (const auto& [name, word] : bounds) {
    // Two missing values count as equal and add nothing; a value missing on one side only counts
    // as a change and shows as "?".
    const auto before = host::BoundIn(c.old_value, name), after = host::BoundIn(c.new_value, name);
    if (before != after)
      parts << QString::fromStdString(texts.Text(*word)) + " " + from_to(number(before), number(after));
  }
  // Nothing differs in the three bounds, or none could be found in the texts: the stored texts are
  // shown whole, so the change never reads as blank.
  if (parts.isEmpty())
    parts << HostText(texts, host_texts::kTrendBounds) + " " +
                 from_to(QString::fromStdString(c.old_value), QString::fromStdString(c.new_value));
  return parts.join(", ");
}

// A hidden name is tested before an empty one, so that an entry whose name is withheld is not
// worded as made by nobody. Level and panel are given in either case.
QString ChangeWho(const qt::TextCatalogue& texts, const host::GaugeChange& c) {
  const QString who = c.name_hidden    ? HostText(texts, host_texts::kTrendNameHidden)
                      : c.user.empty() ? HostText(texts, host_texts::kInfoNobody)
                                       : QString::fromStdString(c.user);
  return who + ", " + HostText(texts, host_texts::kTrendLevelOf, QString::number(c.level)) + ", " +
         HostText(texts, host_texts::kTrendPanelOf, QString::fromStdString(c.panel));
}

QString ChangeOutcome(const qt::TextCatalogue& texts, const std::string& outcome) {
  if (outcome == kAuditDone) return HostText(texts, host_texts::kTrendDone);
  if (outcome == kAuditRefused) return HostText(texts, host_texts::kTrendRefused);
  if (outcome == kAuditConflict) return HostText(texts, host_texts::kTrendConflict);
  if (outcome == kAuditNotConfirmed) return HostText(texts, host_texts::kTrendNotConfirmed);
  // An empty outcome, or one not listed above, counts as none known.
  return HostText(texts, host_texts::kTrendNoOutcome);
}

QString GaugeTitle(const TrendContext& c, const std::string& machine, int gauge) {
  const QString caption = c.caption ? c.caption(machine, gauge) : QString();
  return QString::fromStdString(machine) + " · " + HostText(c.texts, host_texts::kTrendGauge, QString::number(gauge)) +
         (caption.isEmpty() ? QString() : "  " + caption);
}

// Gathers what one plot draws. The gauge counts from 1, so gauge 1 takes trend.gauges[0]. The left
// edge is trend.from, the start the historian answered with, not the one asked for, and changes
// should be read from that same time.
PlotData GaugePlot(const TrendContext& c, const host::Trend& trend, const std::string& machine, int gauge,
                   std::int64_t to, const std::vector<host::GaugeChange>& changes) {
  PlotData d;
  d.from = trend.from;
  d.to = to;
  d.step = trend.step;
  d.points = trend.gauges[static_cast<std::size_t>(gauge - 1)];
  // Both stay empty without a bounds callback, and BoundsOver then has only the changes to go by.
  std::optional<double> min_now, max_now;
  if (c.bounds) std::tie(min_now, max_now) = c.bounds(machine, gauge);
  d.bounds = host::BoundsOver(changes, min_now, max_now, d.from);
  // One mark for each change, in the same order: mark 2 is changes[2]. ChooseMark and the table's
  // click handler rely on this when they index in_span_.
  for (const host::GaugeChange& change : changes)
    d.marks.push_back({SecondsOf(change.time), change.kind == kAuditBounds, change.outcome == kAuditDone});
  return d;
}

// The title is made before machine is moved into machine_, as the base class is initialised first.
// The widgets are built from top to bottom, and Reload fills them at the end.
TrendDialog::TrendDialog(QWidget& screen, TrendContext context, std::string machine, int gauge,
                         host::TrendWindow window)
    : SpanView(screen, HostText(context.texts, host_texts::kTrendTitle, GaugeTitle(context, machine, gauge)), context,
               window),
      machine_(std::move(machine)),
      gauge_(gauge) {
  auto t = [&](const qt::DialogText& key) { return HostText(c_.texts, key); };
  Body().addLayout(SpanRow());

  auto* middle = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  plot_ = new TrendPlot(this, false);
  plot_->setMinimumSize(screen.width() * 55 / 100, screen.height() * 42 / 100);
  plot_->panned = [this](std::int64_t back) { Pan(back); };
  plot_->mark_touched = [this](int mark) { ChooseMark(mark); };
  left->addWidget(plot_, 1);
  auto* legend = new QLabel(this);
  legend->setWordWrap(true);
  QFont legend_font = legend->font();
  // At least 11 pixels: a font of 20 gives 17, while 12 gives 10 and is raised to 11.
  legend_font.setPixelSize(std::max(11, legend_font.pixelSize() * 85 / 100));
  legend->setFont(legend_font);
  legend->setText(QString("<span style='color:#1e1e1e'>━ %1</span>&nbsp;&nbsp;<span style='color:#009637'>━ %2</span>"
                          "&nbsp;&nbsp;<span style='color:#c80000'>╌ %3</span>&nbsp;&nbsp;"
                          "<span style='color:#00aa3c'>▮ %4</span>&nbsp;&nbsp;<span style='color:#1e5ac8'>▲ %5</span>")
                      .arg(t(host_texts::kTrendActual), t(host_texts::kTrendSetpoint), t(host_texts::kTrendLimit),
                           t(host_texts::kTrendBounds), t(host_texts::kTrendChange)));
  left->addWidget(legend);
  figures_ = new QLabel(this);
  figures_->setObjectName("figures");
  left->addWidget(figures_);
  middle->addLayout(left, 3);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(t(host_texts::kTrendChanges), this));
  // Two lines a change, what and who, so that the list reads without scrolling sideways at 800 pixels too.
  list_ = new QTableWidget(0, 2, this);
  list_->setObjectName("changes");
  list_->setHorizontalHeaderLabels({t(host_texts::kTrendTime), t(host_texts::kTrendChange)});
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setWordWrap(true);
  // The rows' heights follow the width the list gets once laid out.
  QObject::connect(list_->horizontalHeader(), &QHeaderView::sectionResized, list_,
                   [this] { list_->resizeRowsToContents(); });
  QFont smaller = list_->font();
  smaller.setPixelSize(std::max(12, smaller.pixelSize() * 9 / 10));
  list_->setFont(smaller);
  list_->setMinimumWidth(screen.width() * 30 / 100);
  // The row is an index into all_, as ShowChanges fills the table in that order. The mark has to
  // be searched by entry number, since in_span_ holds other changes at other places.
  QObject::connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (row < 0 || row >= static_cast<int>(all_.size())) return;
    const host::GaugeChange& chosen = all_[static_cast<std::size_t>(row)];
    // Stays -1 if the change lies outside the span shown; the plot then has no mark chosen, but
    // the detail still appears.
    int mark = -1;
    for (std::size_t i = 0; i < in_span_.size(); ++i)
      if (in_span_[i].entry == chosen.entry) mark = static_cast<int>(i);
    plot_->SetChosen(mark);
    detail_->setText(ChangeDetail(c_.texts, chosen));
  });
  right->addWidget(list_, 1);
  middle->addLayout(right, 2);
  Body().addLayout(middle, 1);
  detail_ = new QLabel(this);
  detail_->setObjectName("detail");
  detail_->setWordWrap(true);
  // Room for two lines from the start, so that the plot and the list keep their height when a
  // change is first chosen.
  detail_->setMinimumHeight(fontMetrics().height() * 2);
  Body().addWidget(detail_);
  Body().addWidget(KeptLine());

  if (c_.open_gauges)
    AddButton(t(host_texts::kTrendAllGauges), [this] {
      // Passes the span as it stands at the click, so the other view opens on the same time.
      c_.open_gauges(machine_, window_);
    })->setObjectName("allGauges");
  // Offered from level 5 on, the level below which TrailDialog shows no entries.
  if (c_.open_trail && c_.level >= 5)
    AddButton(t(host_texts::kTrendTrail), [this] { c_.open_trail(); })->setObjectName("trail");
  if (c_.print) AddButton(t(host_texts::kTrendPrint), [this] { c_.print(); })->setObjectName("print");
  AddButton(t(host_texts::kClose), [this] { Close(); });
  // Uses the plot, the figures, the list and the red line, so all of them have to exist by now.
  Reload();
}

// Reads values and changes anew for the span as it stands at this moment. The historian is asked
// outside the try block, so a trail that cannot be read costs the marks and the list but not the
// curve; the reason goes to the red line through Loaded.
void TrendDialog::Reload() {
  const std::int64_t now = c_.Now();
  const auto [from, to] = window_.Range(now);
  const host::Trend trend = c_.historian.Query(machine_, from, to);
  const bool names = host::NamesShown(c_.settings, c_.level);
  const auto at = [](std::int64_t s) { return std::chrono::system_clock::time_point(std::chrono::seconds(s)); };
  QString unreadable;
  try {
    in_span_ = host::GaugeChanges(c_.trail, machine_, gauge_, at(trend.from), at(to), kMarked, names);
    // The list covers all time, whatever the span. Now is rounded down to whole seconds, so the
    // end lies one second later to take in a change made within the current second.
    all_ = host::GaugeChanges(c_.trail, machine_, gauge_, at(0), at(now + 1), kListed, names);
  } catch (const Failure& f) {
    // Both are cleared, as the first read may have succeeded before the second failed, and marks
    // without their rows would remain.
    in_span_.clear();
    all_.clear();
    unreadable = HostText(c_.texts, host_texts::kTrendUnreadable, QString::fromStdString(f.description));
  }
  PlotData d = GaugePlot(c_, trend, machine_, gauge_, to, in_span_);
  const int chosen = plot_->Chosen();
  const std::int64_t chosen_entry =
      chosen >= 0 && chosen < static_cast<int>(in_span_.size()) ? in_span_[static_cast<std::size_t>(chosen)].entry : 0;
  plot_->SetData(std::move(d));
  // The marker chosen stays chosen while it is in the span.
  plot_->SetChosen(-1);
  for (std::size_t i = 0; i < in_span_.size(); ++i)
    if (chosen_entry && in_span_[i].entry == chosen_entry) plot_->SetChosen(static_cast<int>(i));

  // The points are read back from the plot, because d was moved into it.
  const host::SpanStats stats = host::StatsOf(plot_->Data().points, trend.points);
  auto t = [&](const qt::DialogText& key) { return HostText(c_.texts, key); };
  // No average means the span holds no values, so a sentence stands in place of the three figures.
  figures_->setText(stats.average
                        ? t(host_texts::kTrendMin) + " " + Figure(stats.min) + "    " + t(host_texts::kTrendAverage) +
                              " " + Figure(stats.average) + "    " + t(host_texts::kTrendMax) + " " + Figure(stats.max)
                        : t(host_texts::kTrendNoValues));
  Loaded(now, unreadable);
  ShowChanges();
}

// Writes all_ into the table, row i for all_[i], which the click handler and ChooseMark depend on.
// An outcome other than done is added in brackets; done goes without a word, as the usual case.
void TrendDialog::ShowChanges() {
  list_->setRowCount(static_cast<int>(all_.size()));
  for (std::size_t i = 0; i < all_.size(); ++i) {
    const host::GaugeChange& c = all_[i];
    const int row = static_cast<int>(i);
    const QString outcome = c.outcome == kAuditDone ? QString() : "  (" + ChangeOutcome(c_.texts, c.outcome) + ")";
    list_->setItem(row, 0,
                   new QTableWidgetItem(QDateTime::fromSecsSinceEpoch(SecondsOf(c.time)).toString("dd.MM.\nHH:mm:ss")));
    list_->setItem(row, 1, new QTableWidgetItem(ChangeWhat(c_.texts, c) + outcome + "\n" + ChangeWho(c_.texts, c)));
  }
  // Each cell holds at least two lines, and wrapping may add more, so the heights are measured
  // again after the texts are set.
  list_->resizeRowsToContents();
}

// Called with the index of the mark touched. An index outside in_span_, such as -1, clears the
// detail line.
void TrendDialog::ChooseMark(int mark) {
  plot_->SetChosen(mark);
  if (mark < 0 || mark >= static_cast<int>(in_span_.size())) {
    detail_->clear();
    return;
  }
  const host::GaugeChange& c = in_span_[static_cast<std::size_t>(mark)];
  detail_->setText(ChangeDetail(c_.texts, c));
  // Selecting a row does not emit cellClicked, so the table's handler does not run in turn. A
  // change older than those in the list has no row to select.
  for (std::size_t i = 0; i < all_.size(); ++i)
    if (all_[i].entry == c.entry) list_->selectRow(static_cast<int>(i));
}

}  // namespace pressidor::panel
