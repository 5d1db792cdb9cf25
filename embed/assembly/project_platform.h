#pragma once
// The whole platform of a page on a project directory, put together once for every program that shows one
// (the panel, ProjectPage): the HMI variables in memory or on a broker, the project's files and pictures, the
// error log, message boxes and texts, the preset database on SQLite, the audit trail with the audited variable
// service and database engine in front of the page, the users who may log in, and the module on top.

#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "embed/assembly/project_start.h"
#include "host/historian.h"
#include "platform/failure.h"
#include "platform/files/log_reporter.h"

namespace pressidor {
struct Module;
class AlarmExchange;
class AlarmLog;
class DatabaseEngine;
class FileSystem;
class HmiVariables;
class MemoryVariables;
class UserDirectory;
namespace audit {
class AuditedVariables;
class AuditWriter;
}  // namespace audit
namespace files {
class ProjectDirectory;
}
namespace mqtt {
class MqttVariables;
}
namespace qt {
class PresetWrites;
class PressidorWidget;
class QtMessageBox;
class TextCatalogue;
}  // namespace qt
}  // namespace pressidor

namespace pressidor::assembly {

struct PlatformSettings {
  std::filesystem::path log;    // the error log; empty: files::UserLogPath("page")
  files::LogLimits log_limits;  // its size before it rotates, and the rotated files kept
  bool log_to_stderr = true;    // every report on stderr too
  std::string variables_url;    // the HMI variables on this broker; empty: in memory here
  std::filesystem::path mqtt_settings;
  bool width_overridden = false;  // the width class is this panel's own, not the broker's
  // false for a run that takes no input and so changes nothing (a screenshot): it keeps no audit trail and
  // works on a project it cannot write.
  bool audited = true;
  // How the refusal of a trail that cannot be written ends: the demo that comes with the package, how to
  // start on a copy of it, and what runs without a trail ("" for nothing).
  std::filesystem::path shipped_demo;
  // shipped_demo is the one the package installed, which stays as installed: no trail is kept in it, for root
  // neither, and a purge leaves nothing behind.
  bool shipped_demo_installed = false;
  std::string start_on_copy = "pressidor-panel --project ~/pressidor-demo";
  std::string runs_without_trail = "a --screenshot run";
  std::string program = "pressidor";  // names a failure that not even the log takes, on stderr
  // What the trail's entries are stamped with and the lockout counts by; empty: the real clock.
  std::function<std::chrono::system_clock::time_point()> wall_clock;
};

class ProjectPlatform {
 public:
  // Opens the audit trail (when audited) and loads the texts. Throws std::runtime_error saying what to do when
  // the trail cannot be written or the texts cannot be loaded. Needs a QApplication for its message boxes.
  ProjectPlatform(const StartUp& start, PlatformSettings settings);
  ~ProjectPlatform();
  ProjectPlatform(const ProjectPlatform&) = delete;
  ProjectPlatform& operator=(const ProjectPlatform&) = delete;

  const StartUp& Start() const;
  const PlatformSettings& Settings() const;
  const std::filesystem::path& LogPath() const;

  Module& PageModule();
  // The in-process store: every variable, or on a broker the panel's own.
  MemoryVariables& Store();
  // What the page and the host read and write: the store or the broker, audited.
  audit::AuditedVariables& Variables();
  // What that reads from, beneath the audit: for the host's own reads of values no entry is about (the history).
  HmiVariables& Backend();
  audit::AuditWriter& Audit();
  // The broker's side of the variables, for its state; nullptr without a broker.
  mqtt::MqttVariables* Broker();
  // The preset database's engine beneath the audit, for the host's own reads.
  DatabaseEngine& Database();
  const qt::PresetWrites& PresetWrites() const;
  files::ProjectDirectory& Project();
  FileSystem& Files();
  qt::QtMessageBox& Messages();
  qt::TextCatalogue& Texts();
  // users.json's users; nobody without one.
  UserDirectory& Users();
  // Where the alarms are kept (Pressidor/alarms.db), and where they are shared with the other panels of the
  // plant (the broker); each made on first use. Neither in a run that changes nothing, no exchange without a
  // broker.
  AlarmLog* AlarmHistory();
  AlarmExchange* AlarmShare();
  // How the historian opens the project's history (Pressidor/history.db), from any thread; where the project has
  // no place for it, every opening fails with why. Also in a run that changes nothing, which reads it.
  host::Historian::OpenStore HistoryFile();

  // Where a failure goes that no caller hears of (an audit entry the trail refused, a level write tried again):
  // the error log under the source "Host", then the sink.
  void ReportHostFailure(const Failure& f);
  // The error log's part of that alone, for what the host shows in its own way (the history, the alarms).
  void LogHostFailure(const Failure& f);
  void SetFailureSink(std::function<void(const Failure&)> sink);
  // What the host adds to the header's status line on every new page and once a second.
  void SetStatusParts(std::function<QStringList()> parts);

  // On every new page and once a second: the header says whether the audit trail held at start and, on a
  // broker, whether it is connected or which source of values has gone quiet; the page and the error log get
  // the notices of writes reported as failed that reached the broker after all.
  void ShowStatus(qt::PressidorWidget& page);
  // What the broker service said of its connection since the last call, into the error log through the page's
  // reporter; also while no page stands. Nothing without a broker.
  void ReportBrokerLog();
  // The entry at which the trail was found broken at start, as text; "" when it held.
  const std::string& TrailWarning() const;
  // Whether the variables can be read: always in memory; on a broker once connected with its values in.
  bool VariablesReady();

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace pressidor::assembly
