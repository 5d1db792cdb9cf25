#pragma once
// The variable service with an audit: every setpoint array the HMI took is written to the trail, one entry per
// gauge whose setpoint changed, with the value the page had read before it. Reads and writes go to the backend
// and its values and failures come back unchanged; nothing is read that the page did not read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/audit/audit_writer.h"
#include "platform/hmi_variables.h"

namespace pressidor::audit {

class AuditedVariables : public HmiVariables {
 public:
  // Both must outlive this object.
  AuditedVariables(HmiVariables& backend, AuditWriter& audit) : backend_(backend), audit_(audit) {}

  // The backend's value or failure; the value is remembered.
  Value Read(const std::string& name) override;
  // The backend's write or failure; a setpoint array it took is audited afterwards.
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;

  struct Known {
    Value value;
    std::uint64_t serial = 0;  // counts every value the backend gave or took for the variable
  };
  // The last value the backend gave or took for the variable; nullopt before the first.
  std::optional<Known> LastKnown(const std::string& name) const;

 private:
  void Remember(const std::string& name, const Value& value);

  HmiVariables& backend_;
  AuditWriter& audit_;
  std::map<std::string, Known> known_;
};

// The machine designation M of a setpoint array's name "Ch1." + M + "_T_pressidor<.m" + M + "_druk_soll>";
// nullopt for any other name.
std::optional<std::string> SetpointArrayMachine(const std::string& name);

// A value as an entry shows it: "450", "2.5", "Null".
std::string ValueText(const Value& v);

}  // namespace pressidor::audit
