#pragma once
// The gateway's way of publishing: it holds the controller's values and passes a write on to the service only
// when it changes what readers see by more than the variable's deadband, so that a quiet machine costs the
// broker little; its heartbeat vouches for the values it published (docs/mqtt.md, "Freshness"). A value that
// has not gone out for a while goes out again as it stands, so that one lost on its way (a sample sent once,
// without the broker's acknowledgement) does not stand for good while the machine stays quiet.
//
//   PublishedOnChange gateway(service, [](const std::string& name) { return IsActual(name) ? 2.0 : 0.0; });
//   MachineSimulator plant(gateway);   // reads back what it wrote, publishes only what moved

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "platform/hmi_variables.h"

namespace pressidor {

class PublishedOnChange : public HmiVariables {
 public:
  using Clock = std::chrono::steady_clock;
  // How one variable is published.
  struct Way {
    // How far an element may move from what was last published before it is published again; 0 publishes
    // every change.
    double deadband = 0;
    // Sent once through Settings::send_once (without the broker's acknowledgement) instead of the service's
    // Write.
    bool once = false;
    // Not published for this long, it goes out again at its next write, moved or not; zero: never.
    std::chrono::milliseconds republish{0};
  };
  struct Settings {
    std::function<Way(const std::string& name)> way;
    // Sends a value once; false when it could not be sent.
    std::function<bool(const std::string& name, const Value& value)> send_once;
    std::function<Clock::time_point()> clock = [] { return Clock::now(); };
  };
  // The service must outlive this.
  PublishedOnChange(HmiVariables& service, Settings settings);
  // Every variable through the service's Write, never published again unmoved.
  PublishedOnChange(HmiVariables& service, std::function<double(const std::string&)> deadband);

  // What was last written here (the controller's value, published or not), else the service's value.
  Value Read(const std::string& name) override;
  // Keeps the value; passes it on when nothing was published yet, when its shape or a kind changed, when a
  // text or flag changed, when a number moved by more than the deadband from what was last published, or
  // when the last publication is older than its way's republish. A write the service refuses fails as the
  // service's does, a value sent once that could not be sent fails 3146; either is passed on again next time.
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;
  // Passed on; the variable is then read from the service again.
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) override;
  WriteOutcome Outcome(WriteTicket ticket) override;

  // Writes passed on and writes kept back, for the gateway's statistics and tests.
  long Published() const { return published_count_; }
  long KeptBack() const { return kept_back_; }

 private:
  struct Sent {
    Value value;
    Clock::time_point at;
  };
  HmiVariables& service_;
  Settings settings_;
  std::map<std::string, Value> held_;
  std::map<std::string, Sent> published_;
  long published_count_ = 0, kept_back_ = 0;
};

}  // namespace pressidor
