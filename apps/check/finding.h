#pragma once
// One thing the project checker found: how bad, where, what is wrong and what would mend it.

#include <string>
#include <vector>

namespace pressidor::check {

enum class Severity { Warning, Error };

struct Finding {
  Severity severity = Severity::Error;
  std::string file;   // relative to the project, "/" separating
  int line = 0;       // 0: the file as a whole
  std::string where;  // the key, section, row or use: "[Footer] F3", "row 12", "footer key F1 of machine 1 (A)"
  std::string what;   // what is wrong
  std::string fix;    // what would fix it
};

// "error: Pressidor/Pressidor.ini:3: [Footer] F3: what; fix" on one line.
std::string Format(const Finding& f);

class Findings {
 public:
  void Error(std::string file, int line, std::string where, std::string what, std::string fix) {
    Add({Severity::Error, std::move(file), line, std::move(where), std::move(what), std::move(fix)});
  }
  void Warning(std::string file, int line, std::string where, std::string what, std::string fix) {
    Add({Severity::Warning, std::move(file), line, std::move(where), std::move(what), std::move(fix)});
  }
  void Add(Finding f) { all_.push_back(std::move(f)); }
  const std::vector<Finding>& All() const { return all_; }
  int Count(Severity s) const;

 private:
  std::vector<Finding> all_;
};

}  // namespace pressidor::check
