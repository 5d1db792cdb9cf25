#include "apps/panel/panel.h"

#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QImageWriter>
#include <QPointer>
#include <QStandardPaths>
#include <cstdlib>
#include <future>
#include <iostream>
#include <stdexcept>

#include "apps/cli/command_line.h"
#include "apps/panel/dialogs/alarms_dialog.h"
#include "apps/panel/dialogs/help_dialog.h"
#include "apps/panel/dialogs/host_texts.h"
#include "apps/panel/dialogs/info_dialog.h"
#include "apps/panel/dialogs/login_dialog.h"
#include "apps/panel/dialogs/logout_warning.h"
#include "apps/panel/dialogs/machine_dialog.h"
#include "apps/panel/screen/display_device.h"
#include "apps/panel/screen/long_press.h"
#include "apps/panel/screen/stop_signals.h"
#include "apps/panel/trend/gauges_dialog.h"
#include "apps/panel/trend/trail_dialog.h"
#include "apps/panel/trend/trend_dialog.h"
#include "apps/simulator/machine_simulator.h"
#include "embed/assembly/activity_watch.h"
#include "embed/assembly/page_slot.h"
#include "embed/assembly/project_platform.h"
#include "host/alarms.h"
#include "host/historian.h"
#include "host/host_actions.h"
#include "host/host_settings.h"
#include "host/machine_change.h"
#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_variables.h"
#include "platform/files/project_directory.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/page_fonts.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/qt_fusszeile.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_printer.h"
#include "services/names.h"

namespace pressidor::panel {

namespace fs = std::filesystem;

fs::path DefaultLogPath() { return files::UserLogPath("panel"); }

namespace {

assembly::PlatformSettings PlatformOf(const PanelSettings& settings) {
  assembly::PlatformSettings p;
  p.log = settings.log.empty() ? DefaultLogPath() : settings.log;
  p.log_limits = settings.log_limits;
  p.variables_url = settings.variables_url;
  p.mqtt_settings = settings.mqtt_settings;
  p.width_overridden = settings.width_overridden;
  p.audited = settings.audited;
  p.shipped_demo = DefaultProjectDir();
  p.shipped_demo_installed = !InstalledDemoDir().empty();
  p.program = "pressidor-panel";
  p.wall_clock = settings.wall_clock;
  return p;
}

}  // namespace

struct Panel::State {
  State(const StartUp& start, const PanelSettings& settings);

  void Made(qt::PressidorWidget& page);
  void Settled(qt::PressidorWidget* page);
  void OnTick();
  // The alarms where the operator sees them on every page: the alarm key and the header.
  void ShowAlarms();
  QString AlarmLine();
  QString GaugeName(const std::string& machine, int gauge);
  void Message(const QString& text);
  void Show(PanelDialog* d);
  // Who is at the panel, as the header says it.
  QString UserLine() const;
  // Once a second after the session's tick: the lockout's countdown and the warning before an auto-logout.
  void FollowSession();

  // What the action does, with its dialog or notice.
  void Run(host::HostAction action);
  void LoginKey();
  void TryLogin(const std::string& name, const std::string& secret, LoginDialog::Done done);
  void MachineKey();
  void EnsurePrinter();
  // The footer line and the table of every gauge a print holds now.
  std::pair<std::string, PrintTable> PrintJob();
  void Print();
  void OpenHelp();
  void OpenInfo();
  void OpenAlarms();
  void TrendKey();
  void DialHeld(QWidget* dial);
  TrendContext Trends();
  void OpenTrend(const std::string& machine, int gauge, const host::TrendWindow& window);
  void OpenGauges(const std::string& machine, const host::TrendWindow& window);
  void OpenTrail();
  // The dialog open now goes, and the other takes its place.
  void Replace(PanelDialog* d);
  void AskLeave();
  InfoRows Info();

  // Declared in the order they are made; torn down last to first, so the page (its Terminate) still finds
  // the platform, and the platform outlives everything that uses it.
  StartUp start;
  PanelSettings settings;
  assembly::ProjectPlatform platform;
  qt::TextCatalogue& texts;
  ScreenWindow window;
  assembly::PageSlot pages;
  host::Session session;
  host::MachineChange machines;
  host::Alarms alarms;
  QTimer flash;  // turns the alarm key's light on and off while an alarm waits
  bool flash_lit = false;
  host::Historian historian;
  std::unique_ptr<qt::QtPrinter> printer;
  std::unique_ptr<MachineSimulator> simulator;
  QPointer<PanelDialog> dialog;
  QPointer<LogoutWarning> logout_warning;  // above any dialog while it stands
  std::unique_ptr<assembly::ActivityWatch> activity;
  // A long touch on a dial opens its trend.
  LongPress dial_held{[this](QWidget* dial) { DialHeld(dial); }};
  Panel* panel = nullptr;
  bool leaving = false;
  std::function<void()> after_refresh;  // asked for before there was a page
  // The secret being checked off the user-interface thread; waited for before the platform goes.
  std::future<void> secret_check;
};

Panel::State::State(const StartUp& s, const PanelSettings& ps)
    : start(s),
      settings(ps),
      platform(start, PlatformOf(settings)),
      texts(platform.Texts()),
      window(start.width_class, HeightOfWidthClass(start.width_class), start.fullscreen),
      pages(platform, window.Area(),
            {[this](qt::PressidorWidget& page) { Made(page); }, [this](qt::PressidorWidget* page) { Settled(page); },
             [this] { OnTick(); }}),
      session(platform.Users(), platform.Variables(), pages, platform.Audit(),
              host::SessionSettings{start.level, std::chrono::minutes(start.host.auto_logout_minutes),
                                    [this](const std::string& r) {
                                      platform.ReportHostFailure(Failure(ErrorNumber::NotAvailable, r, "Session"));
                                    }},
              settings.clock),
      machines(platform.Variables(), pages, platform.Audit()),
      alarms(host::AlarmParts{platform.Variables(), platform.Audit(), platform.Users(), platform.AlarmHistory(),
                              platform.AlarmShare(), [this](const Failure& f) { platform.LogHostFailure(f); },
                              settings.wall_clock},
             start.host.alarms),
      // A run that changes nothing (a screenshot) records nothing either, and shows what the file holds.
      historian(
          platform.HistoryFile(), start.host.history, settings.wall_clock,
          [this](const Failure& f) { platform.LogHostFailure(f); }, {}, settings.audited && settings.record_history) {
  // The host's notices stand over the header, where they hide nothing the operator works with.
  window.SetNoticeArea([this] {
    qt::QtHeader* header = pages.Page() ? pages.Page()->Find<qt::QtHeader>("Header") : nullptr;
    return header ? QRect(header->mapTo(&window.Area(), QPoint(0, 0)), header->size()) : QRect();
  });
  platform.SetFailureSink([this](const Failure& f) {
    window.Notice(HostText(texts, host_texts::kAuditFailed, QString::fromStdString(f.description)));
  });
  platform.SetStatusParts([this] {
    return alarms.HistoryKept() ? QStringList() : QStringList{HostText(texts, host_texts::kAlarmsHistoryNotKept)};
  });
  flash.setInterval(500);
  QObject::connect(&flash, &QTimer::timeout, &window, [this] {
    flash_lit = !flash_lit;
    ShowAlarms();
  });
}

void Panel::State::Made(qt::PressidorWidget& page) {
  const host::MachineChoice current = machines.Current();
  platform.Audit().SetMachine(current.designation);
  page.SetMachineDesignation(QString::fromStdString(current.designation));
  page.SetUserLine(UserLine());
  window.setWindowTitle(QString::fromStdString("Pressidor – " + current.designation));
  for (int slot = 1; slot <= 4; ++slot)
    if (auto* dial = page.Find<QWidget>("Tacho(" + std::to_string(slot) + ")")) dial_held.Watch(dial);
  // Queued: the host acts once the page's own handling of the key is over.
  QObject::connect(
      &page.Signals(), &qt::SiteSignals::HostKey, &window, [this](int key) { panel->HostKey(key); },
      Qt::QueuedConnection);
}

void Panel::State::Settled(qt::PressidorWidget* page) {
  window.SetPlaceholder(page                          ? QString()
                        : pages.WaitingForVariables() ? HostText(texts, host_texts::kWaitingForVariables)
                                                      : HostText(texts, host_texts::kLevelNotSet));
  if (dialog) dialog->raise();
  window.RaiseOverlays();
}

void Panel::State::OnTick() {
  // After the page's own refresh, at its rate: every machine's arrays, the one shown among them.
  if (simulator) simulator->Step();
  alarms.Tick();
  ShowAlarms();
  historian.Record(platform.Backend());
  if (auto* a = dynamic_cast<AlarmsDialog*>(dialog.data())) a->Refresh();
  if (auto* t = dynamic_cast<TrendDialog*>(dialog.data())) t->Refresh();
  if (auto* g = dynamic_cast<GaugesDialog*>(dialog.data())) g->Refresh();
  session.Tick();
  FollowSession();
  if (after_refresh && pages.Page()) std::exchange(after_refresh, {})();
}

QString Panel::State::GaugeName(const std::string& machine, int gauge) {
  const auto caption = texts.Find(names::GaugeCaptionTextKey(kComponentName, machine, gauge));
  if (!caption || caption->empty()) return HostText(texts, host_texts::kAlarmsGaugeNumber, QString::number(gauge));
  return QString::number(gauge) + "  " + QString::fromStdString(*caption);
}

QString Panel::State::AlarmLine() {
  const host::HeaderAlarm h = alarms.Header();
  const auto time = [](std::int64_t ms) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    return t.toString(t.date() == QDate::currentDate() ? "HH:mm:ss" : "dd.MM. HH:mm");
  };
  switch (h.kind) {
    case host::HeaderAlarm::Kind::None: return {};
    case host::HeaderAlarm::Kind::Flood:
      return HostText(texts, host_texts::kAlarmsFlood).arg(QString::number(h.unacknowledged), time(h.flood_since_ms));
    case host::HeaderAlarm::Kind::Newest:
      return HostText(texts, host_texts::kAlarmsHeader)
          .arg(QString::fromStdString(h.newest.machine), GaugeName(h.newest.machine, h.newest.gauge),
               QString::number(h.newest.value, 'g', 10), time(h.newest.since_ms));
  }
  return {};
}

void Panel::State::ShowAlarms() {
  const int waiting = alarms.Unacknowledged();
  // The key flashes only while something waits; the panel wakes no more often otherwise.
  if (waiting > 0 && !flash.isActive()) {
    flash_lit = true;
    flash.start();
  } else if (waiting == 0 && flash.isActive()) {
    flash.stop();
  }
  qt::PressidorWidget* page = pages.Page();
  if (!page) return;
  if (auto* header = page->Find<qt::QtHeader>("Header")) header->SetAlarm(AlarmLine());
  auto* footer = page->Find<qt::QtFußzeile>("Fußzeile");
  if (!footer) return;
  // Acknowledged but still active: the key stays lit without flashing.
  for (const auto& [key, action] : start.host.keys)
    if (action == host::HostAction::Alarms)
      footer->Key(key).SetMark(waiting > 0 ? QString::number(waiting) : QString(),
                               waiting > 0 ? flash_lit : alarms.Active() > 0);
}

QString Panel::State::UserLine() const {
  const QString level = QString::number(session.Level());
  if (!session.LoggedIn()) return qt::Words(texts, host_texts::kHeaderNobody, level);
  return qt::Words(texts, host_texts::kHeaderUser, QString::fromStdString(session.User()), level);
}

// How long before an auto-logout its warning stands.
constexpr std::chrono::seconds kLogoutWarningAhead{30};

void Panel::State::FollowSession() {
  if (auto* login = dynamic_cast<LoginDialog*>(dialog.data())) login->Tick();
  const auto left = session.UntilAutoLogout();
  if (!left || *left > kLogoutWarningAhead) {
    if (logout_warning) logout_warning->Close();
    return;
  }
  if (!logout_warning) {
    logout_warning = new LogoutWarning(window.Area(), texts, [this] { session.Activity(); });
    logout_warning->Open();
    window.RaiseOverlays();
  }
  logout_warning->SetSeconds(static_cast<int>(left->count()));
}

void Panel::State::Message(const QString& text) {
  try {
    platform.Messages().Show(text.toStdString());
  } catch (const Failure&) {
    window.Notice(text);
  }
}

void Panel::State::Show(PanelDialog* d) {
  dialog = d;
  // Gone as soon as it closes, not when Qt gets round to deleting it.
  d->SetClosed([this, d] {
    if (dialog == d) dialog = nullptr;
  });
  d->Open();
  window.RaiseOverlays();
}

void Panel::State::LoginKey() {
  const host::LoginKeyAnswer answer = host::PressLoginKey(session, pages);
  switch (answer.step) {
    case host::LoginKeyStep::LoggedOut: return window.Notice(HostText(texts, host_texts::kLogoutDone));
    case host::LoginKeyStep::LogoutRefused:
    case host::LoginKeyStep::EditPending: return Message(HostText(texts, host_texts::kEditPending));
    case host::LoginKeyStep::UsersUnavailable:
      return Message(HostText(texts, host_texts::kLoginUnavailable, QString::fromStdString(answer.problem)));
    case host::LoginKeyStep::NoUsers: return Message(HostText(texts, host_texts::kLoginNoUsers));
    case host::LoginKeyStep::ChooseUser:
      return Show(new LoginDialog(
          window.Area(), texts, answer.users,
          [this](const std::string& name, const std::string& secret, LoginDialog::Done done) {
            TryLogin(name, secret, std::move(done));
          },
          settings.clock));
  }
}

// The hash takes a good part of a second, more where users.json asks for a higher cost: it is checked on a
// thread of its own while the screen goes on, and the login ends back on the screen's thread.
void Panel::State::TryLogin(const std::string& name, const std::string& secret, LoginDialog::Done done) {
  host::PendingLogin pending;
  if (auto early = session.BeginLogin(name, &pending)) return done(*early);
  if (secret_check.valid()) secret_check.wait();
  UserDirectory& users = platform.Users();
  secret_check = std::async(
      std::launch::async, [this, &users, pending, secret = std::string(secret), done = std::move(done)]() mutable {
        host::SecretAnswer answer = host::CheckSecret(users, pending, secret);
        std::fill(secret.begin(), secret.end(), '\0');
        QMetaObject::invokeMethod(
            &window,
            [this, pending, answer, done] {
              const host::LoginResult result = session.FinishLogin(pending, answer);
              // Said at once, in place of a "Logged out." that may still stand.
              if (result.outcome == host::LoginOutcome::LoggedIn)
                window.Notice(qt::Words(texts, host_texts::kLoginDone, QString::fromStdString(session.User()),
                                        QString::number(session.Level())));
              done(result);
            },
            Qt::QueuedConnection);
      });
}

void Panel::State::MachineKey() {
  const host::MachineKeyAnswer answer = host::PressMachineKey(machines, pages);
  if (answer.step == host::MachineKeyStep::EditPending) return Message(HostText(texts, host_texts::kEditPending));
  if (answer.step == host::MachineKeyStep::NoChoice) return;
  Show(new MachineDialog(window.Area(), texts, answer.machines, answer.current, [this](int number) {
    std::string why;
    switch (machines.Change(number, &why)) {
      case host::MachineOutcome::EditPending: Message(HostText(texts, host_texts::kEditPending)); break;
      case host::MachineOutcome::Unavailable:
        window.Notice(HostText(texts, host_texts::kMachineFailed, QString::fromStdString(why)));
        break;
      default: break;
    }
  }));
}

void Panel::State::EnsurePrinter() {
  if (printer) return;
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  printer = std::make_unique<qt::QtPrinter>(window.Area(),
                                            host::PrintFolder(start.host, start.project, documents.toStdString()));
}

std::pair<std::string, PrintTable> Panel::State::PrintJob() {
  const host::PrintWords words{HostText(texts, host_texts::kInfoMachine).toStdString(),
                               HostText(texts, host_texts::kInfoNobody).toStdString(),
                               HostText(texts, host_texts::kInfoLevel).toStdString()};
  // The time keeps its order in a line read from the right.
  const std::string when =
      qt::Isolated(texts, QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")).toStdString();
  const host::PanelFacts facts = host::Facts(session, machines, platform.Audit());
  const std::string line = host::PrintLine(facts, words, when);
  if (!pages.Page()) return {line, {}};
  // Every gauge of the machine, the other page's four too.
  const pressidor::State& page = pages.Page()->Component().state();
  auto t = [&](const qt::DialogText& key) { return HostText(texts, key).toStdString(); };
  const host::GaugeTableWords table_words{
      qt::Words(texts, host_texts::kPrintGauges, QString::fromStdString(facts.machine.designation),
                QString::fromStdString(texts.TextOr(names::UnitTextKey(kComponentName))))
          .toStdString(),
      project_files::RightToLeft(start.language),
      t(host_texts::kPrintGauge),
      t(host_texts::kPrintActual),
      t(host_texts::kPrintSetpoint),
      t(host_texts::kPrintLimit),
      t(host_texts::kPrintMin),
      t(host_texts::kPrintMax),
      t(host_texts::kPrintLevel),
      "\u2013"};
  auto known = [&](const std::string& name) -> std::optional<Value> {
    if (auto k = platform.Variables().LastKnown(name)) return k->value;
    return std::nullopt;
  };
  const std::string& machine = page.MachineName;
  return {line, host::GaugeTable(
                    page, known(names::ActualArray(machine)), known(names::SetpointArray(machine)),
                    known(names::LimitArray(machine)),
                    [&](int gauge) {
                      return texts.Find(names::MachineTextKey(kComponentName, machine, 10 + gauge)).value_or("");
                    },
                    table_words)};
}

void Panel::State::Print() {
  EnsurePrinter();
  const auto [line, table] = PrintJob();
  try {
    const std::string where = printer->PrintScreen(line, table);
    // The file's name: its folder is print_dir, and a whole path does not fit a line at 800 pixels.
    window.Notice(HostText(texts, host_texts::kPrintDone, QString::fromStdString(fs::path(where).filename().string())));
  } catch (const Failure& f) {
    window.Notice(HostText(texts, host_texts::kPrintFailed, QString::fromStdString(f.description)));
  }
}

void Panel::State::OpenHelp() {
  const auto file = host::HelpFile(platform.Project(), platform.Files(), start.language);
  Show(new HelpDialog(window.Area(), texts, file ? fs::path(*file) : fs::path()));
}

InfoRows Panel::State::Info() {
  auto t = [&](const qt::DialogText& key) { return HostText(texts, key); };
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  const host::PanelFacts facts = host::Facts(session, machines, platform.Audit());
  QString variables_text;
  if (settings.variables_url.empty()) {
    variables_text = qt::Isolated(texts, q((start.project / kVariablesFile).string()));
  } else {
    const bool connected = platform.Broker() && platform.Broker()->IsReady();
    variables_text = q(settings.variables_url) + " (" +
                     t(connected ? host_texts::kInfoConnected : host_texts::kInfoNotConnected) + ")";
  }
  const host::PresetRowCount count = host::CountPresetRows(platform.Database(), start.database.string());
  // The count is one word: never split across lines ("(16" and "rows)").
  QString rows = count.rows ? HostText(texts, host_texts::kInfoRows, QString::number(*count.rows)) : q(count.problem);
  if (count.rows) rows.replace(' ', QChar(0x00A0));
  // Paths keep their order in a language read from the right.
  auto path = [&](const fs::path& p) { return qt::Isolated(texts, q(p.string())); };
  return {
      {t(host_texts::kInfoProject), path(start.project)},
      {t(host_texts::kInfoMachine), QString::number(facts.machine.number) + "  " + q(facts.machine.designation)},
      {t(host_texts::kInfoUser), facts.user.empty() ? t(host_texts::kInfoNobody) : q(facts.user)},
      {t(host_texts::kInfoLevel), QString::number(facts.level)},
      {t(host_texts::kInfoVariables), variables_text},
      {t(host_texts::kInfoDatabase), path(start.database) + " " + qt::Isolated(texts, "(" + rows + ")")},
      {t(host_texts::kInfoPanel), q(facts.panel)},
      {t(host_texts::kInfoVersion), PRESSIDOR_VERSION},
  };
}

void Panel::State::OpenInfo() { Show(new InfoDialog(window.Area(), texts, Info())); }

void Panel::State::OpenAlarms() {
  Show(new AlarmsDialog(
      window.Area(), texts, alarms, start.host.alarms.ack_level,
      [this] {
        return AlarmsDialog::Who{session.LoggedIn() ? session.User() : "", session.Level()};
      },
      [this](const std::string& machine, int gauge) { return GaugeName(machine, gauge); }));
}

TrendContext Panel::State::Trends() {
  TrendContext c(texts, historian, platform.Audit().Trail());
  c.clock = settings.wall_clock ? settings.wall_clock : [] { return std::chrono::system_clock::now(); };
  c.settings = start.host.history;
  c.level = session.Level();
  c.caption = [this](const std::string& machine, int gauge) {
    const auto text = texts.Find(names::GaugeCaptionTextKey(kComponentName, machine, gauge));
    return text ? QString::fromStdString(*text) : QString();
  };
  // Only the machine shown has its bounds on the page.
  c.bounds = [this](const std::string& machine, int gauge) -> std::pair<std::optional<double>, std::optional<double>> {
    qt::PressidorWidget* page = pages.Page();
    if (!page || gauge < 1 || gauge > 8 || page->Component().state().MachineName != machine) return {};
    const PresetDef& def = page->Component().state().GaugeDefs[static_cast<std::size_t>(gauge - 1)];
    if (!def.Loaded) return {};
    return {def.Min, def.Max};
  };
  c.machines = [this] {
    std::vector<std::string> out;
    for (const host::MachineChoice& m : machines.Machines(nullptr))
      if (!m.designation.empty()) out.push_back(m.designation);
    return out;
  };
  c.users = [this] {
    std::vector<std::string> out;
    try {
      for (const UserAccount& u : platform.Users().Users()) out.push_back(u.name);
    } catch (const Failure&) {
    }
    return out;
  };
  c.print = [this] { Print(); };
  c.open_trend = [this](const std::string& machine, int gauge, const host::TrendWindow& w) {
    OpenTrend(machine, gauge, w);
  };
  c.open_gauges = [this](const std::string& machine, const host::TrendWindow& w) { OpenGauges(machine, w); };
  c.open_trail = [this] { OpenTrail(); };
  return c;
}

void Panel::State::Replace(PanelDialog* d) {
  if (dialog) dialog->Close();
  Show(d);
}

void Panel::State::OpenTrend(const std::string& machine, int gauge, const host::TrendWindow& span) {
  Replace(new TrendDialog(window.Area(), Trends(), machine, gauge, span));
}

void Panel::State::OpenGauges(const std::string& machine, const host::TrendWindow& span) {
  Replace(new GaugesDialog(window.Area(), Trends(), machine, span));
}

void Panel::State::OpenTrail() {
  // The whole trail names everyone: the technician's alone.
  if (session.Level() < 5) return;
  Replace(new TrailDialog(window.Area(), Trends()));
}

void Panel::State::TrendKey() {
  qt::PressidorWidget* page = pages.Page();
  if (!page) return;
  // The field the keyboard is on, or a part of it.
  std::optional<int> focused;
  QWidget* on = page->focusWidget();
  for (int slot = 1; slot <= 4; ++slot)
    if (QWidget* field = page->Find<QWidget>("Sollwert(" + std::to_string(slot) + ")");
        field && on && (field == on || field->isAncestorOf(on)))
      focused = slot;
  const std::string& machine = page->Component().state().MachineName;
  const int gauge = host::TrendKeyGauge(focused, page->Component().state().PageOffset);
  if (gauge > 0)
    OpenTrend(machine, gauge, host::TrendWindow{});
  else
    OpenGauges(machine, host::TrendWindow{});
}

void Panel::State::DialHeld(QWidget* dial) {
  qt::PressidorWidget* page = pages.Page();
  if (!page || dialog || leaving) return;
  for (int slot = 1; slot <= 4; ++slot)
    if (page->Find<QWidget>("Tacho(" + std::to_string(slot) + ")") == dial)
      return OpenTrend(page->Component().state().MachineName, page->Component().state().PageOffset + slot,
                       host::TrendWindow{});
}

void Panel::State::Run(host::HostAction action) {
  switch (action) {
    case host::HostAction::Help: return OpenHelp();
    case host::HostAction::Info: return OpenInfo();
    case host::HostAction::Alarms: return OpenAlarms();
    case host::HostAction::Login: return LoginKey();
    case host::HostAction::Machine: return MachineKey();
    case host::HostAction::Trend: return TrendKey();
    case host::HostAction::Print: return Print();
    case host::HostAction::Leave: return AskLeave();
  }
}

void Panel::State::AskLeave() {
  // The panel's message box, as the page's own: a question a finger answers.
  // No is the default: Enter alone, or a key pressed by mistake, does not end the panel.
  qt::PanelMessageBox box(&window.Area(), HostText(texts, host_texts::kLeave),
                          {HostText(texts, host_texts::kYes), HostText(texts, host_texts::kNo)}, 1);
  if (box.exec() == QDialog::Accepted && box.Choice() == 0) panel->Leave();
}

Panel::Panel(const StartUp& start, PanelSettings settings) : s_(std::make_unique<State>(start, settings)) {
  s_->panel = this;
  s_->platform.Messages().SetAutoConfirm(settings.confirm_messages);
  s_->window.SetClosing([this] { Leave(); });
  // On a broker the simulator runs once for all panels (pressidor-mqtt simulate), not in each of them. Here it
  // steps with the page's timer, after the page's refresh, so the demo wakes the panel no more often than the
  // page does.
  if (settings.simulate && !s_->platform.Broker()) {
    SimulatorSettings once_a_second;
    once_a_second.approach = 1 - (1 - once_a_second.approach) * (1 - once_a_second.approach);  // two half-second steps
    s_->simulator = std::make_unique<MachineSimulator>(s_->platform.Store(), once_a_second);
  }
  s_->activity = std::make_unique<assembly::ActivityWatch>([this] { s_->session.Activity(); });
  s_->alarms.Start();
  // The level without a login is written before the first page reads it.
  s_->session.Start();
  s_->pages.Settle();
  s_->window.ShowScreen();
}

Panel::~Panel() {
  if (s_->secret_check.valid()) s_->secret_check.wait();
  s_->activity.reset();
}

QWidget& Panel::Screen() { return s_->window.Area(); }
ScreenWindow& Panel::Window() { return s_->window; }

qt::PressidorWidget& Panel::Page() {
  if (!s_->pages.Page()) throw std::logic_error("the panel shows no page now");
  return *s_->pages.Page();
}

bool Panel::HasPage() const { return s_->pages.Page() != nullptr; }
int Panel::PageBuilds() const { return s_->pages.Builds(); }
MemoryVariables& Panel::Variables() { return s_->platform.Store(); }
qt::QtMessageBox& Panel::Messages() { return s_->platform.Messages(); }
host::Session& Panel::Session() { return s_->session; }
host::Alarms& Panel::Alarms() { return s_->alarms; }
const fs::path& Panel::LogPath() const { return s_->platform.LogPath(); }
PanelDialog* Panel::Dialog() { return s_->dialog.data(); }

void Panel::HostKey(int key) {
  // One dialog at a time; the page beneath takes no touch while one is open anyway.
  if (s_->dialog || s_->leaving) return;
  if (const auto action = host::ActionOf(s_->start.host.keys, key)) s_->Run(*action);
}

void Panel::Open(const std::string& dialog) {
  if (s_->dialog) return;
  if (const auto action = host::DialogNamed(dialog)) s_->Run(*action);
}

void Panel::OpenTrend(const std::string& machine, int gauge, int span) {
  if (s_->dialog) return;
  host::TrendWindow window;
  window.SetSpan(span);
  s_->OpenTrend(machine, gauge, window);
}

host::Historian& Panel::Historian() { return s_->historian; }

void Panel::Leave() {
  if (s_->leaving) return;
  s_->leaving = true;
  s_->session.Logout(host::LogoutReason::Leave);
  if (s_->settings.leave)
    s_->settings.leave();
  else
    QCoreApplication::exit(0);
}

void Panel::AfterNextRefresh(std::function<void()> done) {
  // Connected after the host's own tick, so it runs once the page and the host have both refreshed. A page still
  // waiting for its variables does so on its first tick.
  if (!HasPage()) {
    s_->after_refresh = std::move(done);
    return;
  }
  QObject::connect(&Page().Signals(), &qt::SiteSignals::Refreshed, &s_->window, std::move(done),
                   Qt::SingleShotConnection);
}

void Panel::AfterFirstRefresh(std::function<void()> done) {
  // The page refreshes as it is shown, before the event loop runs; what that refresh asked to be painted is
  // painted before a call posted now.
  if (HasPage() && Page().Refreshes() > 0)
    QTimer::singleShot(0, &s_->window, std::move(done));
  else
    AfterNextRefresh(std::move(done));
}

QImage Panel::Render() {
  QWidget& area = Screen();
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(area.palette().window().color());
  area.render(&image);
  return image;
}

QImage Panel::PrintPages() {
  s_->EnsurePrinter();
  const auto [line, table] = s_->PrintJob();
  return s_->printer->Pages(line, table);
}

std::string Panel::SaveScreenshot(const fs::path& file) {
  QImageWriter writer(QString::fromStdString(file.string()), "png");
  if (!writer.write(Render()))
    return "cannot save the screenshot '" + file.string() + "': " + writer.errorString().toStdString();
  return "";
}

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  // A panel PC without a desktop draws straight to the screen (eglfs, linuxfb) and names no display.
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform)
    return std::string(platform) != "offscreen" && std::string(platform) != "minimal";
  return false;
}

// How long a screenshot run waits for the page's first refresh before it gives up.
constexpr int kScreenshotTimeoutMs = 15000;

int Run(int argc, char** argv) {
  const std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : "pressidor-panel";
  const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << cli::WrongUse(program, parsed.error, HelpText(program));
    return kExitUsage;
  }
  const PanelOptions& options = parsed.options;
  if (options.help) {
    std::cout << HelpText(program);
    return kExitOk;
  }
  if (options.version) {
    std::cout << cli::VersionText(program);
    return kExitOk;
  }

  StartUp start;
  if (std::string error = PrepareStartUp(options, DefaultProjectDir(), &start); !error.empty()) {
    std::cerr << program << ": " << error << "\n";
    return kExitProjectError;
  }
  for (const std::string& setting : start.host.unknown)
    std::cerr << program << ": warning: " << (start.project / files::kProjectSettingsFile).string() << ": "
              << host::UnknownSettingText(setting) << "\n";
  if (std::string warning = UsersFileWarning(start); !warning.empty())
    std::cerr << program << ": warning: " << warning << "\n";

  const bool headless = !HasDisplay();
  std::optional<fs::path> screenshot = options.screenshot;
  if (!screenshot && headless) screenshot = fs::current_path() / "pressidor-panel.png";
  // A screenshot never needs a window, and without one it takes no touch or key, so it changes nothing and needs
  // no audit trail; offscreen it also has the same 96 dpi everywhere.
  if (screenshot) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt would abort without a word a service manager could act on; the unit does not restart on this status.
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); !screenshot && platform)
    if (std::string problem = DisplayDeviceProblem(platform); !problem.empty()) {
      std::cerr << program << ": " << problem << "\n";
      return kExitNoDisplay;
    }

  QApplication app(argc, argv);
  {
    // The host's keys and dialogs in the page's typeface: one family on the screen, and one less in memory.
    QFont font = QApplication::font();
    font.setFamilies(qt::PageSansFamilies());
    QApplication::setFont(font);
  }
  PanelSettings settings;
  settings.confirm_messages = screenshot.has_value();
  settings.audited = !screenshot;  // and so it works on a project it cannot write, such as the installed demo
  settings.variables_url = options.variables.value_or("");
  settings.mqtt_settings = options.mqtt_settings.value_or(fs::path());
  if (options.log_size_mb) settings.log_limits.max_file_bytes = static_cast<std::size_t>(*options.log_size_mb) << 20;
  if (options.log_files) settings.log_limits.max_files = static_cast<std::size_t>(*options.log_files);
  settings.width_overridden = options.width.has_value();
  Panel panel(start, settings);
  // A log is named where it is: a file that does not exist yet would send a newcomer looking for nothing.
  std::error_code ec;
  const bool log_existed = fs::exists(panel.LogPath(), ec);
  if (log_existed)
    std::cerr << program << ": failure reports go to " << panel.LogPath().string() << "\n";
  else
    std::cerr << program << ": failure reports will go to " << panel.LogPath().string()
              << ", created on the first report\n";
  if (options.open) panel.Open(*options.open);
  // SIGTERM from a service manager leaves as the close button does: logged out, exit status 0.
  StopSignals stop([&] { panel.Leave(); });
  if (!screenshot) return app.exec();

  int status = kExitOk;
  panel.AfterFirstRefresh([&] {
    for (const std::string& text : panel.Messages().Shown()) std::cerr << program << ": message: " << text << "\n";
    if (std::error_code none; !log_existed && fs::exists(panel.LogPath(), none))
      std::cerr << program << ": failure reports were written to " << panel.LogPath().string() << "\n";
    const fs::path file = fs::absolute(*screenshot);
    if (std::string error = panel.SaveScreenshot(file); !error.empty()) {
      std::cerr << program << ": " << error << "\n";
      status = kExitProjectError;
    } else {
      std::cout << (headless && !options.screenshot ? "No display: rendered the page offscreen to "
                                                    : "Saved the page to ")
                << file.string() << "\n";
    }
    app.quit();
  });
  QTimer::singleShot(kScreenshotTimeoutMs, &app, [&] {
    std::cerr << program << ": the page did not refresh within " << kScreenshotTimeoutMs / 1000 << " s\n";
    status = kExitProjectError;
    app.quit();
  });
  app.exec();
  return status;
}

}  // namespace

int RunPanel(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Failure& f) {
    std::cerr << "pressidor-panel: " << f.description << "\n";
  } catch (const std::exception& e) {
    std::cerr << "pressidor-panel: " << e.what() << "\n";
  }
  return kExitProjectError;
}

}  // namespace pressidor::panel
