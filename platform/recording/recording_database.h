#pragma once
// The database engine: fails "not available" until a real engine is plugged
// in; then every call of the engine, the database and its recordsets is
// logged ("DatabaseEngine", "Database", "Recordset") and can be made to fail.

#include <memory>
#include <string>

#include "platform/database.h"
#include "platform/recording/recorder.h"

namespace pressidor {

class RecordingDatabaseEngine : public DatabaseEngine {
 public:
  explicit RecordingDatabaseEngine(Recorder& recorder) : recorder_(recorder) {}

  // Fails 3146 without an engine; injected: "file:NAME", "DatabaseEngine.OpenDatabase" (75), and on the
  // opened database "Database.BeginTrans", "Database.CommitTrans", "Recordset.Update", ... (440).
  std::unique_ptr<Database> OpenDatabase(const std::string& path) override;
  // The same for the engine's reading mode; injected: "file:NAME", "DatabaseEngine.OpenForReading" (75).
  std::unique_ptr<Database> OpenForReading(const std::string& path) override;

  // The engine that does the work; nullptr for none.
  void SetEngine(DatabaseEngine* engine) { engine_ = engine; }
  void SetEngine(DatabaseEngine& engine) { engine_ = &engine; }

 private:
  std::unique_ptr<Database> Open(const std::string& path, const char* member, bool reading);

  Recorder& recorder_;
  DatabaseEngine* engine_ = nullptr;
};

}  // namespace pressidor
