#pragma once
// A private copy of the demo project in a temporary directory, without its generated preset database, audit
// trail and history, so that each test starts from what a fresh clone holds and may change or break it freely.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace pressidor::panel {

class DemoCopy {
 public:
  DemoCopy() {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() / ("pressidor-panel-test-" + std::to_string(random()));
    std::filesystem::create_directories(root_);
    std::filesystem::copy(PRESSIDOR_SOURCE_DEMO_DIR, root_, std::filesystem::copy_options::recursive);
    for (const char* generated : {"Pressidor.mdb", "audit.db", "audit.db-journal", "audit.db-wal", "audit.db-shm",
                                  "history.db", "history.db-wal", "history.db-shm"})
      std::filesystem::remove(root_ / "Pressidor" / generated);
  }
  ~DemoCopy() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  DemoCopy(const DemoCopy&) = delete;
  DemoCopy& operator=(const DemoCopy&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }

  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace pressidor::panel
