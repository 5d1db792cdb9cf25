#pragma once
// A panel's own variables stay with the panel; everything else is shared through the broker.
//
// "Ch-1." names the panel's internal variables and client parameters: its selected machine, the operator's
// access level, its language layout. Shared, an operator logging in at one panel would raise the access
// level of every other panel, and selecting a machine on one would switch them all.

#include <memory>
#include <set>
#include <string>

#include "platform/hmi_variables.h"

namespace pressidor::mqtt {

bool IsPanelLocal(const std::string& name);

class PanelVariables : public HmiVariables {
 public:
  // `local` must outlive this object. `also_local` names further variables the panel keeps to itself (a screen
  // width class given on its command line, say).
  PanelVariables(HmiVariables& local, std::unique_ptr<HmiVariables> shared, std::set<std::string> also_local = {})
      : local_(local), shared_(std::move(shared)), also_local_(std::move(also_local)) {}

  // Either side's value or failure, unchanged.
  Value Read(const std::string& name) override;
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) override;
  WriteOutcome Outcome(WriteTicket ticket) override;

  HmiVariables& Shared() { return *shared_; }

 private:
  bool Local(const std::string& name) const { return IsPanelLocal(name) || also_local_.count(name) > 0; }

  HmiVariables& local_;
  std::unique_ptr<HmiVariables> shared_;
  std::set<std::string> also_local_;
};

}  // namespace pressidor::mqtt
