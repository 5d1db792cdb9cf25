#pragma once
// The head of a panel's trail (its last entry's number and hash) as the panel keeps it on a broker beside its
// head file (files/audit_head_file.h): retained as the variable "audit.head.PANEL" holding "N:HASH", one per
// panel, so that a broker's access control can let each panel write its own alone. pressidor-audit checks a
// trail against it.

#include <optional>
#include <string>

#include "platform/audit_trail.h"

namespace pressidor::audit {

// How the trail names this panel: the project's panel_id, else the computer's name.
std::string TrailPanelName(const std::string& panel_id);

std::string BrokerHeadName(const std::string& panel);
std::string HeadText(const AuditHead& head);
// "N:HASH", N a whole number from 1, HASH an entry's hash; nullopt for anything else.
std::optional<AuditHead> ParseHead(const std::string& text);
// 64 lowercase hexadecimal digits, as every entry's hash is written.
bool IsEntryHash(const std::string& text);

}  // namespace pressidor::audit
