#pragma once
// The gateway's way of publishing: it holds the controller's values and passes a write on to the service only
// when it changes what readers see by more than the variable's deadband, so that a quiet machine costs the
// broker nothing; its heartbeat vouches for the values it published (docs/mqtt.md, "Freshness").
//
//   PublishedOnChange gateway(service, [](const std::string& name) { return IsActual(name) ? 2.0 : 0.0; });
//   MachineSimulator plant(gateway);   // reads back what it wrote, publishes only what moved

#include <functional>
#include <map>
#include <string>

#include "platform/hmi_variables.h"

namespace pressidor {

class PublishedOnChange : public HmiVariables {
 public:
  // deadband(name): how far an element may move from what was last published before it is published again;
  // 0 publishes every change. The service must outlive this.
  PublishedOnChange(HmiVariables& service, std::function<double(const std::string&)> deadband);

  // What was last written here (the controller's value, published or not), else the service's value.
  Value Read(const std::string& name) override;
  // Keeps the value; passes it on when nothing was published yet, when its shape or a kind changed, when a
  // text or flag changed, or when a number moved by more than the deadband from what was last published.
  // A write the service refuses fails as the service's does, and the next write is passed on again.
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;
  // Passed on; the variable is then read from the service again.
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) override;
  WriteOutcome Outcome(WriteTicket ticket) override;

  // Writes passed on and writes kept back, for the gateway's statistics and tests.
  long Published() const { return published_count_; }
  long KeptBack() const { return kept_back_; }

 private:
  HmiVariables& service_;
  std::function<double(const std::string&)> deadband_;
  std::map<std::string, Value> held_, published_;
  long published_count_ = 0, kept_back_ = 0;
};

}  // namespace pressidor
