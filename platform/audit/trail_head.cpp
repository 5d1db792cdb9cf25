/*
 * Names a panel and its trail head, and turns the head into text and back, with ParseHead
 * rejecting whatever isn't a positive number and a well-formed hash.
 */
#include "platform/audit/trail_head.h"

#include <unistd.h>

#include <charconv>

namespace pressidor::audit {

std::string TrailPanelName(const std::string& panel_id) {
  if (!panel_id.empty()) return panel_id;
  // Zero-filled and passed one byte short, so the name stays terminated even if it is cut.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "panel";
  return name;
}

std::string BrokerHeadName(const std::string& panel) { return "audit.head." + panel; }

std::string HeadText(const AuditHead& head) { return std::to_string(head.entries) + ":" + head.hash; }

std::optional<AuditHead> ParseHead(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  AuditHead head;
  const char* end = text.data() + colon;
  const auto [stop, error] = std::from_chars(text.data(), end, head.entries);
  // Requiring stop to reach the colon rejects "12x:"; overflow arrives as an error.
  if (error != std::errc() || stop != end || head.entries < 1) return std::nullopt;
  head.hash = text.substr(colon + 1);
  if (!IsEntryHash(head.hash)) return std::nullopt;
  return head;
}

bool IsEntryHash(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace pressidor::audit
