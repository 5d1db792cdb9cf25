#pragma once
// pressidor-audit: the audit trail of a project, PROJECT/Pressidor/audit.db, listed and verified.
//
//   pressidor-audit PROJECT list [--since TIME] [--machine NAME] [--csv] | verify [--head H] [--broker URL] | accept

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pressidor::audit_tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // also: verify found a broken entry
inline constexpr int kExitUsage = 2;

// "2024-05-01", "2024-05-01T08:30", "2024-05-01 08:30:05", each in local time, or with a trailing "Z" in UTC,
// as the stored UTC form "2024-05-01T06:30:00.000Z"; nullopt for anything else.
std::optional<std::string> SinceAsUtc(const std::string& text);

int RunAuditTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string AuditHelp();

}  // namespace pressidor::audit_tool
