#pragma once
// What the check tests share: a copy of the demo broken in one way per case, the check run on it, and the line
// of its output each case looks for.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/check/project_check.h"
#include "tests/panel/demo_copy.h"
#include "tests/support/file_bytes.h"

namespace pressidor::check {

struct BrokenDemoCase {
  const char* name;
  std::function<void(const panel::DemoCopy&)> damage;
  Severity severity;
  std::vector<std::string> parts;  // all on one line of the check's output
};
inline void PrintTo(const BrokenDemoCase& c, std::ostream* os) { *os << c.name; }

inline void Replace(const panel::DemoCopy& d, const std::string& file, const std::string& from, const std::string& to) {
  std::string text = testing_support::FileBytes(d / file);
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  d.Write(file, text);
}

// pressidor-check with these arguments: its exit status, what it printed in *out and its summary in *err.
inline int RunCheckTool(std::vector<std::string> args, std::string* out, std::string* err = nullptr) {
  args.insert(args.begin(), "pressidor-check");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream o, e;
  const int status = RunCheck(static_cast<int>(argv.size()), argv.data(), o, e);
  *out = o.str();
  if (err) *err = e.str();
  return status;
}

// Whether one line of the output is a finding of that severity holding every part.
inline bool HasFinding(const std::string& out, Severity severity, const std::vector<std::string>& parts) {
  const std::string prefix = severity == Severity::Error ? "error: " : "warning: ";
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    bool all = line.rfind(prefix, 0) == 0;
    for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

}  // namespace pressidor::check
