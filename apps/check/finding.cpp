#include "apps/check/finding.h"

namespace pressidor::check {

std::string Format(const Finding& f) {
  std::string s = f.severity == Severity::Error ? "error: " : "warning: ";
  s += f.file;
  if (f.line > 0) s += ":" + std::to_string(f.line);
  if (!f.where.empty()) s += ": " + f.where;
  s += ": " + f.what;
  if (!f.fix.empty()) s += "; " + f.fix;
  // One finding, one line, whatever a file's text brought along.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

int Findings::Count(Severity s) const {
  int n = 0;
  for (const Finding& f : all_) n += f.severity == s;
  return n;
}

}  // namespace pressidor::check
