#pragma once
// One page on the recording platform over a real project directory (INI file, SQLite preset database, the
// background picture), brought into one of the states the sweep starts from. Every run starts afresh from
// the same files, so two runs of the same state make the same accesses in the same order.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/pressidor.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/recording/recording_platform.h"
#include "platform/sqlite/sqlite_engine.h"

namespace pressidor::sweep {

// The project on disk, made once per test program; Restore puts the database back as it was made.
class SweepProject {
 public:
  SweepProject();
  ~SweepProject();
  SweepProject(const SweepProject&) = delete;
  SweepProject& operator=(const SweepProject&) = delete;

  void Restore();
  std::string DatabasePath() const;

  files::ProjectDirectory& project() { return *project_; }
  files::DiskFileSystem& disk() { return disk_; }
  sqlite::SqliteEngine& engine() { return engine_; }

 private:
  std::filesystem::path root_;
  std::string database_bytes_;
  std::unique_ptr<files::ProjectDirectory> project_;
  files::DiskFileSystem disk_;
  sqlite::SqliteEngine engine_{50};
};

// Where a run starts from.
struct PageState {
  const char* name;
  bool started = true;  // false: created only, before UserControl_Initialize
  bool page2 = false;
  bool service = false;
  bool pending = false;  // an operator edit waiting for key 10 or 11; in service mode the bounds dialog open
  bool sending = false;  // with pending: accepted, its confirmation awaited
};
const std::vector<PageState>& PageStates();

// A public method or event handler with the arguments the sweep calls it with.
struct EntryPoint {
  const char* name;
  std::function<void(Pressidor&)> call;
  bool on_new_page = false;  // runs on a page that is created only (UserControl_Initialize)
};
const std::vector<EntryPoint>& EntryPoints();

// One page with its own recording platform, in the given state. `failure` tells what went wrong when the
// state could not be reached.
class PageWorld {
 public:
  PageWorld(SweepProject& project, const PageState& state);
  PageWorld(const PageWorld&) = delete;
  PageWorld& operator=(const PageWorld&) = delete;

  RecordingPlatform rec;
  Module module{rec.platform()};
  std::unique_ptr<Pressidor> page;
  std::string failure;  // empty when the state was reached
};

}  // namespace pressidor::sweep
