#pragma once
// The project service over a project directory on disk: project file names resolve beneath it, and the
// panel's settings come from its "project.json".

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/project_files.h"
#include "platform/project_service.h"

namespace pressidor::files {

inline constexpr const char* kProjectSettingsFile = project_files::kSettingsFile;

class ProjectDirectory : public ProjectService {
 public:
  // The directory need not exist yet; names then map to the paths they would have.
  explicit ProjectDirectory(const std::filesystem::path& root);

  // "\" and "/" both separate. Each component takes the entry of that exact name, else the one that differs
  // only in letter case (the first in byte order when there are several), else stays as written. Throws 52
  // for an empty or absolute name, a ".." component, or one that leads outside the directory by a symlink
  // (naming the symlink and where it leads).
  std::string ProjectFilePath(const std::string& file_name) override;
  // "entry_permitted" of project.json, found as every project name; -1 (permitted) without the file or the
  // setting. Throws 13 for a file that is not a JSON object or a setting that is not true or false, 52 for a
  // project.json that leads outside the project, 70 or 75 when the file cannot be read.
  std::int16_t QueryEntryPermitted() override;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;  // absolute, symlinks resolved as far as it exists
  bool root_resolved_ = false;  // root_ existed as a directory when resolved, so it is canonical
};

}  // namespace pressidor::files
