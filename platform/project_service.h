#pragma once
#include <cstdint>
#include <string>

namespace pressidor {

// The HMI environment's view of the project's files.
class ProjectService {
 public:
  virtual ~ProjectService() = default;
  // The path under which a project file name ("Standard\F_Exit_1024.gif") is opened; throws a Failure for a name it
  // cannot map.
  virtual std::string ProjectFilePath(const std::string& file_name) = 0;
  // Whether setpoint entry is permitted on this panel, as a 16-bit boolean (0 false, -1 true); throws a Failure when it
  // cannot tell.
  virtual std::int16_t QueryEntryPermitted() = 0;
};

}  // namespace pressidor
