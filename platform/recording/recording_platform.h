#pragma once
// One of each recording implementation, sharing one Recorder:
//
//   RecordingPlatform rec;
//   Module module(rec.platform());
//   Pressidor c(module, rec.container(), rec.factory());
//   rec.recorder().Fail("Tacho(2).Istwert");

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/recording/recorder.h"
#include "platform/recording/recording_children.h"
#include "platform/recording/recording_container.h"
#include "platform/recording/recording_database.h"
#include "platform/recording/recording_files.h"
#include "platform/recording/recording_messages.h"
#include "platform/recording/recording_project.h"
#include "platform/recording/recording_reporter.h"
#include "platform/recording/recording_variables.h"

namespace pressidor {

class RecordingPlatform {
 public:
  RecordingPlatform() = default;
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  Platform platform() { return {variables_, project_, reporters_, messages_, files_, pictures_, database_}; }
  RecordingContainer& container() { return container_; }
  RecordingChildFactory& factory() { return factory_; }

  Recorder& recorder() { return recorder_; }
  RecordingVariables& variables() { return variables_; }
  RecordingProject& project() { return project_; }
  RecordingReporters& reporters() { return reporters_; }
  RecordingMessages& messages() { return messages_; }
  RecordingFiles& files() { return files_; }
  RecordingPictures& pictures() { return pictures_; }
  RecordingDatabaseEngine& database() { return database_; }
  // A child created by the factory, by full name ("Tacho(1)"); nullptr when none.
  RecordingChild* child(const std::string& full_name) { return factory_.Find(full_name); }

 private:
  Recorder recorder_;
  RecordingVariables variables_{recorder_};
  RecordingProject project_{recorder_};
  RecordingReporters reporters_{recorder_};
  RecordingMessages messages_{recorder_};
  RecordingFiles files_{recorder_};
  RecordingPictures pictures_{files_};
  RecordingDatabaseEngine database_{recorder_};
  RecordingContainer container_{recorder_};
  RecordingChildFactory factory_{recorder_};
};

// The service objects the call log names and the members each logs, for checking failure names before
// anything runs ("Container" -> Width, Height, ...). HmiVariables is left out: its members are variable names.
const std::map<std::string, std::vector<std::string>>& RecordingServiceMembers();

}  // namespace pressidor
