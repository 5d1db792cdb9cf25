// The scenario runner on any text: a scenario is refused with a message naming the place, or it runs on a
// temporary project of its own and gives a result that prints. Long tick counts are cut down so that a run
// stays short; everything else runs as written.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/run/scenario.h"
#include "fuzz/fuzz_check.h"
#include "platform/bounded_json.h"

namespace {

constexpr int kMostTicks = 50;

// Whether the scenario needed its tick counts cut.
bool CutTicks(nlohmann::json& scenario) {
  bool cut = false;
  if (!scenario.is_object() || !scenario.contains("steps") || !scenario["steps"].is_array()) return false;
  for (auto& step : scenario["steps"]) {
    if (step.is_object() && step.contains("count") && step["count"].is_number() &&
        !(step["count"].get<double>() <= kMostTicks)) {
      step["count"] = kMostTicks;
      cut = true;
    }
  }
  return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor;
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::ordered_json result;
  try {
    // Parsed as the runner parses a scenario's text; what it refuses (a document too deep included) goes to
    // the runner as text, to be refused there.
    nlohmann::json parsed(nlohmann::json::value_t::discarded);
    try {
      parsed = ParseJson(text);
    } catch (const nlohmann::json::exception&) {
    }
    if (!parsed.is_discarded() && CutTicks(parsed))
      result = run::RunScenario(parsed);
    else
      result = run::RunScenarioText(text);
  } catch (const run::ScenarioError& e) {
    FUZZ_CHECK(std::string(e.what()).size() > 0, "a refusal without a message");
    return 0;
  }
  // Texts from the scenario's files may be any bytes; the runner prints them with replacement characters.
  const std::string printed = result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  FUZZ_CHECK(result.contains("final") && result.contains("snapshots"), printed.substr(0, 200));
  return 0;
}
