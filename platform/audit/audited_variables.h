#pragma once
// The variable service with an audit: every gauge whose setpoint a written array or a change of elements
// changes gets its intent committed to the trail before the backend sees it, with the value the writer saw
// before, and then its outcome: done (once confirmed), a conflict, refused, or not confirmed (and done later,
// when it shows). A change whose intent cannot be committed is refused without reaching the backend.
// Reads and writes go to the backend and its values and failures come back unchanged; nothing is read that the
// page did not read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audit/audit_writer.h"
#include "platform/hmi_variables.h"

namespace pressidor::audit {

class AuditedVariables : public HmiVariables {
 public:
  // Both must outlive this object.
  AuditedVariables(HmiVariables& backend, AuditWriter& audit) : backend_(backend), audit_(audit) {}

  // The backend's value or failure; the value is remembered.
  Value Read(const std::string& name) override;
  // The backend's write or failure, after the intents of a setpoint array; the trail's failure when an intent
  // cannot be committed, and then the backend is not asked.
  void Write(const std::string& name, const Value& value, std::int16_t& status) override;
  // The backend's ticket or failure, after the intents as Write; the outcome is audited once it is known,
  // whether or not the caller asks for it again (every call here looks after the changes still open).
  WriteTicket ChangeElements(const std::string& name, const std::vector<ElementChange>& changes) override;
  WriteOutcome Outcome(WriteTicket ticket) override;

  struct Known {
    Value value;
    std::uint64_t serial = 0;  // counts every value the backend gave or took for the variable
  };
  // The last value the backend gave or took for the variable; nullopt before the first.
  std::optional<Known> LastKnown(const std::string& name) const;

 private:
  struct Open {
    std::string name;
    std::vector<ElementChange> changes;
    std::vector<Intent> intents;
    bool unconfirmed = false;  // audited as not confirmed already
  };

  void Remember(const std::string& name, const Value& value);
  // Audits what became of the open changes; the ones settled are dropped.
  void Settle();
  void AuditOutcome(const Open& change, const WriteOutcome& outcome);

  HmiVariables& backend_;
  AuditWriter& audit_;
  std::map<std::string, Known> known_;
  std::map<WriteTicket, Open> open_;
};

// A value as an entry shows it: "450", "2.5", "Null".
std::string ValueText(const Value& v);

}  // namespace pressidor::audit
