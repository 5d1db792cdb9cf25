#pragma once
// The project service: project file names map to paths under a root directory.

#include <string>

#include "platform/project_service.h"
#include "platform/recording/recorder.h"

namespace pressidor {

class RecordingProject : public ProjectService {
 public:
  explicit RecordingProject(Recorder& recorder) : recorder_(recorder) {}

  // root + "/" + the name with every "\" turned into "/"; fails 52 for a name that is absolute or climbs out
  // with "..". Injected: "ProjectService.ProjectFilePath" (440).
  std::string ProjectFilePath(const std::string& file_name) override;
  // -1 when entry is permitted, else 0; injected: "ProjectService.QueryEntryPermitted" (440).
  std::int16_t QueryEntryPermitted() override;

  void SetRoot(std::string root) { root_ = std::move(root); }
  const std::string& Root() const { return root_; }
  void SetEntryPermitted(bool permitted) { entry_permitted_ = permitted; }
  // Forwards both calls to another project service; nullptr goes back to the own mapping.
  void SetBackend(ProjectService* backend) { backend_ = backend; }

 private:
  Recorder& recorder_;
  std::string root_ = "/project";
  bool entry_permitted_ = true;
  ProjectService* backend_ = nullptr;
};

}  // namespace pressidor
