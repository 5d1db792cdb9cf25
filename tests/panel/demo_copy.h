#pragma once
// A private copy of the demo project in a temporary directory, without its generated preset database and
// what a panel run on the demo wrote beside it (trail, alarms, history and their logs), so that each test
// starts from what a fresh clone holds and may change or break it freely.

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
    for (const auto& f : std::filesystem::directory_iterator(root_ / "Pressidor")) {
      const std::string name = f.path().filename().string();
      if (name.starts_with("Pressidor.mdb") || name.ends_with(".db") || name.find(".db-") != std::string::npos)
        std::filesystem::remove(f.path());
    }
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
