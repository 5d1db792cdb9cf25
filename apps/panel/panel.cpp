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
#include <iostream>
#include <stdexcept>

#include "apps/panel/dialogs/alarms_dialog.h"
#include "apps/panel/dialogs/help_dialog.h"
#include "apps/panel/dialogs/host_texts.h"
#include "apps/panel/dialogs/info_dialog.h"
#include "apps/panel/dialogs/login_dialog.h"
#include "apps/panel/dialogs/machine_dialog.h"
#include "apps/panel/screen/activity.h"
#include "apps/simulator/machine_simulator.h"
#include "control/module.h"
#include "host/alarms.h"
#include "host/machine_change.h"
#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_database.h"
#include "platform/audit/audited_variables.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/log_reporter.h"
#include "platform/files/project_directory.h"
#include "platform/files/users_file.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/mqtt/variable_service.h"
#include "platform/qt/page_fonts.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/preset_writes.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_printer.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/mglobal.h"
#include "services/names.h"

namespace pressidor::panel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrokerSource = "HmiVariables";

// The page's variables on a broker, with this panel's own ones kept in the local store; none without a URL.
mqtt::VariableService RemoteVariables(const PanelSettings& settings, HmiVariables& local) {
  if (settings.variables_url.empty()) return {};
  mqtt::ServiceOptions o;
  o.settings_file = settings.mqtt_settings.string();
  o.local = &local;
  if (settings.width_overridden) o.also_local = {names::kAufloesung};
  return mqtt::OpenVariableService(settings.variables_url, o);
}

}  // namespace

fs::path DefaultLogPath() { return files::UserLogPath("panel"); }

// The screen as the host sees it: the page is replaced on the event loop, never inside one of the page's own
// handlers or timer ticks, which are still running when the host decides.
// How often a new page waits for a modal box to close, in milliseconds.
constexpr int kSettleRetryMs = 100;

class ScreenPages : public host::PageHost {
 public:
  explicit ScreenPages(Panel::State& s) : s_(s) {}
  bool EditPending() override;
  void DiscardPendingEdit() override;
  void Rebuild() override;
  void Withdraw() override;

 private:
  Panel::State& s_;
};

struct Panel::State {
  State(const StartUp& start, const PanelSettings& settings);

  void Settle();
  void BuildPage();
  void ScheduleSettle();
  void OnTick();
  void ShowBroker();
  void AuditFailed(const Failure& f);
  void Message(const QString& text);
  void Show(PanelDialog* d);

  void LoginKey();
  void MachineKey();
  void Print();
  void OpenHelp();
  void OpenInfo();
  void OpenAlarms();
  void AskLeave();
  InfoRows Info();

  // Declared in the order they are made; torn down last to first, so the page (its Terminate) still finds
  // the platform, and the trail outlives everything that writes to it.
  StartUp start;
  PanelSettings settings;
  fs::path log;
  MemoryVariables variables;
  mqtt::VariableService remote;
  files::ProjectDirectory project;
  files::LogErrorReporterFactory reporters;
  qt::QtMessageBox messages;
  files::DiskFileSystem files;
  qt::QtPictureLoader pictures;
  sqlite::SqliteEngine database;
  qt::PresetWrites preset_writes{database};  // tells the technician whether the bounds were saved
  qt::TextCatalogue texts;
  std::unique_ptr<AuditTrail> trail;
  audit::AuditWriter writer;
  audit::AuditedVariables audited_variables;
  audit::AuditedDatabaseEngine audited_database;
  Platform platform;
  Module module;
  std::unique_ptr<UserDirectory> users;
  ScreenPages pages{*this};
  host::Session session;
  host::MachineChange machines;
  host::AlarmWatch alarms;
  ScreenWindow window;
  std::unique_ptr<qt::QtPrinter> printer;
  std::unique_ptr<MachineSimulator> simulator;
  std::unique_ptr<qt::PressidorWidget> page;
  QPointer<PanelDialog> dialog;
  QTimer idle_timer;  // the host's tick while there is no page to give one
  std::unique_ptr<ErrorReporter> host_reporter;
  std::unique_ptr<ActivityWatch> activity;
  Panel* panel = nullptr;
  int builds = 0;
  bool want_page = true, settling = false, leaving = false;
};

bool ScreenPages::EditPending() {
  if (!s_.page) return false;
  const State& st = s_.page->Component().state();
  return st.ValuesChanged || st.ConfirmPending;
}

void ScreenPages::DiscardPendingEdit() {
  if (!s_.page) return;
  ChildEvent discard(EventKind::Fußzeile_TasteClick);
  discard.key = 11;
  s_.page->Component().Raise(discard);
}

void ScreenPages::Rebuild() {
  // The old page takes no touch from now on: the level or machine it read no longer holds.
  if (s_.page) s_.page->setEnabled(false);
  s_.want_page = true;
  s_.ScheduleSettle();
}

void ScreenPages::Withdraw() {
  if (s_.page) s_.page->setEnabled(false);
  s_.want_page = false;
  s_.ScheduleSettle();
}

namespace {

// A screenshot run opens no trail; it gets this one, which refuses every entry. It takes no input, so nothing
// in it can change a setpoint, bound or level; should something do so after all, the refused entry is reported
// as any trail's failure is, instead of the change going unrecorded.
class NoTrail : public AuditTrail {
 public:
  void Append(const AuditEntry&) override {
    Fail(ErrorNumber::PermissionDenied, "a screenshot run keeps no audit trail and may change nothing", "AuditTrail");
  }
};

std::unique_ptr<AuditTrail> OpenTrail(const StartUp& start, bool audited) {
  if (!audited) return std::make_unique<NoTrail>();
  const fs::path& path = start.audit_trail;
  try {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return std::make_unique<sqlite::SqliteAuditTrail>(path.string());
  } catch (const Failure& f) {
    // Every change made on the panel is audited, so without its trail it does not start.
    std::string what = "the audit trail '" + path.string() + "' cannot be written: " + f.description +
                       ". The panel records every change there and does not start without it. ";
    std::error_code ec;
    if (fs::equivalent(start.project, DefaultProjectDir(), ec))
      what += "To run the demo that comes with the panel, copy the demo to a folder of your own: cp -r " +
              start.project.string() + " ~/pressidor-demo, then pressidor-panel --project ~/pressidor-demo";
    else
      what += "This account must be able to write it and its folder '" + path.parent_path().string() +
              "'; a --screenshot run needs neither.";
    throw std::runtime_error(what);
  }
}

std::string ComputerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "panel";
  return name;
}

fs::path PrintFolder(const StartUp& start) {
  if (!start.host.print_dir.empty()) {
    const fs::path dir = start.host.print_dir;
    return dir.is_absolute() ? dir : start.project / dir;
  }
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  return fs::path(documents.toStdString()) / "Pressidor";
}

// Without a users file nobody logs in.
class NoUsers : public UserDirectory {
 public:
  std::vector<UserAccount> Users() override { return {}; }
  bool CheckSecret(const std::string&, const std::string&) override { return false; }
};

}  // namespace

Panel::State::State(const StartUp& s, const PanelSettings& ps)
    : start(s),
      settings(ps),
      log(settings.log.empty() ? DefaultLogPath() : settings.log),
      // Where the page's variables come from: the project's initial values in memory, or a broker with
      // this panel's own variables still in memory; everything below speaks only HmiVariables.
      variables(start.variables),
      remote(RemoteVariables(settings, variables)),
      project(start.project),
      reporters(log.string(), true, settings.log_limits),
      trail(OpenTrail(start, settings.audited)),
      writer(*trail, start.host.panel_id.empty() ? ComputerName() : start.host.panel_id, {},
             [this](const Failure& f) { AuditFailed(f); }),
      audited_variables(remote.variables ? *remote.variables : static_cast<HmiVariables&>(variables), writer),
      audited_database(preset_writes, writer),
      platform{audited_variables, project, reporters, messages, files, pictures, audited_database},
      module(platform),
      users(start.users.empty() ? std::unique_ptr<UserDirectory>(std::make_unique<NoUsers>())
                                : std::make_unique<files::UsersFile>(start.users)),
      session(*users, audited_variables, pages, writer,
              host::SessionSettings{
                  start.level, std::chrono::minutes(start.host.auto_logout_minutes),
                  [this](const std::string& r) { AuditFailed(Failure(ErrorNumber::NotAvailable, r, "Session")); }},
              settings.clock),
      machines(audited_variables, pages, writer),
      window(start.width_class, HeightOfWidthClass(start.width_class), start.fullscreen) {}

void Panel::State::ScheduleSettle() {
  if (settling) return;
  settling = true;
  QTimer::singleShot(0, &window, [this] { Settle(); });
}

void Panel::State::Settle() {
  // Once per change, whichever comes first: the queued call or a direct one.
  if (!settling) return;
  // A modal box may be the page's own, shown from inside one of its procedures, and the procedure may still be
  // running after its box closed (the pass of the event loop that closed it goes on with other events): the
  // page must outlive both.
  if (QApplication::activeModalWidget() || (page && page->Handling())) {
    QTimer::singleShot(kSettleRetryMs, &window, [this] { Settle(); });
    return;
  }
  settling = false;
  // The old page first: its Terminate runs before the new one starts up.
  if (page) {
    messages.ShowOver(&window.Area(), &texts);  // never over a page that is gone
    page->setEnabled(false);
    page->hide();
    page.reset();
  }
  if (want_page) {
    BuildPage();
    idle_timer.stop();
    window.SetPlaceholder("");
  } else {
    window.SetPlaceholder(HostText(texts, host_texts::kLevelNotSet));
    idle_timer.start();
  }
}

void Panel::State::BuildPage() {
  const host::MachineChoice current = machines.Current();
  writer.SetMachine(current.designation);
  page = std::make_unique<qt::PressidorWidget>(module, texts, &window.Area());
  page->SetMachineDesignation(QString::fromStdString(current.designation));
  window.setWindowTitle(QString::fromStdString("Pressidor – " + current.designation));
  // Queued: the host acts once the page's own handling of the key is over.
  QObject::connect(
      &page->Signals(), &qt::SiteSignals::HostKey, &window, [this](int key) { panel->HostKey(key); },
      Qt::QueuedConnection);
  QObject::connect(&page->Timer(), &QTimer::timeout, &window, [this] { OnTick(); });
  page->SetPresetWrites(&preset_writes);
  messages.ShowOver(page.get(), &texts);
  page->Initialize();
  page->show();
  ++builds;
  if (dialog) dialog->raise();
  window.RaiseOverlays();
}

void Panel::State::OnTick() {
  // After the page's own refresh: the alarms see the arrays it has just read, nothing is read twice. Arrays
  // seen before change nothing in them, so a tick without a page passes them again.
  if (simulator) simulator->Step();
  const std::string& machine = writer.Machine();
  const auto actual = audited_variables.LastKnown(names::ActualArray(machine));
  const auto limits = audited_variables.LastKnown(names::LimitArray(machine));
  if (actual && limits) alarms.Update(machine, actual->value, limits->value, std::chrono::system_clock::now());
  if (auto* a = dynamic_cast<AlarmsDialog*>(dialog.data())) a->Refresh();
  ShowBroker();
  session.Tick();
}

// On a broker: the header says whether it is connected, and the error log gets the service's notices of writes
// reported as failed that reached the broker after all.
void Panel::State::ShowBroker() {
  mqtt::MqttVariables* broker = remote.broker;
  if (!broker || !page) return;
  if (auto* header = page->Find<qt::QtHeader>("Header"))
    header->SetStatus(broker->IsReady() ? QString()
                                        : QString::fromStdString(texts.Text(qt::texts::kHeaderNotConnected))
                                              .arg(QString::fromStdString(broker->Broker())));
  // A write the page was told had failed has reached the broker after all: say so where the failure stands.
  for (const std::string& notice : broker->TakeNotices())
    module.global.errors.FehlerMelden(0, notice, kBrokerSource, "");
}

void Panel::State::AuditFailed(const Failure& f) {
  try {
    if (!host_reporter) host_reporter = reporters.Create();
    host_reporter->ErrMessage(f.number, f.description, f.source, "Host", false);
  } catch (const Failure&) {
    std::cerr << "pressidor-panel: " << f.description << "\n";
  }
  window.Notice(HostText(texts, host_texts::kAuditFailed, QString::fromStdString(f.description)));
}

void Panel::State::Message(const QString& text) {
  try {
    messages.Show(text.toStdString());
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
  if (session.LoggedIn()) {
    if (!session.Logout()) return Message(HostText(texts, host_texts::kEditPending));
    window.Notice(HostText(texts, host_texts::kLogoutDone));
    return;
  }
  if (pages.EditPending()) return Message(HostText(texts, host_texts::kEditPending));
  std::string problem;
  const auto list = session.Users(&problem);
  if (!problem.empty()) return Message(HostText(texts, host_texts::kLoginUnavailable, QString::fromStdString(problem)));
  if (list.empty()) return Message(HostText(texts, host_texts::kLoginNoUsers));
  Show(new LoginDialog(window.Area(), texts, list, [this](const std::string& name, const std::string& secret) {
    return session.Login(name, secret);
  }));
}

void Panel::State::MachineKey() {
  if (pages.EditPending()) return Message(HostText(texts, host_texts::kEditPending));
  std::string problem;
  const auto list = machines.Machines(&problem);
  if (list.size() < 2) return;
  Show(new MachineDialog(window.Area(), texts, list, machines.Current().number, [this](int number) {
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

void Panel::State::Print() {
  if (!printer) printer = std::make_unique<qt::QtPrinter>(window.Area(), PrintFolder(start));
  const QString when = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
  const QString who =
      session.LoggedIn() ? QString::fromStdString(session.User()) : HostText(texts, host_texts::kInfoNobody);
  const QString line = HostText(texts, host_texts::kInfoMachine) + " " + QString::fromStdString(writer.Machine()) +
                       "  ·  " + who + " (" + HostText(texts, host_texts::kInfoLevel) + " " +
                       QString::number(session.Level()) + ")  ·  " + when + "  ·  " +
                       QString::fromStdString(writer.Panel());
  try {
    const std::string where = printer->PrintScreen(line.toStdString());
    window.Notice(HostText(texts, host_texts::kPrintDone, QString::fromStdString(where)));
  } catch (const Failure& f) {
    window.Notice(HostText(texts, host_texts::kPrintFailed, QString::fromStdString(f.description)));
  }
}

void Panel::State::OpenHelp() {
  fs::path file;
  for (const std::string& language : {start.language, std::string("en")}) {
    try {
      const fs::path candidate = project.ProjectFilePath(std::string(kHelpFolder) + "\\" + language + ".html");
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) {
        file = candidate;
        break;
      }
    } catch (const Failure&) {
      // A help file that leads out of the project is no help.
    }
  }
  Show(new HelpDialog(window.Area(), texts, file));
}

InfoRows Panel::State::Info() {
  auto t = [&](const qt::DialogText& key) { return HostText(texts, key); };
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  const host::MachineChoice current = machines.Current();
  QString source = t(host_texts::kInfoVariables);
  QString variables_text;
  if (settings.variables_url.empty()) {
    variables_text = q((start.project / kVariablesFile).string());
  } else {
    const bool connected = remote.broker && remote.broker->IsReady();
    variables_text = q(settings.variables_url) + " (" +
                     t(connected ? host_texts::kInfoConnected : host_texts::kInfoNotConnected) + ")";
  }
  QString rows;
  try {
    auto db = sqlite::OpenForReading(start.database.string());
    int n = 0;
    for (auto r = db->OpenPresets(std::nullopt); !r->EOF_(); r->MoveNext()) ++n;
    db->Close();
    rows = HostText(texts, host_texts::kInfoRows, QString::number(n));
  } catch (const Failure& f) {
    rows = q(f.description);
  }
  return {
      {t(host_texts::kInfoProject), q(start.project.string())},
      {t(host_texts::kInfoMachine), QString::number(current.number) + "  " + q(current.designation)},
      {t(host_texts::kInfoUser), session.LoggedIn() ? q(session.User()) : t(host_texts::kInfoNobody)},
      {t(host_texts::kInfoLevel), QString::number(session.Level())},
      {source, variables_text},
      {t(host_texts::kInfoDatabase), q(start.database.string()) + " (" + rows + ")"},
      {t(host_texts::kInfoPanel), q(writer.Panel())},
      {t(host_texts::kInfoVersion), PRESSIDOR_VERSION},
  };
}

void Panel::State::OpenInfo() { Show(new InfoDialog(window.Area(), texts, Info())); }

void Panel::State::OpenAlarms() {
  Show(new AlarmsDialog(window.Area(), texts, alarms, [this](const std::string& machine, int gauge) {
    const auto text = texts.Find(names::MachineTextKey(kComponentName, machine, 10 + gauge));
    return text ? QString::fromStdString(*text) : QString();
  }));
}

void Panel::State::AskLeave() {
  // The panel's message box, as the page's own: a question a finger answers.
  qt::PanelMessageBox box(&window.Area(), HostText(texts, host_texts::kLeave),
                          {HostText(texts, host_texts::kYes), HostText(texts, host_texts::kNo)});
  if (box.exec() == QDialog::Accepted && box.Choice() == 0) panel->Leave();
}

Panel::Panel(const StartUp& start, PanelSettings settings) : s_(std::make_unique<State>(start, settings)) {
  s_->panel = this;
  std::string error;
  if (!s_->texts.LoadFile(start.texts, start.language, &error)) throw std::runtime_error(error);
  s_->messages.SetAutoConfirm(settings.confirm_messages);
  s_->window.SetClosing([this] { Leave(); });
  s_->idle_timer.setInterval(1000);
  QObject::connect(&s_->idle_timer, &QTimer::timeout, &s_->window, [this] { s_->OnTick(); });
  // On a broker the simulator runs once for all panels (pressidor-mqtt simulate), not in each of them. Here it
  // steps with the page's timer, after the page's refresh, so the demo wakes the panel no more often than the
  // page does.
  if (settings.simulate && !s_->remote.variables) {
    SimulatorSettings once_a_second;
    once_a_second.approach = 1 - (1 - once_a_second.approach) * (1 - once_a_second.approach);  // two half-second steps
    s_->simulator = std::make_unique<MachineSimulator>(s_->variables, once_a_second);
  }
  s_->activity = std::make_unique<ActivityWatch>([this] { s_->session.Activity(); });
  // The level without a login is written before the first page reads it.
  s_->session.Start();
  s_->Settle();
  s_->window.ShowScreen();
}

Panel::~Panel() {
  s_->activity.reset();
  s_->page.reset();  // the page's Terminate still finds the platform
}

QWidget& Panel::Screen() { return s_->window.Area(); }
ScreenWindow& Panel::Window() { return s_->window; }

qt::PressidorWidget& Panel::Page() {
  if (!s_->page) throw std::logic_error("the panel shows no page now");
  return *s_->page;
}

bool Panel::HasPage() const { return s_->page != nullptr; }
int Panel::PageBuilds() const { return s_->builds; }
MemoryVariables& Panel::Variables() { return s_->variables; }
qt::QtMessageBox& Panel::Messages() { return s_->messages; }
host::Session& Panel::Session() { return s_->session; }
const fs::path& Panel::LogPath() const { return s_->log; }
PanelDialog* Panel::Dialog() { return s_->dialog.data(); }

void Panel::HostKey(int key) {
  // One dialog at a time; the page beneath takes no touch while one is open anyway.
  if (s_->dialog || s_->leaving) return;
  const auto action = host::ActionOf(s_->start.host.keys, key);
  if (!action) return;
  switch (*action) {
    case host::HostAction::Help: s_->OpenHelp(); break;
    case host::HostAction::Print: s_->Print(); break;
    case host::HostAction::Login: s_->LoginKey(); break;
    case host::HostAction::Info: s_->OpenInfo(); break;
    case host::HostAction::Alarms: s_->OpenAlarms(); break;
    case host::HostAction::Machine: s_->MachineKey(); break;
    case host::HostAction::Leave: s_->AskLeave(); break;
  }
}

void Panel::Open(const std::string& dialog) {
  if (s_->dialog) return;
  if (dialog == "help") s_->OpenHelp();
  if (dialog == "info") s_->OpenInfo();
  if (dialog == "alarms") s_->OpenAlarms();
  if (dialog == "login") s_->LoginKey();
  if (dialog == "machine") s_->MachineKey();
}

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
  // Connected after the page's own handler, so it runs once the tick has refreshed the dials.
  QObject::connect(&Page().Timer(), &QTimer::timeout, &s_->window, std::move(done), Qt::SingleShotConnection);
}

QImage Panel::Render() {
  QWidget& area = Screen();
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(area.palette().window().color());
  area.render(&image);
  return image;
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
    std::cerr << program << ": " << parsed.error << "\nTry '" << program << " --help'.\n";
    return kExitUsage;
  }
  const PanelOptions& options = parsed.options;
  if (options.help) {
    std::cout << HelpText(program);
    return kExitOk;
  }

  StartUp start;
  if (std::string error = PrepareStartUp(options, DefaultProjectDir(), &start); !error.empty()) {
    std::cerr << program << ": " << error << "\n";
    return kExitProjectError;
  }
  if (std::string warning = UsersFileWarning(start); !warning.empty())
    std::cerr << program << ": warning: " << warning << "\n";

  const bool headless = !HasDisplay();
  std::optional<fs::path> screenshot = options.screenshot;
  if (!screenshot && headless) screenshot = fs::current_path() / "pressidor-panel.png";
  // A screenshot never needs a window, and without one it takes no touch or key, so it changes nothing and needs
  // no audit trail; offscreen it also has the same 96 dpi everywhere.
  if (screenshot) setenv("QT_QPA_PLATFORM", "offscreen", 1);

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
  panel.AfterNextRefresh([&] {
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
