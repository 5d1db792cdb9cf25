#pragma once
// The change of the machine the panel shows: the choice among the project's machines, written to
// "Ch-1.intern<.aktuelle_maschine>", and a new page, which reads it. Refused while an edit is pending.

#include <string>
#include <vector>

#include "host/page_host.h"
#include "platform/audit/audit_writer.h"
#include "platform/hmi_variables.h"

namespace pressidor::host {

struct MachineChoice {
  int number = 0;
  std::string designation;  // "" when the project names none
};

// Machines 1 to "parameter<.maschinenanzahl>" with their designations; empty, with *problem set, when the number
// of machines cannot be read.
std::vector<MachineChoice> ProjectMachines(HmiVariables& variables, std::string* problem);
// The machine shown and its designation; number 0 when it cannot be read.
MachineChoice CurrentMachine(HmiVariables& variables);

enum class MachineOutcome { Changed, Unchanged, EditPending, Unavailable };

class MachineChange {
 public:
  // Everything must outlive this object.
  MachineChange(HmiVariables& variables, PageHost& page, audit::AuditWriter& audit)
      : variables_(variables), page_(page), audit_(audit) {}

  std::vector<MachineChoice> Machines(std::string* problem) { return ProjectMachines(variables_, problem); }
  MachineChoice Current() { return CurrentMachine(variables_); }
  // Shows that machine on a new page; *problem says why not.
  MachineOutcome Change(int number, std::string* problem);

 private:
  HmiVariables& variables_;
  PageHost& page_;
  audit::AuditWriter& audit_;
};

}  // namespace pressidor::host
