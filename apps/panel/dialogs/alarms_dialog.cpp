/*
 * Shows the project's alarms in a table and lets a user acknowledge one or all of them. Refresh()
 * is the centre: it takes events and troubles from alarms_, rebuilds the rows, then sets the
 * buttons and the note. A changed selection and both acknowledge buttons lead back to it. rows_
 * must match the table row for row, since the picked alarm is looked up in it by the table's
 * current row.
 */
#include "apps/panel/dialogs/alarms_dialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "apps/panel/dialogs/host_texts.h"
#include "platform/project_files.h"

namespace pressidor::panel {

namespace {

// In the order of the header labels and of the strings Refresh() lists for a row, so a new column
// has to go into all three at the same place; kColumns is their count, 8.
enum Column { kState, kGauge, kValue, kHighest, kLimit, kFrom, kTo, kAcked, kColumns };

// Today's times by the second, older ones with their day.
QString Time(std::int64_t ms) {
  // In local time, so the day changes at the panel's own midnight: on 5 March 14:03:09 of that day
  // reads "14:03:09", and ten to midnight the evening before "04.03. 23:50".
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
  return t.toString(t.date() == QDate::currentDate() ? "HH:mm:ss" : "dd.MM. HH:mm");
}

// At most ten significant digits and no trailing zeros: 0.1 + 0.2 reads "0.3", and 12345678901
// turns to "1.23456789e+10".
QString Number(double v) { return QString::number(v, 'g', 10); }

// The machine and its gauge in one column, as the header names them.
QString Where(const std::string& machine, const QString& gauge) {
  return QString::fromStdString(machine) + " \u00b7 " + gauge;
}

// The dial's colours for a value above its limit, and softer ones for what waits less urgently.
struct Look {
  QColor back, ink;
};
const Look kWaitingActive{QColor(200, 0, 0), QColor(255, 255, 255)};
const Look kWaitingCleared{QColor(255, 205, 205), QColor(0, 0, 0)};
const Look kAcknowledgedActive{QColor(255, 226, 150), QColor(0, 0, 0)};
const Look kNormal{QColor(255, 255, 255), QColor(0, 0, 0)};
const Look kTrouble{QColor(225, 225, 225), QColor(60, 60, 60)};

// Sets a cell only where it changed: the list follows every refresh, and most of it stays as it was.
void Fill(QTableWidget& t, int row, const QStringList& cells, const Look& look) {
  // Goes by the strings given, not by the table's columns: a shorter list would leave an earlier
  // row's text standing in the rest.
  for (int c = 0; c < cells.size(); ++c) {
    QTableWidgetItem* item = t.item(row, c);
    if (!item) {
      item = new QTableWidgetItem;
      t.setItem(row, c, item);
    }
    if (item->text() != cells[c]) item->setText(cells[c]);
    if (item->background().color() != look.back) item->setBackground(look.back);
    if (item->foreground().color() != look.ink) item->setForeground(look.ink);
  }
}

}  // namespace

QString AlarmsDialog::Text(const qt::DialogText& key) const { return HostText(texts_, key); }

// The screen is only measured here, but texts and alarms are kept as references and must outlive
// the dialog. The title takes the parameter because texts_ is not yet set while the base is built.
AlarmsDialog::AlarmsDialog(QWidget& screen, const qt::TextCatalogue& texts, host::Alarms& alarms, int ack_level,
                           std::function<Who()> who, std::function<QString(const std::string&, int)> gauge_name)
    : PanelDialog(screen, HostText(texts, host_texts::kAlarmsTitle)),
      texts_(texts),
      alarms_(alarms),
      ack_level_(ack_level),
      who_(std::move(who)),
      gauge_name_(std::move(gauge_name)) {
  list_ = new QTableWidget(0, kColumns, this);
  list_->setObjectName("alarms");
  list_->setHorizontalHeaderLabels({Text(host_texts::kAlarmsState), Text(host_texts::kAlarmsMachine),
                                    Text(host_texts::kAlarmsValue), Text(host_texts::kAlarmsHighest),
                                    Text(host_texts::kAlarmsLimit), Text(host_texts::kAlarmsFrom),
                                    Text(host_texts::kAlarmsTo), Text(host_texts::kAlarmsAckedBy)});
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  // Nine columns across the screen: a little smaller than the dialog's words, never below the page's labels'.
  QFont small = font();
  // A 20 pixel font gives 15, a 14 pixel one 10 and so the floor of 12. A font sized in points
  // reports -1 pixels and ends at 12 as well.
  small.setPixelSize(std::max(12, font().pixelSize() * 3 / 4));
  list_->setFont(small);
  list_->setMinimumWidth(screen.width() * 23 / 25);
  // Its columns read in the language's direction, the first (the state) where a reader starts.
  if (project_files::RightToLeft(texts.Language())) list_->setLayoutDirection(Qt::RightToLeft);
  list_->setMinimumHeight(screen.height() / 2);
  // A new pick changes whether the acknowledge button may be pressed, which Refresh() decides.
  QObject::connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { Refresh(); });
  Body().addWidget(list_, 1);
  note_ = new QLabel(this);
  note_->setObjectName("note");
  note_->setWordWrap(true);
  Body().addWidget(note_);
  ack_ = AddButton(Text(host_texts::kAlarmsAcknowledge), [this] { Acknowledge(); });
  ack_->setObjectName("acknowledge");
  ack_all_ = AddButton(Text(host_texts::kAlarmsAcknowledgeAll), [this] { AcknowledgeEvery(); });
  ack_all_->setObjectName("acknowledge-all");
  AddButton(Text(host_texts::kClose), [this] { Close(); });
  // Last, because it writes to the note and both acknowledge buttons.
  Refresh();
}

// Builds the whole list anew in rows and cells, which grow together, and only then touches the
// table.
void AlarmsDialog::Refresh() {
  std::vector<Row> rows;
  std::vector<std::pair<QStringList, Look>> cells;
  const auto events = alarms_.Shown();
  auto add_event = [&](const AlarmEvent& e) {
    const host::AlarmState state = host::StateOf(e);
    const qt::DialogText* word = &host_texts::kAlarmsStateNormal;
    const Look* look = &kNormal;
    switch (state) {
      case host::AlarmState::Active: word = &host_texts::kAlarmsStateActive, look = &kWaitingActive; break;
      case host::AlarmState::Acknowledged:
        word = &host_texts::kAlarmsStateAcknowledged, look = &kAcknowledgedActive;
        break;
      case host::AlarmState::Cleared: word = &host_texts::kAlarmsStateCleared, look = &kWaitingCleared; break;
      case host::AlarmState::Normal: break;
    }
    rows.push_back({e.machine, e.gauge, !e.Acknowledged()});
    // The end is a dash while the alarm lasts, and the time of acknowledgement is read only for an
    // acknowledged event.
    cells.push_back({{Text(*word), Where(e.machine, gauge_name_(e.machine, e.gauge)), Number(e.value), Number(e.peak),
                      Number(e.limit), Time(e.since_ms), e.until_ms ? Time(*e.until_ms) : QString("\u2013"),
                      e.Acknowledged() ? QString::fromStdString(e.acked_by) + "  " + Time(*e.acked_at_ms) : QString()},
                     *look});
  };
  std::size_t i = 0;
  // Stops at the first acknowledged event, and i carries on in the loop after the troubles: two
  // waiting, one trouble and three acknowledged fill rows 0-1, 2 and 3-5.
  for (; i < events.size() && !events[i].Acknowledged(); ++i) add_event(events[i]);
  // The gauges that cannot be judged stand with what waits: neither is normal.
  for (const host::TroubleRow& t : alarms_.Troubles()) {
    QStringList gauges;
    for (int g : t.gauges) gauges << QString::number(g);
    // One row can stand for several gauges, so it has no gauge number of its own; 0 keeps it from
    // being acknowledged or followed as a pick.
    rows.push_back({t.machine, 0, false});
    cells.push_back(
        {{Text(t.trouble == host::GaugeTrouble::NoValue ? host_texts::kAlarmsNoValue : host_texts::kAlarmsLimitUnknown),
          Where(t.machine, gauges.join(", ")), "", "", "", "", "", ""},
         kTrouble});
  }
  for (; i < events.size(); ++i) add_event(events[i]);

  // The pick stays on its alarm while rows come and go above it.
  const int picked = list_->currentRow();
  // Taken from the old rows_, which still match the table's current row; further down both are
  // replaced.
  std::optional<Row> was;
  if (picked >= 0 && static_cast<std::size_t>(picked) < rows_.size()) was = rows_[static_cast<std::size_t>(picked)];
  {
    // Without it a selection changed in this block would call Refresh() again from within itself.
    const QSignalBlocker quiet(list_);
    list_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) Fill(*list_, static_cast<int>(r), cells[r].first, cells[r].second);
    // Before RowOf(), which searches rows_ and must find the new places.
    rows_ = std::move(rows);
    int again = -1;
    // With the pick on row 2 and two alarms new above it, this gives 4, and that row is selected.
    // An alarm gone from the list gives -1 and clears the selection.
    if (was && was->gauge != 0) again = RowOf(was->machine, was->gauge);
    if (again < 0)
      list_->clearSelection();
    else if (again != picked)
      list_->selectRow(again);
  }

  // Asked at each refresh, so a login or logout shows in the buttons and the note from the next
  // one on.
  const Who who = who_();
  const bool may = alarms_.MayAcknowledge(who.user, who.level);
  const int current = list_->currentRow();
  // Clearing the selection leaves the current row as it was, so the row number alone does not
  // prove a pick.
  const bool picked_waits = list_->selectionModel()->hasSelection() && current >= 0 &&
                            static_cast<std::size_t>(current) < rows_.size() &&
                            rows_[static_cast<std::size_t>(current)].waiting;
  ack_->setEnabled(may && picked_waits);
  ack_all_->setEnabled(may && alarms_.Unacknowledged() > 0);
  QStringList note;
  // The note is put together as HTML, hence the escaping of each text and problem before the lines
  // are joined.
  if (!alarms_.HistoryKept())
    note << "<b><font color='#c80000'>" + Text(host_texts::kAlarmsHistoryNotKept).toHtmlEscaped() +
                (alarms_.HistoryProblem().empty()
                     ? QString()
                     : ": " + QString::fromStdString(alarms_.HistoryProblem()).toHtmlEscaped()) +
                "</font></b>";
  if (!alarms_.MachinesProblem().empty())
    note << HostText(texts_, host_texts::kAlarmsMachinesUnknown, QString::fromStdString(alarms_.MachinesProblem()))
                .toHtmlEscaped();
  if (rows_.empty()) note << Text(host_texts::kAlarmsNone).toHtmlEscaped();
  if (who.user.empty())
    note << Text(host_texts::kAlarmsLogInToAck).toHtmlEscaped();
  else if (!may)
    note << HostText(texts_, host_texts::kAlarmsLevelToAck, QString::number(ack_level_)).toHtmlEscaped();
  // Stays through later refreshes until another acknowledgement is tried.
  if (!outcome_.isEmpty()) note << outcome_.toHtmlEscaped();
  note_->setText(note.join("<br>"));
}

void AlarmsDialog::Pick(int row) { list_->selectRow(row); }

int AlarmsDialog::RowOf(const std::string& machine, int gauge) const {
  // From the top, so of several events of one gauge the uppermost is found.
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].machine == machine && rows_[r].gauge == gauge) return static_cast<int>(r);
  return -1;
}

void AlarmsDialog::Answer(const host::AckResult& result) {
  // Only a refusal by the trail leaves words in the note; any other outcome clears those of an
  // earlier try.
  switch (result.outcome) {
    case host::AckOutcome::TrailRefused:
      outcome_ = HostText(texts_, host_texts::kAlarmsAckRefused, QString::fromStdString(result.problem));
      break;
    default: outcome_.clear(); break;
  }
  Refresh();
}

void AlarmsDialog::Acknowledge() {
  const int current = list_->currentRow();
  if (current < 0 || static_cast<std::size_t>(current) >= rows_.size() ||
      rows_[static_cast<std::size_t>(current)].gauge == 0) {
    outcome_ = Text(host_texts::kAlarmsPickOne);
    return Refresh();
  }
  // A copy, since rows_ is replaced by the refresh that follows.
  const Row row = rows_[static_cast<std::size_t>(current)];
  const Who who = who_();
  Answer(alarms_.Acknowledge(who.user, who.level, row.machine, row.gauge));
}

void AlarmsDialog::AcknowledgeEvery() {
  // Asked at the press, so the user of this moment counts, not the one the button was enabled for.
  const Who who = who_();
  Answer(alarms_.AcknowledgeAll(who.user, who.level));
}

}  // namespace pressidor::panel
