#pragma once
// What the broker service says of its connection (lost, refused, not reached, a setting to fix), which it writes
// to spdlog's default logger from its own thread. While a BrokerLog stands, those lines are kept for the page's
// thread to report through the error reporter the rest uses, in the log's own form, instead of on stderr alone.

#include <memory>
#include <string>
#include <vector>

namespace pressidor::assembly {

class BrokerLog {
 public:
  struct Line {
    bool failure = false;  // an error of the service rather than a warning or a notice
    std::string text;
  };

  // From now on every line of the default logger is kept here (and in any other BrokerLog standing).
  BrokerLog();
  // The default logger is back as it was once the last one goes.
  ~BrokerLog();
  BrokerLog(const BrokerLog&) = delete;
  BrokerLog& operator=(const BrokerLog&) = delete;

  // The lines kept since the last call, oldest first; from any thread.
  std::vector<Line> Take();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace pressidor::assembly
