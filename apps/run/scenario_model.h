#pragma once
// A scenario after checking: every name resolved, every value converted.

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control/child_event.h"
#include "platform/value.h"

namespace pressidor::run {

// The page's public methods a call step can name.
enum class Method {
  FußzeileFreigabe,
  Rahmen,
  IniLesen,
  IniSchreiben,
  EingabeDarstellen,
  WerteLesen,
  WerteSchreiben,
  SeiteWechseln
};

struct Step {
  enum class Kind { Event, Call, Set, SetVariable, Fail, Heal, Snapshot, Wait };
  Kind kind = Kind::Event;
  ChildEvent event{EventKind::UserControl_Initialize};  // event: raised count times
  int count = 1;                                        // tick
  float width_twips = 0, height_twips = 0;              // resize: the container's size before the event
  Method method = Method::IniLesen;                     // call
  std::vector<Value> args;
  std::string child, member;  // set: "Sollwert(2)", "Value"
  int key = 0;                // set of a keyed member
  Value value;                // set, set_variable
  std::string name;           // set_variable name, fail / heal name, snapshot label, wait's variable
  // wait: for ms, or until the variable (its element, when given) holds value, or until the page's change on its
  // way is answered, at most timeout_ms.
  int wait_ms = 0;
  std::optional<int> element;
  bool until_answered = false;
  int timeout_ms = 10000;
};

// The columns of one preset row, in the order of the table's columns; Null where the row has none.
using PresetRow = std::vector<Value>;

struct Scenario {
  std::string component = "Pressidor";
  float twips_per_pixel = 15;
  std::optional<bool> entry_permitted;
  std::vector<std::pair<std::string, std::string>> files;  // project name, bytes
  std::optional<std::vector<PresetRow>> presets;
  std::vector<std::string> read_only;  // project-relative paths with "/", made read-only once written
  std::map<std::string, Value> variables;
  std::map<std::string, std::string> texts;
  std::vector<std::string> fail;
  std::vector<Step> steps;
  // The page's variables on this broker ("mqtt://HOST[:PORT][/PREFIX]"), but for its own "Ch-1." ones, which
  // `variables` gives; empty: every variable in memory, from `variables`.
  std::string broker;
};

// What the command line adds to a scenario.
struct RunOptions {
  std::string broker;         // over the scenario's, when given
  std::string mqtt_settings;  // the broker's settings file (PRESSIDOR_MQTT_SETTINGS otherwise)
};

// Checks and converts; throws ScenarioError naming the place of the first fault.
Scenario ParseScenario(const nlohmann::json& j);

// The project name as a relative path with "/"; throws ScenarioError for an empty, absolute or climbing name.
std::string ProjectRelativePath(const std::string& name, const std::string& where);

}  // namespace pressidor::run
