#pragma once
// What the trend views read and do, handed to them by the panel: the historian and the audit trail, the clock
// they are stamped by, who is at the panel, the gauges' captions and bounds, and the panel's actions.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "host/historian.h"
#include "host/trend.h"
#include "platform/audit_trail.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

struct TrendContext {
  // All three must outlive the views.
  TrendContext(const qt::TextCatalogue& t, host::Historian& h, AuditTrail& a) : texts(t), historian(h), trail(a) {}

  const qt::TextCatalogue& texts;
  host::Historian& historian;
  AuditTrail& trail;
  std::function<std::chrono::system_clock::time_point()> clock;
  host::HistorySettings settings;
  int level = 0;
  // The gauge's caption on the machine ("" for none).
  std::function<QString(const std::string& machine, int gauge)> caption;
  // The gauge's bounds (Min, Max) as the page holds them now; none where it holds none.
  std::function<std::pair<std::optional<double>, std::optional<double>>(const std::string& machine, int gauge)> bounds;
  std::function<std::vector<std::string>()> machines;  // the project's, by designation
  std::function<std::vector<std::string>()> users;     // users.json's, for the trail's choice
  // The panel's print of its screen, with the view on it.
  std::function<void()> print;
  // One view in place of the one open.
  std::function<void(const std::string& machine, int gauge, const host::TrendWindow& window)> open_trend;
  std::function<void(const std::string& machine, const host::TrendWindow& window)> open_gauges;
  std::function<void()> open_trail;

  std::int64_t Now() const { return std::chrono::floor<std::chrono::seconds>(clock().time_since_epoch()).count(); }
};

}  // namespace pressidor::panel
