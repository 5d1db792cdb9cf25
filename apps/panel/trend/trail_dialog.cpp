/*
 * Lists the audit trail in a table, filtered by four choice boxes and read a page at a time. A
 * change in a box calls Reload, which empties the table and reads the first page; Older reads the
 * page before oldest_shown_ and adds it below. Both build their question with Query and hand the
 * answer to Show, which fills the rows, moves oldest_shown_ on and decides whether the Older
 * button stays enabled. Below level 5 no entries are read.
 */
#include "apps/panel/trend/trail_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>

#include "apps/panel/dialogs/host_texts.h"
#include "platform/audit/audit_writer.h"
#include "platform/qt/raised_panel.h"

namespace pressidor::panel {

namespace {

// Entries asked for at a time; Show also compares the answer's size with it to tell whether more
// may follow.
constexpr int kPage = 200;

// An entry's kind and phase in the panel's words; one this panel does not know as it is stored.
QString Word(const qt::TextCatalogue& texts, const std::string& stored) {
  // Kinds and phases share one table, since Show looks up both the entry's kind and its phase
  // here.
  const std::pair<const char*, const qt::DialogText*> words[] = {
      {kAuditLogin, &host_texts::kTrailLogin},
      {kAuditLoginFailed, &host_texts::kTrailLoginFailed},
      {kAuditLogout, &host_texts::kTrailLogout},
      {kAuditAutoLogout, &host_texts::kTrailAutoLogout},
      {kAuditSetpoint, &host_texts::kTrendSetpoint},
      {kAuditBounds, &host_texts::kTrendBounds},
      {kAuditMachine, &host_texts::kTrailMachineChange},
      {kAuditAlarmAck, &host_texts::kTrailAlarmAck},
      {kAuditGenesis, &host_texts::kTrailGenesis},
      {kAuditPanelStarted, &host_texts::kTrailPanelStarted},
      {kAuditTrailBroken, &host_texts::kTrailBroken},
      {kAuditTrailAccepted, &host_texts::kTrailAccepted},
      {kAuditIntent, &host_texts::kTrailIntent},
      {kAuditDone, &host_texts::kTrendDone},
      {kAuditRefused, &host_texts::kTrendRefused},
      {kAuditConflict, &host_texts::kTrendConflict},
      {kAuditNotConfirmed, &host_texts::kTrendNotConfirmed},
  };
  for (const auto& [name, word] : words)
    if (stored == name) return HostText(texts, *word);
  return QString::fromStdString(stored);
}

// The stored UTC time in the panel's local time.
QString Local(const std::string& utc) {
  const auto t = audit::ParseUtcTimestamp(utc);
  // A time that cannot be parsed is shown as stored, so the row still appears.
  if (!t) return QString::fromStdString(utc);
  return QDateTime::fromMSecsSinceEpoch(
             std::chrono::duration_cast<std::chrono::milliseconds>(t->time_since_epoch()).count())
      .toString("yyyy-MM-dd HH:mm:ss");
}

}  // namespace

// The base class is built first, so the title reads the texts from context before it is moved into
// c_.
TrailDialog::TrailDialog(QWidget& screen, TrendContext context)
    : PanelDialog(screen, HostText(context.texts, host_texts::kTrailTitle)), c_(std::move(context)) {
  auto t = [&](const qt::DialogText& key) { return HostText(c_.texts, key); };
  auto* filters = new QHBoxLayout;
  auto choice = [&](const qt::DialogText& label, const char* name) {
    filters->addWidget(new QLabel(t(label), this));
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->setMinimumHeight(kMinButtonPixels);
    // The first item carries an empty string as its data, which Query reads as no choice; the text
    // shown can therefore be translated freely.
    box->addItem(t(host_texts::kTrailAll), QString());
    filters->addWidget(box, 1);
    return box;
  };
  machine_ = choice(host_texts::kTrailMachine, "machine");
  if (c_.machines)
    for (const std::string& m : c_.machines()) machine_->addItem(QString::fromStdString(m), QString::fromStdString(m));
  gauge_ = choice(host_texts::kTrailGauge, "gauge");
  for (int g = 1; g <= 8; ++g) gauge_->addItem(QString::number(g), QString::number(g));
  user_ = choice(host_texts::kTrailUser, "user");
  if (c_.users)
    for (const std::string& u : c_.users()) user_->addItem(QString::fromStdString(u), QString::fromStdString(u));
  since_ = choice(host_texts::kTrailSince, "since");
  const qt::DialogText* spans[] = {&host_texts::kTrendSpan1h, &host_texts::kTrendSpan8h, &host_texts::kTrendSpan24h,
                                   &host_texts::kTrendSpan7d};
  // In the order of spans above, as the two are paired by index; the item's data holds the seconds
  // as text, so 8 hours is "28800".
  const std::int64_t seconds[] = {3600, 8 * 3600, 24 * 3600, 7 * 24 * 3600};
  for (std::size_t i = 0; i < std::size(spans); ++i) since_->addItem(t(*spans[i]), QString::number(seconds[i]));
  // Connected only after the boxes are filled: the first item added to a box changes its index,
  // and Reload would then run before the table and the other widgets exist.
  for (QComboBox* box : {machine_, gauge_, user_, since_})
    QObject::connect(box, &QComboBox::currentIndexChanged, this, [this] { Reload(); });
  Body().addLayout(filters);

  table_ = new QTableWidget(0, 9, this);
  table_->setObjectName("entries");
  table_->setHorizontalHeaderLabels({t(host_texts::kTrendTime), t(host_texts::kTrailEvent),
                                     t(host_texts::kTrailMachine), t(host_texts::kTrailGauge),
                                     t(host_texts::kTrailValues), t(host_texts::kTrailUser), t(host_texts::kTrailLevel),
                                     t(host_texts::kTrailPanel), t(host_texts::kTrailDetail)});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setWordWrap(false);
  table_->setMinimumSize(screen.width() * 88 / 100, screen.height() * 55 / 100);
  Body().addWidget(table_, 1);
  problem_ = new QLabel(this);
  problem_->setObjectName("problem");
  QPalette red = problem_->palette();
  red.setColor(QPalette::WindowText, qt::kRefusedRed);
  problem_->setPalette(red);
  problem_->setWordWrap(true);
  Body().addWidget(problem_);
  older_ = AddButton(t(host_texts::kTrailOlder), [this] { Older(); });
  older_->setObjectName("older");
  AddButton(t(host_texts::kClose), [this] { Close(); });
  // Needs the table, the problem line and the Older button, so it stays at the end.
  Reload();
}

// Reads the item data of the boxes, not their visible text. With the first item chosen, machine
// and user are empty, the gauge is 0 because an empty text converts to 0, and since is not set.
// Otherwise since is counted back from the clock: "3600" gives the time one hour ago. The clock
// must be set by then.
AuditQuery TrailDialog::Query() const {
  AuditQuery q;
  q.machine = machine_->currentData().toString().toStdString();
  q.gauge = gauge_->currentData().toString().toInt();
  q.user = user_->currentData().toString().toStdString();
  if (const QString since = since_->currentData().toString(); !since.isEmpty())
    q.since = audit::UtcTimestamp(c_.clock() - std::chrono::seconds(since.toLongLong()));
  q.limit = kPage;
  return q;
}

void TrailDialog::Reload() {
  // Cleared before anything can fail, so that a refusal or an unreadable trail leaves no rows of
  // the former choice, and Older has nothing to go on from.
  oldest_shown_ = 0;
  table_->setRowCount(0);
  // The whole trail names everyone: only for the technician.
  if (c_.level < 5) {
    problem_->setText(QString::fromStdString(c_.texts.Text(qt::texts::kFieldLevelRequired)).arg(5));
    older_->setEnabled(false);
    return;
  }
  try {
    Show(c_.trail.Entries(Query()), false);
  } catch (const Failure& f) {
    problem_->setText(HostText(c_.texts, host_texts::kTrendUnreadable, QString::fromStdString(f.description)));
  }
}

void TrailDialog::Older() {
  // 0 means no entry is shown yet, and before number 1 there is none to ask for. The level is
  // checked here too, as Older is public and can be called without the button.
  if (oldest_shown_ <= 1 || c_.level < 5) return;
  AuditQuery q = Query();
  q.before = oldest_shown_;
  try {
    Show(c_.trail.Entries(q), true);
  } catch (const Failure& f) {
    problem_->setText(HostText(c_.texts, host_texts::kTrendUnreadable, QString::fromStdString(f.description)));
  }
}

// Fills one page, either in place of the rows or below them. With 200 rows standing and 30 entries
// to append, the table grows to 230 and filling starts at row 200. Entries must come newest first,
// because the last one sets where Older goes on.
void TrailDialog::Show(const std::vector<NumberedAuditEntry>& entries, bool append) {
  problem_->clear();
  int row = append ? table_->rowCount() : 0;
  table_->setRowCount(row + static_cast<int>(entries.size()));
  for (const NumberedAuditEntry& n : entries) {
    const AuditEntry& e = n.entry;
    // Blank only if both values are empty; with one of them the arrow still shows which side it is
    // on. The left-to-right marks hold old before new in a right-to-left language.
    const QString values = e.old_value.empty() && e.new_value.empty()
                               ? QString()
                               : QChar(0x200E) + QString::fromStdString(e.old_value) + " → " +
                                     QString::fromStdString(e.new_value) + QChar(0x200E);
    QString detail = e.phase.empty() ? QString() : Word(c_.texts, e.phase);
    // The parts join as far as they are there: a phase, intent 12 and a detail read "phase #12:
    // detail", and a detail alone stands without the colon.
    if (e.intent > 0) detail += " #" + QString::number(e.intent);
    if (!e.detail.empty()) detail += (detail.isEmpty() ? "" : ": ") + QString::fromStdString(e.detail);
    const QStringList cells{
        Local(e.time),
        Word(c_.texts, e.kind),
        QString::fromStdString(e.machine),
        e.gauge > 0 ? QString::number(e.gauge) : QString(),
        values,
        e.user.empty() ? HostText(c_.texts, host_texts::kInfoNobody) : QString::fromStdString(e.user),
        QString::number(e.level),
        QString::fromStdString(e.panel),
        detail};
    for (int c = 0; c < cells.size(); ++c) table_->setItem(row, c, new QTableWidgetItem(cells[c]));
    ++row;
    // Ends as the number of the last entry, the oldest on the page; an empty page leaves it as it
    // was.
    oldest_shown_ = n.number;
  }
  // A short page is the end of the trail. If exactly 200 entries match, the button stays enabled,
  // and the next press adds no rows and disables it.
  older_->setEnabled(static_cast<int>(entries.size()) == kPage);
}

}  // namespace pressidor::panel
