/*
 * Turns project file names into paths below a root directory and answers whether entry is
 * permitted, or passes both questions to a backend when one is set. The recorder's check comes
 * first; the answer is then worked out inside a try, so that a failure is logged before it goes on
 * to the caller.
 */
#include "platform/recording/recording_project.h"

#include <algorithm>

namespace pressidor {

namespace {
constexpr const char* kObject = "ProjectService";
constexpr auto kAutomation = static_cast<std::int32_t>(ErrorNumber::AutomationError);

// Project names come from INI files and variables; one that climbs out of the project or names an
// absolute path must not reach files elsewhere on the panel.
bool EscapesRoot(const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return true;
  // A colon in second place marks a drive path such as "C:/x".
  if (relative.size() > 1 && relative[1] == ':') return true;
  std::size_t start = 0;
  // Compares whole segments, so "a/../b" is caught at its second segment while "a/..b" passes. The
  // bound includes the size itself: for "a/" the last pass sees an empty segment at position 2,
  // still a valid start for compare.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

std::string RecordingProject::ProjectFilePath(const std::string& file_name) {
  const AccessSite site{kObject, "ProjectFilePath", 0, Direction::Get, {}};
  const Value argument = Value::String(file_name);
  recorder_.Check(site, kAutomation, {}, argument);
  std::string path;
  try {
    if (backend_) {
      path = backend_->ProjectFilePath(file_name);
    } else {
      std::string relative = file_name;
      // Must come before EscapesRoot, which splits at "/" only; otherwise "..\x" would be one
      // segment and pass.
      std::replace(relative.begin(), relative.end(), '\\', '/');
      if (EscapesRoot(relative))
        Fail(ErrorNumber::BadFileName, "Bad file name or number ('" + file_name + "' leaves the project)", kObject);
      path = root_.empty() || root_.back() == '/' ? root_ + relative : root_ + "/" + relative;
    }
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, {}, argument);
  }
  recorder_.Log({kObject, "ProjectFilePath", 0, Direction::Get, Value::String(path), argument, false});
  return path;
}

std::int16_t RecordingProject::QueryEntryPermitted() {
  const AccessSite site{kObject, "QueryEntryPermitted", 0, Direction::Get, {}};
  recorder_.Check(site, kAutomation);
  std::int16_t flag = 0;
  try {
    flag = backend_ ? backend_->QueryEntryPermitted() : static_cast<std::int16_t>(entry_permitted_ ? -1 : 0);
  } catch (...) {
    recorder_.LogFailureAndRethrow(site);
  }
  recorder_.Log({kObject, "QueryEntryPermitted", 0, Direction::Get, Value::Integer(flag), {}, false});
  return flag;
}

}  // namespace pressidor
