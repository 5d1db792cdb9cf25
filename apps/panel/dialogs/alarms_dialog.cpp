/*
 * Builds two read-only tables and fills both from a host::AlarmWatch, which is held by reference
 * and so must outlive the dialog. The constructor creates the tables and ends with Refresh(),
 * which writes both anew from the watch. The panel's tick calls Refresh() again while the dialog
 * is open, after it has updated the watch.
 */
#include "apps/panel/dialogs/alarms_dialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

namespace {

// Local time of day without the date; fractions of a second are dropped, so 13:05:09.900 shows as
// 13:05:09.
QString Time(host::WallTime t) {
  return QDateTime::fromMSecsSinceEpoch(
             std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count())
      .toString("HH:mm:ss");
}

// Ten significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. From 1e10 up the exponent
// form appears.
QString Number(double v) { return QString::number(v, 'g', 10); }

QTableWidget* Table(QWidget* parent, const QStringList& headings) {
  auto* t = new QTableWidget(0, static_cast<int>(headings.size()), parent);
  t->setHorizontalHeaderLabels(headings);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->setFocusPolicy(Qt::NoFocus);
  return t;
}

// The row must exist already, so callers set the row count first. The table owns each new item and
// deletes the one it replaces.
void Fill(QTableWidget& t, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) t.setItem(row, c, new QTableWidgetItem(cells[c]));
}

}  // namespace

AlarmsDialog::AlarmsDialog(QWidget& screen, const qt::TextCatalogue& texts, const host::AlarmWatch& alarms,
                           std::function<QString(const std::string&, int)> caption)
    : PanelDialog(screen, HostText(texts, host_texts::kAlarmsTitle)), alarms_(alarms), caption_(std::move(caption)) {
  auto t = [&](const qt::DialogText& key) { return HostText(texts, key); };
  Body().addWidget(new QLabel(t(host_texts::kAlarmsActive), this));
  active_ = Table(this, {t(host_texts::kAlarmsGauge), t(host_texts::kAlarmsValue), t(host_texts::kAlarmsLimit),
                         t(host_texts::kAlarmsSince)});
  active_->setObjectName("active");
  Body().addWidget(active_, 1);
  Body().addWidget(new QLabel(t(host_texts::kAlarmsEvents), this));
  events_ = Table(this, {t(host_texts::kAlarmsGauge), t(host_texts::kAlarmsHighest), t(host_texts::kAlarmsLimit),
                         t(host_texts::kAlarmsFrom), t(host_texts::kAlarmsTo)});
  events_->setObjectName("events");
  Body().addWidget(events_, 2);
  // Eight tenths of the screen's width: 800 pixels on a screen of 1000.
  const int w = screen.width() * 8 / 10;
  active_->setMinimumWidth(w);
  active_->setMinimumHeight(screen.height() / 6);
  events_->setMinimumHeight(screen.height() / 4);
  AddButton(t(host_texts::kClose), [this] { Close(); });
  Refresh();
}

void AlarmsDialog::Refresh() {
  auto gauge = [&](const std::string& machine, int g) {
    // An empty std::function throws when called, hence the test. Machine "A", gauge 2 and caption
    // "Ram" give "A 2  Ram"; without a caption, "A 2".
    const QString c = caption_ ? caption_(machine, g) : QString();
    return QString::fromStdString(machine) + " " + QString::number(g) + (c.isEmpty() ? "" : "  " + c);
  };
  const auto active = alarms_.Active();
  active_->setRowCount(static_cast<int>(active.size()));
  int row = 0;
  // An active alarm carries no machine here, so the watch's current one names it; events below
  // bring their own.
  for (const host::ActiveAlarm& a : active)
    Fill(*active_, row++, {gauge(alarms_.Machine(), a.gauge), Number(a.value), Number(a.limit), Time(a.since)});
  const auto& events = alarms_.Events();
  events_->setRowCount(static_cast<int>(events.size()));
  row = 0;
  // Walked from the back to put the newest on top; an event without an end yet shows a dash.
  for (auto e = events.rbegin(); e != events.rend(); ++e)
    Fill(*events_, row++,
         {gauge(e->machine, e->gauge), Number(e->value), Number(e->limit), Time(e->from),
          e->to ? Time(*e->to) : QString("\u2013")});
}

}  // namespace pressidor::panel
