#include "embed/assembly/project_platform.h"

#include <pwd.h>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "control/module.h"
#include "embed/assembly/broker_log.h"
#include "platform/audit/anchored_trail.h"
#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_database.h"
#include "platform/audit/audited_variables.h"
#include "platform/audit/trail_head.h"
#include "platform/files/audit_head_file.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/files/users_file.h"
#include "platform/memory/memory_variables.h"
#include "platform/mqtt/mqtt_alarm_exchange.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/variable_service.h"
#include "platform/preset_files.h"
#include "platform/qt/preset_writes.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/text_catalogue.h"
#include "platform/sqlite/sqlite_alarm_log.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_history.h"
#include "services/names.h"

namespace pressidor::assembly {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrokerSource = "HmiVariables";

// The page's variables on a broker, with this panel's own ones kept in the local store; none without a URL.
mqtt::VariableService RemoteVariables(const PlatformSettings& settings, HmiVariables& local) {
  if (settings.variables_url.empty()) return {};
  mqtt::ServiceOptions o;
  o.settings_file = settings.mqtt_settings.string();
  o.local = &local;
  if (settings.width_overridden) o.also_local = {names::kAufloesung};
  return mqtt::OpenVariableService(settings.variables_url, o);
}

// A run without a trail gets this one, which refuses every entry. It takes no input, so nothing in it can
// change a setpoint, bound or level; should something do so after all, the refused entry is reported as any
// trail's failure is, instead of the change going unrecorded. It shows the entries the project's trail holds.
class NoTrail : public AuditTrail {
 public:
  explicit NoTrail(fs::path path) : path_(std::move(path)) {}
  AuditHead Append(const AuditEntry&) override { Refuse(); }
  std::vector<AuditEntry> FailedLoginsSinceSuccess(const std::string&, int) override { Refuse(); }
  std::vector<NumberedAuditEntry> Entries(const AuditQuery& query) override {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return {};
    return sqlite::ReadAuditEntries(path_.string(), query);
  }

 private:
  [[noreturn]] static void Refuse() {
    Fail(ErrorNumber::PermissionDenied, "a screenshot run keeps no audit trail and may change nothing", "AuditTrail");
  }
  fs::path path_;
};

bool IsShippedDemo(const StartUp& start, const PlatformSettings& settings) {
  std::error_code ec;
  return !settings.shipped_demo.empty() && fs::equivalent(start.project, settings.shipped_demo, ec);
}

// The README's steps: the copy is the account's own, and so are its users' hashes.
std::string CopyTheDemo(const StartUp& start, const PlatformSettings& settings) {
  return "To run the demo that comes with the panel, copy the demo to a folder of your own: cp -r " +
         start.project.string() + " ~/pressidor-demo && chmod 600 ~/pressidor-demo/users.json, then " +
         settings.start_on_copy;
}

// The head this account keeps of the trail; a head that cannot be read refuses the start, since nothing could
// then tell a trail cut short or replaced.
std::optional<AuditHead> KeptHead(const files::AuditHeadFile& head) {
  try {
    return head.Read();
  } catch (const Failure& f) {
    throw std::runtime_error(f.description +
                             ". The panel checks its audit trail against it and does not start "
                             "without it; move the damaged file away only if you know why it is damaged.");
  }
}

std::string AcceptHint(const StartUp& start) {
  return "If it is lost, a technician accepts a new trail with: pressidor-audit " + start.project.string() +
         " accept --reason TEXT";
}

// Opens the trail and verifies it against the head kept of it. A trail that is gone, or that holds no entry,
// while its head says it held some is refused before the panel writes anything into it.
std::unique_ptr<AuditTrail> OpenTrail(const StartUp& start, const PlatformSettings& settings,
                                      const files::AuditHeadFile& head_file, const std::optional<AuditHead>& on_broker,
                                      sqlite::AuditVerdict& verdict) {
  if (!settings.audited) return std::make_unique<NoTrail>(start.audit_trail);
  const fs::path& path = start.audit_trail;
  if (settings.shipped_demo_installed && IsShippedDemo(start, settings))
    throw std::runtime_error(
        "the demo that comes with the panel stays as it was installed, so the panel keeps no "
        "audit trail in it, and without one it does not start. " +
        CopyTheDemo(start, settings));
  const auto verify = [&](const std::optional<AuditHead>& head) {
    try {
      verdict = sqlite::VerifyAuditTrail(path.string(), head);
    } catch (const Failure& f) {
      throw std::runtime_error("the audit trail '" + path.string() + "' cannot be verified: " + f.description +
                               (head ? ". It may have been replaced. " + AcceptHint(start) : std::string()));
    }
  };
  std::error_code ec;
  // The broker's head stands in for a head file that is gone (a wiped state folder, another account); where
  // the file is there it is the one to go by, since pressidor-audit accept renews the file only.
  std::optional<AuditHead> kept = KeptHead(head_file);
  const bool from_broker = on_broker && !kept;
  if (from_broker) kept = on_broker;
  if (kept) {
    const std::string held = "its head kept " +
                             (from_broker ? std::string("on the broker") : "in '" + head_file.File().string() + "'") +
                             " says it held " + std::to_string(kept->entries) + " entries. ";
    if (!fs::exists(fs::symlink_status(path, ec)))
      throw std::runtime_error("the audit trail '" + path.string() + "' is missing, but " + held +
                               "The panel does not start on a trail that may have been deleted. " + AcceptHint(start));
    verify(kept);
    if (verdict.entries == 0)
      throw std::runtime_error("the audit trail '" + path.string() + "' holds no entry, but " + held +
                               "It was replaced or emptied; the panel does not start on it. " + AcceptHint(start));
  }
  std::unique_ptr<AuditTrail> trail;
  try {
    fs::create_directories(path.parent_path(), ec);
    trail = std::make_unique<sqlite::SqliteAuditTrail>(path.string());
  } catch (const Failure& f) {
    // Every change made on the page is audited, so without its trail it does not start.
    std::string what = "the audit trail '" + path.string() + "' cannot be written: " + f.description +
                       ". The panel records every change there and does not start without it. ";
    if (IsShippedDemo(start, settings))
      what += CopyTheDemo(start, settings);
    else
      what += "This account must be able to write it and its folder '" + path.parent_path().string() + "'" +
              (settings.runs_without_trail.empty() ? "." : "; " + settings.runs_without_trail + " needs neither.");
    throw std::runtime_error(what);
  }
  if (!kept) verify(std::nullopt);
  return trail;
}

// The head this panel keeps on the broker; nullopt without a broker, or when it holds none or cannot be
// reached now (a panel that starts before its broker is not refused for it).
std::optional<AuditHead> BrokerHead(mqtt::MqttVariables* broker, const std::string& panel) {
  if (!broker || !broker->IsReady()) return std::nullopt;
  try {
    return audit::ParseHead(ToStr(broker->Read(audit::BrokerHeadName(panel))));
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::string ProcessUser() {
  const uid_t uid = ::geteuid();
  const passwd* pw = ::getpwuid(uid);
  return (pw && pw->pw_name ? std::string(pw->pw_name) : std::string("?")) + " (uid " + std::to_string(uid) + ")";
}

// The engine opening every file only to read it.
class ReadingEngine : public DatabaseEngine {
 public:
  explicit ReadingEngine(DatabaseEngine& engine) : engine_(engine) {}
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override { return engine_.OpenForReading(path); }
  std::unique_ptr<Database> OpenForReading(const std::string& path) override { return engine_.OpenForReading(path); }

 private:
  DatabaseEngine& engine_;
};

// Without a users file nobody logs in.
class NoUsers : public UserDirectory {
 public:
  std::vector<UserAccount> Users() override { return {}; }
  bool CheckSecret(const std::string&, const std::string&) override { return false; }
};

// An alarm history the project has no place for: every use says why.
class NoAlarmHistory : public AlarmLog {
 public:
  explicit NoAlarmHistory(std::string why) : why_(std::move(why)) {}
  void Keep(const AlarmEvent&, std::optional<std::int64_t>) override { Refuse(); }
  void Acknowledge(const std::string&, int, std::int64_t, const std::string&, std::int64_t) override { Refuse(); }
  std::vector<AlarmEvent> Load(std::size_t) override { Refuse(); }

 private:
  [[noreturn]] void Refuse() const { Fail(ErrorNumber::PathNotFound, why_, "AlarmLog"); }
  std::string why_;
};

std::unique_ptr<UserDirectory> OpenUsers(const StartUp& start) {
  if (start.users.empty()) return std::make_unique<NoUsers>();
  return std::make_unique<files::UsersFile>(start.users);
}

}  // namespace

// Declared in the order they are made; torn down last to first, so the trail outlives everything that writes
// to it. A page on the module must be gone before them.
struct ProjectPlatform::Parts {
  Parts(const StartUp& s, PlatformSettings ps, ProjectPlatform& self)
      : start(s),
        settings(std::move(ps)),
        log(settings.log.empty() ? files::UserLogPath("page") : settings.log),
        // Where the page's variables come from: the project's initial values in memory, or a broker with
        // this panel's own variables still in memory; everything above speaks only HmiVariables.
        store(start.variables),
        broker_log(settings.variables_url.empty() ? nullptr : std::make_unique<BrokerLog>()),
        remote(RemoteVariables(settings, store)),
        project(start.project),
        reporters(log.string(), settings.log_to_stderr, settings.log_limits),
        panel_id(audit::TrailPanelName(start.host.panel_id)),
        head(files::AuditHeadPath(start.audit_trail), start.audit_trail),
        file_trail(OpenTrail(start, settings, head,
                             settings.audited ? BrokerHead(remote.broker, panel_id) : std::nullopt, verdict)),
        trail(*file_trail,
              [this](const AuditHead& h) {
                if (anchor_frozen) return;
                head.Keep(h);
                // A copy on the broker, sent without waiting: the screen never waits for it.
                if (remote.broker)
                  remote.broker->Post(audit::BrokerHeadName(panel_id), Value::String(audit::HeadText(h)));
              }),
        writer(settings.audited ? static_cast<AuditTrail&>(trail) : *file_trail, panel_id, settings.wall_clock,
               [&self](const Failure& f) { self.ReportHostFailure(f); }),
        audited_variables(remote.variables ? *remote.variables : static_cast<HmiVariables&>(store), writer),
        audited_database(preset_writes, writer),
        platform{audited_variables, project, reporters, messages, files, pictures, audited_database},
        module(platform),
        users(OpenUsers(start)) {}

  StartUp start;
  PlatformSettings settings;
  fs::path log;
  MemoryVariables store;
  std::unique_ptr<BrokerLog> broker_log;  // outlives the service, which writes to it from its own thread
  mqtt::VariableService remote;
  files::ProjectDirectory project;
  files::LogErrorReporterFactory reporters;
  qt::QtMessageBox messages;
  files::DiskFileSystem files;
  qt::QtPictureLoader pictures;
  std::unique_ptr<DatabaseEngine> database = preset_files::MakeEngine();
  ReadingEngine reading{*database};
  // Tells the technician whether the bounds were saved. A run that takes no input writes nothing back, so it
  // reads the database as the tools do, and a read-only one, such as the installed demo's, is no failure.
  qt::PresetWrites preset_writes{settings.audited ? *database : static_cast<DatabaseEngine&>(reading)};
  qt::TextCatalogue texts;
  std::string panel_id;  // how the trail names this panel
  files::AuditHeadFile head;
  sqlite::AuditVerdict verdict;  // the trail as found at start
  std::unique_ptr<AuditTrail> file_trail;
  audit::AnchoredTrail trail;
  // The trail did not hold its head at start: the head stays as it was, so that every start shows it, until a
  // technician accepts the trail.
  bool anchor_frozen = false;
  std::string trail_warning;  // for the header; "" while the trail holds
  audit::AuditWriter writer;
  audit::AuditedVariables audited_variables;
  audit::AuditedDatabaseEngine audited_database;
  Platform platform;
  Module module;
  std::unique_ptr<UserDirectory> users;
  std::unique_ptr<AlarmLog> alarm_log;
  std::unique_ptr<mqtt::MqttAlarmExchange> alarm_exchange;
  std::unique_ptr<ErrorReporter> host_reporter;
  std::function<void(const Failure&)> sink;
  std::function<QStringList()> status_parts;

  void BeginTrail(ProjectPlatform& self);
};

// At every start the trail is proved: it is verified against its head, a new one begins with its genesis
// entry, one that does not hold is said so in an entry of its own (and in the header), and the start itself is
// an entry. Any of these that cannot be written refuses the start.
void ProjectPlatform::Parts::BeginTrail(ProjectPlatform& self) {
  const std::string path = start.audit_trail.string();
  const sqlite::AuditVerdict& v = verdict;
  const auto must = [&](AuditEntry e) {
    Failure failure;
    writer.SetFailureSink([&](const Failure& f) { failure = f; });
    const bool written = writer.Write(std::move(e));
    writer.SetFailureSink([&self](const Failure& f) { self.ReportHostFailure(f); });
    if (!written)
      throw std::runtime_error("the audit trail '" + path + "' cannot take the panel's start: " + failure.description +
                               ". The panel records every change there and does not start "
                               "without it.");
  };
  const std::string started = "version " + std::string(PRESSIDOR_VERSION) + ", process user " + ProcessUser();
  if (v.entries == 0) {
    AuditEntry genesis;
    genesis.kind = kAuditGenesis;
    genesis.new_value = PRESSIDOR_VERSION;
    genesis.detail = "project " + start.project.string();
    must(std::move(genesis));
  } else if (!v.intact) {
    anchor_frozen = true;
    trail_warning = std::to_string(v.first_broken);
    AuditEntry broken;
    broken.kind = kAuditTrailBroken;
    broken.detail = "the panel started on a trail that does not hold: broken at entry " +
                    std::to_string(v.first_broken) + ": " + v.problem;
    must(std::move(broken));
  }
  AuditEntry e;
  e.kind = kAuditPanelStarted;
  e.new_value = PRESSIDOR_VERSION;
  e.detail = started;
  must(std::move(e));
}

ProjectPlatform::ProjectPlatform(const StartUp& start, PlatformSettings settings)
    : p_(std::make_unique<Parts>(start, std::move(settings), *this)) {
  std::string error;
  if (!p_->texts.LoadFile(start.texts, start.language, &error)) throw std::runtime_error(error);
  if (p_->settings.audited) p_->BeginTrail(*this);
}

ProjectPlatform::~ProjectPlatform() = default;

const StartUp& ProjectPlatform::Start() const { return p_->start; }
const PlatformSettings& ProjectPlatform::Settings() const { return p_->settings; }
const fs::path& ProjectPlatform::LogPath() const { return p_->log; }
Module& ProjectPlatform::PageModule() { return p_->module; }
MemoryVariables& ProjectPlatform::Store() { return p_->store; }
audit::AuditedVariables& ProjectPlatform::Variables() { return p_->audited_variables; }
HmiVariables& ProjectPlatform::Backend() {
  return p_->remote.variables ? *p_->remote.variables : static_cast<HmiVariables&>(p_->store);
}
audit::AuditWriter& ProjectPlatform::Audit() { return p_->writer; }
mqtt::MqttVariables* ProjectPlatform::Broker() { return p_->remote.broker; }
DatabaseEngine& ProjectPlatform::Database() { return *p_->database; }
const qt::PresetWrites& ProjectPlatform::PresetWrites() const { return p_->preset_writes; }
files::ProjectDirectory& ProjectPlatform::Project() { return p_->project; }
FileSystem& ProjectPlatform::Files() { return p_->files; }
qt::QtMessageBox& ProjectPlatform::Messages() { return p_->messages; }
qt::TextCatalogue& ProjectPlatform::Texts() { return p_->texts; }
UserDirectory& ProjectPlatform::Users() { return *p_->users; }

AlarmLog* ProjectPlatform::AlarmHistory() {
  if (!p_->settings.audited) return nullptr;
  if (!p_->alarm_log) {
    if (p_->start.alarm_history.empty())
      p_->alarm_log = std::make_unique<NoAlarmHistory>(p_->start.alarm_history_problem);
    else
      p_->alarm_log =
          std::make_unique<sqlite::SqliteAlarmLog>(p_->start.alarm_history.string(), p_->settings.wall_clock);
  }
  return p_->alarm_log.get();
}

AlarmExchange* ProjectPlatform::AlarmShare() {
  if (!p_->settings.audited || !p_->remote.broker) return nullptr;
  if (!p_->alarm_exchange) p_->alarm_exchange = std::make_unique<mqtt::MqttAlarmExchange>(*p_->remote.broker);
  return p_->alarm_exchange.get();
}

host::Historian::OpenStore ProjectPlatform::HistoryFile() {
  std::string path;
  std::optional<Failure> unfound;
  try {
    path = p_->project.ProjectFilePath(project_files::kHistoryDatabase);
  } catch (const Failure& f) {
    unfound = f;
  }
  return [path, unfound](bool writing) -> std::unique_ptr<HistoryStore> {
    if (unfound) throw *unfound;
    return std::make_unique<sqlite::SqliteHistory>(
        path, writing ? sqlite::SqliteHistory::Mode::Write : sqlite::SqliteHistory::Mode::Read);
  };
}

void ProjectPlatform::SetFailureSink(std::function<void(const Failure&)> sink) { p_->sink = std::move(sink); }

void ProjectPlatform::ReportHostFailure(const Failure& f) {
  LogHostFailure(f);
  if (p_->sink) p_->sink(f);
}

void ProjectPlatform::LogHostFailure(const Failure& f) {
  try {
    if (!p_->host_reporter) p_->host_reporter = p_->reporters.Create();
    p_->host_reporter->ErrMessage(f.number, f.description, f.source, "Host", false);
  } catch (const Failure&) {
    std::cerr << p_->settings.program << ": " << f.description << "\n";
  }
}

void ProjectPlatform::SetStatusParts(std::function<QStringList()> parts) { p_->status_parts = std::move(parts); }

void ProjectPlatform::ShowStatus(qt::PressidorWidget& page) {
  mqtt::MqttVariables* broker = p_->remote.broker;
  QStringList status;
  // A trail that did not hold at start stays in sight for as long as the panel runs.
  if (!p_->trail_warning.empty())
    status << QString::fromStdString(p_->texts.Text(qt::texts::kHeaderTrailBroken))
                  .arg(QString::fromStdString(p_->trail_warning));
  if (broker && !broker->IsReady()) {
    status << QString::fromStdString(p_->texts.Text(qt::texts::kHeaderNotConnected))
                  .arg(QString::fromStdString(broker->Broker()));
  } else if (broker) {
    if (const auto quiet = broker->QuietSources(); !quiet.empty()) {
      const auto& q = quiet.front();
      status << QString::fromStdString(
                    p_->texts.Text(q.client.empty() ? qt::texts::kHeaderQuietMachine : qt::texts::kHeaderQuiet))
                    .arg(QString::fromStdString(q.client.empty() ? q.machine : q.client),
                         QString::fromStdString(q.since));
    }
  }
  if (p_->status_parts) status << p_->status_parts();
  if (auto* header = page.Find<qt::QtHeader>("Header")) header->SetStatus(status.join("  ·  "));
  if (!broker) return;
  // A write the page was told had failed has reached the broker after all, or one that returned before its
  // answer was not taken: say so where failures stand, and on the page, where the operator was (of a late change
  // the page tells by itself, in its words).
  for (const auto& notice : broker->TakeNotices()) {
    p_->module.global.errors.FehlerMelden(0, notice.text, kBrokerSource, "");
    if (!notice.change) page.ShowNotice(QString::fromStdString(notice.text), !notice.failure);
  }
  ReportBrokerLog();
}

void ProjectPlatform::ReportBrokerLog() {
  if (!p_->broker_log) return;
  // What the service said of its connection goes where the page's failures go, as a notice unless it failed.
  for (const BrokerLog::Line& line : p_->broker_log->Take())
    p_->module.global.errors.FehlerMelden(line.failure ? static_cast<double>(ErrorNumber::NotAvailable) : 0, line.text,
                                          kBrokerSource, "");
}

const std::string& ProjectPlatform::TrailWarning() const { return p_->trail_warning; }

bool ProjectPlatform::VariablesReady() { return !p_->remote.broker || p_->remote.broker->IsReady(); }

}  // namespace pressidor::assembly
