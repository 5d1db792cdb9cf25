#pragma once
// The file system on the real disk.

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace pressidor::files {

class DiskFileSystem : public FileSystem {
 public:
  // False for a missing path; throws 70 (permission denied) or 75 when a directory on the way cannot be searched.
  bool IsOrdinaryFile(const std::string& path) override;
  // Throws as IsOrdinaryFile.
  std::string WhyNoOrdinaryFile(const std::string& path) override;
  // Reads the whole file at once; throws 53, 70, 75 (no text file, other errors) or 57 (read error).
  std::unique_ptr<TextFile> OpenText(const std::string& path) override;
};

}  // namespace pressidor::files
