#pragma once
// What an installed program finds of the package beside it: bin/PROGRAM next to share/pressidor/.

#include <filesystem>
#include <string>
#include <system_error>

namespace pressidor::files {

// share/pressidor/<name> beside the running program's bin/ folder when it is there; empty for a program in a
// build of the source.
inline std::filesystem::path InstalledBesideProgram(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "pressidor" / name;
  return std::filesystem::is_directory(installed, ec) ? installed : std::filesystem::path{};
}

}  // namespace pressidor::files
