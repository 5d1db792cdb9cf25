/*
 * Stands in for spdlog's default logger while at least one log exists, copying what is written
 * there into each log's own list. One sink serves all logs: the first log installs it, and the
 * last one to go puts the former logger back. Locks nest in one order: installation, sink, then a
 * log's list.
 */
#include "embed/assembly/broker_log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace pressidor::assembly {

// The lines of one BrokerLog, filled from the service's thread.
struct BrokerLog::Shared {
  std::mutex mutex;
  std::vector<Line> lines;
};

namespace {

// The most lines one log keeps between two takes: a service repeating itself for a night must not fill memory.
constexpr std::size_t kMostLines = 1000;

class KeepingSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  void Add(const std::shared_ptr<BrokerLog::Shared>& log) {
    std::lock_guard lock(mutex_);
    logs_.push_back(log);
  }
  // Gives whether none is left.
  bool Remove(const std::shared_ptr<BrokerLog::Shared>& log) {
    std::lock_guard lock(mutex_);
    logs_.erase(std::remove(logs_.begin(), logs_.end(), log), logs_.end());
    return logs_.empty();
  }

 protected:
  // The base sink already holds mutex_ here; locking it again would deadlock.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const BrokerLog::Line line{msg.level >= spdlog::level::err, std::string(msg.payload.data(), msg.payload.size())};
    for (const auto& log : logs_) {
      std::lock_guard lock(log->mutex);
      // A full list keeps its oldest lines: the 1001st is dropped, as are later ones until Take
      // empties the list.
      if (log->lines.size() < kMostLines) log->lines.push_back(line);
    }
  }
  void flush_() override {}

 private:
  std::vector<std::shared_ptr<BrokerLog::Shared>> logs_;  // under the sink's mutex_
};

struct Installed {
  std::mutex mutex;
  std::shared_ptr<KeepingSink> sink;
  std::shared_ptr<spdlog::logger> before;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

BrokerLog::BrokerLog() : shared_(std::make_shared<Shared>()) {
  Installed& i = Current();
  std::lock_guard lock(i.mutex);
  if (!i.sink) {
    i.sink = std::make_shared<KeepingSink>();
    i.before = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("broker", i.sink);
    // A new logger starts at info, so the former level is carried over to let the same lines
    // through.
    logger->set_level(i.before->level());
    spdlog::set_default_logger(logger);
  }
  i.sink->Add(shared_);
}

BrokerLog::~BrokerLog() {
  Installed& i = Current();
  std::lock_guard lock(i.mutex);
  // With the sink cleared, the next BrokerLog installs a new one.
  if (i.sink->Remove(shared_)) {
    spdlog::set_default_logger(i.before);
    i.sink.reset();
    i.before.reset();
  }
}

std::vector<BrokerLog::Line> BrokerLog::Take() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->lines, {});
}

}  // namespace pressidor::assembly
