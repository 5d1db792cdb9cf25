#pragma once
// The scenario runner: one component, headless, on the recording platform with
// the memory variable service and real files in a project directory of its own.
// The format is described in docs/scenarios.md.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "apps/run/scenario_model.h"

namespace pressidor::run {

// A scenario refused before anything runs; the message names the place ("steps[3].do: unknown step 'jump'").
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the scenario in a fresh temporary project directory, removed afterwards, and gives the result
// document {"snapshots": {...}, "final": {...}}. Throws ScenarioError for a malformed scenario, and
// std::runtime_error when the project directory cannot be made.
nlohmann::ordered_json RunScenario(const nlohmann::json& scenario, const RunOptions& options = {});
// The same from JSON text; bad JSON is a ScenarioError naming line and column.
nlohmann::ordered_json RunScenarioText(const std::string& text, const RunOptions& options = {});

}  // namespace pressidor::run
