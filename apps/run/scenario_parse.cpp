// Checks a scenario completely before anything runs, so that a typo costs an
// error message naming its place and not a half-run project.

#include <algorithm>
#include <limits>
#include <set>

#include "apps/run/scenario.h"
#include "apps/run/scenario_model.h"
#include "control/design_layout.h"
#include "platform/memory/json_values.h"
#include "platform/mqtt/mqtt_settings.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/preset_schema.h"
#include "platform/recording/recording_platform.h"

namespace pressidor::run {

namespace {

using nlohmann::json;

// The longest name of one file or folder the project's file systems take (NAME_MAX on Linux).
constexpr std::size_t kMostNameBytes = 255;

// Puts the place in front of the message and throws. Being noreturn, it lets checks such as
// AnyValue and Bytes end in it without a return value, and code after a failed check may rely on
// the checked condition, as with the dereferenced iterators and optionals below.
[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw ScenarioError(where + ": " + what);
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The page's children by full name, with what each kind offers.
struct ChildInfo {
  ChildKind kind;
  MemberSet members;
};

// Built once from the design layout, at the first call, and not changed afterwards. FindChild
// hands out pointers into this map, so they stay valid for the rest of the program.
const std::map<std::string, ChildInfo>& Children() {
  static const std::map<std::string, ChildInfo> children = [] {
    std::map<std::string, ChildInfo> out;
    for (const ChildDesign& d : DesignLayout()) {
      // A font name that is null or empty counts as no font, and RecordingMembers gets that answer
      // when it lists what the child offers.
      const bool has_font = d.font_name && *d.font_name;
      out.emplace(d.FullName(), ChildInfo{d.kind, RecordingMembers(d.kind, has_font)});
    }
    return out;
  }();
  return children;
}

// The child, or for a family name such as "Tacho" its first element, which has the members of them all.
const ChildInfo* FindChild(const std::string& name, bool family) {
  // The exact name wins. For a family, the character right after the name must be an opening
  // bracket: "Tacho" finds "Tacho(0)" but would pass over a longer name that merely begins with
  // the same letters. Without the family flag, an unnumbered name of a numbered child gives null.
  const auto& children = Children();
  if (const auto it = children.find(name); it != children.end()) return &it->second;
  if (family)
    for (const auto& [full, info] : children)
      if (full.size() > name.size() && full.compare(0, name.size(), name) == 0 && full[name.size()] == '(')
        return &info;
  return nullptr;
}

// Refuses at the first key outside the allowed list, so a misspelt optional key is reported
// instead of being silently left at its default.
void CheckKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
      Refuse(where, "unknown key " + Quoted(it.key()));
}

// Gives a reference into the object, which must therefore outlive the result. A key that is
// present with null passes here and is left to the type check that follows.
const json& Required(const json& object, const char* key, const std::string& where) {
  if (!object.contains(key)) Refuse(where, std::string("missing ") + Quoted(key));
  return object.at(key);
}

std::string String(const json& j, const std::string& where) {
  if (!j.is_string()) Refuse(where, std::string("expected a string, not ") + j.dump());
  return j.get<std::string>();
}

bool Boolean(const json& j, const std::string& where) {
  if (!j.is_boolean()) Refuse(where, std::string("expected true or false, not ") + j.dump());
  return j.get<bool>();
}

double Number(const json& j, const std::string& where) {
  if (!j.is_number()) Refuse(where, std::string("expected a number, not ") + j.dump());
  return j.get<double>();
}

// Takes integers alone: 3 passes, 3.0 is refused because JSON reads it as a floating-point number.
// Both bounds are inclusive. The cast of hi for the unsigned comparison needs hi to be zero or
// more.
std::int64_t Whole(const json& j, const std::string& where, std::int64_t lo, std::int64_t hi) {
  if (!j.is_number_integer() && !j.is_number_unsigned())
    Refuse(where, std::string("expected a whole number, not ") + j.dump());
  // Compared as unsigned first, because a number above the signed 64-bit range would turn negative
  // in the conversion below and could then pass as within the bounds.
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
    Refuse(where, j.dump() + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  const auto n = j.get<std::int64_t>();
  if (n < lo || n > hi) Refuse(where, j.dump() + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  return n;
}

// The range is checked before the cast, so the narrowing cannot change the number: 32767 passes,
// 32768 is refused.
std::int16_t Int16(const json& j, const std::string& where) {
  return static_cast<std::int16_t>(
      Whole(j, where, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The value conversion reports its faults as Failure. They are turned into a ScenarioError here,
// so that callers of the parser meet one kind of exception with the place in front.
Value AnyValue(const json& j, const std::string& where) {
  try {
    return ValueFromJson(j, where);
  } catch (const Failure& f) {
    Refuse(where, f.description);
  }
}

// Arrays and objects are turned away before the conversion, for places that hold one value, such
// as a preset column or a method argument.
Value Scalar(const json& j, const std::string& where) {
  if (j.is_array() || j.is_object()) Refuse(where, "expected a single value, not " + j.dump());
  return AnyValue(j, where);
}

// A string is taken byte for byte as the file's content. The object form must have base64 as its
// sole key, so an extra key beside it is refused too. A base64 entry that is not a string is
// reported by String under the same ".base64" place.
std::string Bytes(const json& j, const std::string& where) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_object() && j.size() == 1 && j.contains("base64")) {
    try {
      return Base64Decode(String(j.at("base64"), where + ".base64"));
    } catch (const Failure& f) {
      Refuse(where + ".base64", f.description);
    }
  }
  Refuse(where, "expected the file's text or {\"base64\": \"...\"}");
}

// A failure name the injector understands and whose child and member exist.
void CheckFailureName(const std::string& what, const std::string& where) {
  std::string why;
  const auto target = Recorder::ParseName(what, &why);
  if (!target) Refuse(where, Quoted(what) + ": " + why);
  // File targets and the variable service are accepted once the name parses; their members are not
  // looked up. Other targets are searched among the services first and then among the children,
  // where a family name is allowed.
  if (target->file || target->object == "HmiVariables") return;
  const auto& services = RecordingServiceMembers();
  if (const auto s = services.find(target->object); s != services.end()) {
    if (std::find(s->second.begin(), s->second.end(), target->member) == s->second.end())
      Refuse(where, Quoted(what) + ": " + target->object + " has no member " + Quoted(target->member));
    return;
  }
  const ChildInfo* child = FindChild(target->object, target->object_family);
  if (!child) Refuse(where, Quoted(what) + ": no child or service " + Quoted(target->object));
  if (!child->members.Has(target->member))
    Refuse(where, Quoted(what) + ": " + target->object + " has no member " + Quoted(target->member));
  // TasteFarbeLesen is not looked for in the keyed list alone: it is named here as well, so that a
  // key number may follow it. The number stays optional for keyed members; if given, it must lie
  // from 1 to 11.
  const bool keyed = std::find(child->members.keyed.begin(), child->members.keyed.end(), target->member) !=
                         child->members.keyed.end() ||
                     target->member == "TasteFarbeLesen";
  if (target->index && !keyed) Refuse(where, Quoted(what) + ": " + target->member + " takes no key number");
  if (target->index && (*target->index < 1 || *target->index > 11))
    Refuse(where, Quoted(what) + ": key numbers run from 1 to 11");
}

// "Sollwert(2).Value" or "Fußzeile.TasteFarbe(3)".
void ParseProperty(const std::string& property, const std::string& where, Step& step) {
  const std::size_t dot = property.find('.');
  if (dot == std::string::npos) Refuse(where, Quoted(property) + ": expected CHILD.MEMBER such as 'Sollwert(2).Value'");
  step.child = property.substr(0, dot);
  step.member = property.substr(dot + 1);
  const ChildInfo* child = FindChild(step.child, false);
  if (!child) Refuse(where, Quoted(property) + ": no child " + Quoted(step.child));
  if (!step.member.empty() && step.member.back() == ')') {
    // For "TasteFarbe(3)" the bracket is at 10 and the length is 13, so 13 - 10 - 2 = 1 character
    // is taken, "3"; the key becomes 3 and the member is cut back to "TasteFarbe". A closing
    // bracket without an opening one leaves the digits empty and is refused.
    const std::size_t open = step.member.find('(');
    const std::string digits =
        open == std::string::npos ? "" : step.member.substr(open + 1, step.member.size() - open - 2);
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
      Refuse(where, Quoted(property) + ": bad key number");
    // At most two digits get this far, so the conversion cannot overflow. The range is checked
    // further down, once it is known whether the member is keyed.
    step.key = std::stoi(digits);
    step.member.erase(open);
  }
  const auto& m = child->members;
  // Checked after the key number has been cut off, because the lists hold bare member names. A
  // keyed member written without a number still has key 0 and is refused by the range test.
  const bool keyed = std::find(m.keyed.begin(), m.keyed.end(), step.member) != m.keyed.end();
  const bool plain = std::find(m.properties.begin(), m.properties.end(), step.member) != m.properties.end();
  if (!keyed && !plain) Refuse(where, Quoted(property) + ": " + step.child + " has no property " + Quoted(step.member));
  if (keyed && (step.key < 1 || step.key > 11))
    Refuse(where,
           Quoted(property) + ": " + step.member + " needs a key number 1 to 11, as in '" + step.member + "(3)'");
  if (plain && step.key != 0) Refuse(where, Quoted(property) + ": " + step.member + " takes no key number");
}

// One callable method: the name as written in a scenario, the value the runner switches on, and
// one letter per argument. The letters decide how ParseStep converts the arguments, so their
// number and order must match what Run::Call reads from step.args.
struct MethodShape {
  const char* name;
  Method method;
  std::vector<char> args;  // 'b' boolean, 'v' a single value, 'i' 16-bit whole number
};

const std::vector<MethodShape>& Methods() {
  static const std::vector<MethodShape> methods = {
      {"FußzeileFreigabe", Method::FußzeileFreigabe, {'b'}},
      {"Rahmen", Method::Rahmen, {'v', 'v', 'v', 'i'}},
      {"IniLesen", Method::IniLesen, {}},
      {"IniSchreiben", Method::IniSchreiben, {}},
      {"EingabeDarstellen", Method::EingabeDarstellen, {'b'}},
      {"WerteLesen", Method::WerteLesen, {}},
      {"WerteSchreiben", Method::WerteSchreiben, {}},
      {"SeiteWechseln", Method::SeiteWechseln, {}},
  };
  return methods;
}

// Looks the name up among the events first, then among the other actions, and fills just the
// fields that kind of step uses; the rest keep the defaults of Step. The labels set belongs to the
// caller and gathers snapshot labels across all steps.
Step ParseStep(const json& j, const std::string& where, std::set<std::string>& labels) {
  using K = Step::Kind;
  using E = EventKind;
  // Steps that raise an event of the page or of a child; a click's target picks its event below.
  static const std::map<std::string, EventKind> events = {
      {"create", E::UserControl_Initialize},
      {"show", E::UserControl_Show},
      {"resize", E::UserControl_Resize},
      {"tick", E::Timer_Timer},
      {"terminate", E::UserControl_Terminate},
      {"click", E::Sollwert_MouseDown},
      {"mask_change", E::Eingabemaske_EingabeAenderung},
      {"mask_finished", E::Eingabemaske_Eingabefertig},
      {"ini_finished", E::IniEingabe_EingabeFertig},
      {"ini_lost_focus", E::IniEingabe_LostFocus},
      {"key", E::Fußzeile_TasteClick},
      {"answer", E::Variablen_Quittung},
  };
  static const std::map<std::string, K> actions = {
      {"call", K::Call}, {"set", K::Set},   {"set_variable", K::SetVariable},
      {"fail", K::Fail}, {"heal", K::Heal}, {"snapshot", K::Snapshot},
      {"wait", K::Wait},
  };
  static const std::map<std::string, EventKind> click_targets = {
      {"Sollwert", E::Sollwert_MouseDown},
      {"Einheit", E::Einheit_MouseDown},
      {"BeschriftungGrenzwert", E::BeschriftungGrenzwert_MouseDown},
  };
  // A step without arguments may be written as its bare name.
  const json object = j.is_string() ? json{{"do", j}} : j;
  // This is a copy held for the whole call, so the references that arg returns stay valid until
  // the step is finished. A bare "show" has already become {"do": "show"} and takes the same path.
  if (!object.is_object()) Refuse(where, "expected a step such as {\"do\": \"show\"} or \"show\"");
  const std::string name = String(Required(object, "do", where), where + ".do");
  auto arg = [&](const char* key) -> const json& { return Required(object, key, where); };
  auto at = [&](const char* key) { return where + "." + key; };
  Step step;
  if (const auto event = events.find(name); event != events.end()) {
    step.kind = K::Event;
    ChildEvent& e = step.event;
    e = ChildEvent(event->second);
    switch (e.kind) {
      case E::UserControl_Resize:
        CheckKeys(object, where, {"do", "width", "height"});
        step.width_twips = static_cast<float>(Number(arg("width"), at("width")));
        step.height_twips = static_cast<float>(Number(arg("height"), at("height")));
        break;
      // Without a count the tick is raised once. A count of 0 is allowed and raises nothing, since
      // the runner loops count times.
      case E::Timer_Timer:
        CheckKeys(object, where, {"do", "count"});
        if (object.contains("count")) step.count = static_cast<int>(Whole(object.at("count"), at("count"), 0, 100000));
        break;
      // Stands for every click: the table entry is a placeholder, and the target replaces it with
      // the matching MouseDown event. Target and index are required; button falls back to 1, while
      // shift, x and y keep the defaults of ChildEvent when left out.
      case E::Sollwert_MouseDown: {
        CheckKeys(object, where, {"do", "target", "index", "button", "shift", "x", "y"});
        const std::string target = String(arg("target"), at("target"));
        const auto kind = click_targets.find(target);
        if (kind == click_targets.end())
          Refuse(at("target"), "unknown target " + Quoted(target) + " (Sollwert, Einheit or BeschriftungGrenzwert)");
        e.kind = kind->second;
        e.index = Int16(arg("index"), at("index"));
        e.button = object.contains("button") ? Int16(object.at("button"), at("button")) : 1;
        if (object.contains("shift")) e.shift = Int16(object.at("shift"), at("shift"));
        if (object.contains("x")) e.x = static_cast<float>(Number(object.at("x"), at("x")));
        if (object.contains("y")) e.y = static_cast<float>(Number(object.at("y"), at("y")));
        break;
      }
      case E::Fußzeile_TasteClick:
        CheckKeys(object, where, {"do", "number"});
        e.key = Int16(arg("number"), at("number"));
        break;
      // The remaining events carry no data, so any key besides "do" is refused.
      default: CheckKeys(object, where, {"do"}); break;
    }
    return step;
  }
  const auto action = actions.find(name);
  if (action == actions.end()) Refuse(where + ".do", "unknown step " + Quoted(name));
  step.kind = action->second;
  switch (step.kind) {
    case K::Event: break;
    case K::Call: {
      CheckKeys(object, where, {"do", "method", "args"});
      const std::string method = String(arg("method"), at("method"));
      const auto m =
          std::find_if(Methods().begin(), Methods().end(), [&](const MethodShape& s) { return method == s.name; });
      if (m == Methods().end()) Refuse(at("method"), "unknown method " + Quoted(method));
      step.method = m->method;
      // Missing args count as an empty array, so a method without parameters can be called by name
      // alone. One with parameters then fails the count below.
      const json args = object.contains("args") ? object.at("args") : json::array();
      if (!args.is_array()) Refuse(at("args"), "expected an array");
      // An exact match is needed: the loop indexes the shape's letters by argument position, and
      // the runner later reads the arguments by fixed positions.
      if (args.size() != m->args.size())
        Refuse(at("args"),
               method + " takes " + std::to_string(m->args.size()) + " arguments, not " + std::to_string(args.size()));
      for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string w = at("args") + "[" + std::to_string(i) + "]";
        switch (m->args[i]) {
          case 'b': step.args.push_back(Value::Boolean(Boolean(args[i], w))); break;
          case 'i': step.args.push_back(Value::Integer(Int16(args[i], w))); break;
          default: step.args.push_back(Scalar(args[i], w)); break;
        }
      }
      break;
    }
    case K::Set:
      CheckKeys(object, where, {"do", "property", "value"});
      ParseProperty(String(arg("property"), at("property")), at("property"), step);
      step.value = AnyValue(arg("value"), at("value"));
      break;
    case K::SetVariable:
      CheckKeys(object, where, {"do", "name", "value"});
      step.name = String(arg("name"), at("name"));
      step.value = AnyValue(arg("value"), at("value"));
      break;
    // Both steps keep the failure name as written; the runner hands that same text to the recorder
    // to set or lift the failure.
    case K::Fail:
    case K::Heal:
      CheckKeys(object, where, {"do", "what"});
      step.name = String(arg("what"), at("what"));
      CheckFailureName(step.name, at("what"));
      break;
    case K::Wait: {
      CheckKeys(object, where, {"do", "ms", "variable", "element", "value", "until", "timeout_ms"});
      // Adds the three presence tests as 0 or 1. A step with "variable" and "until" gives 2, one
      // with just "timeout_ms" gives 0, and both are refused, so exactly one form is left for the
      // branches below.
      const int ways = object.contains("ms") + object.contains("variable") + object.contains("until");
      if (ways != 1) Refuse(where, "a wait names one of 'ms', 'variable' (with 'value') or 'until'");
      if (object.contains("ms")) {
        if (object.contains("timeout_ms") || object.contains("element") || object.contains("value"))
          Refuse(where, "a wait for 'ms' takes nothing else");
        // Up to 3600000 ms, one hour. With 0 the runner raises the answer event and goes on
        // without sleeping.
        step.wait_ms = static_cast<int>(Whole(object.at("ms"), at("ms"), 0, 3600000));
        break;
      }
      // Read before the two remaining forms split, since both share it. Left out, the 10000 ms of
      // Step apply.
      if (object.contains("timeout_ms"))
        step.timeout_ms = static_cast<int>(Whole(object.at("timeout_ms"), at("timeout_ms"), 0, 3600000));
      if (object.contains("until")) {
        if (object.contains("element") || object.contains("value")) Refuse(where, "a wait 'until' takes no value");
        if (String(object.at("until"), at("until")) != "answered")
          Refuse(at("until"), "expected \"answered\": the page's change on its way has its answer");
        step.until_answered = true;
        break;
      }
      // The variable form requires a value, which may be an array; the element is optional and
      // picks one entry of the variable to compare with it. The name is not checked for existence
      // here, and a failing read during the run counts as not yet met.
      step.name = String(arg("variable"), at("variable"));
      step.value = AnyValue(arg("value"), at("value"));
      if (object.contains("element"))
        step.element = static_cast<int>(Whole(object.at("element"), at("element"), 0, 65535));
      break;
    }
    case K::Snapshot:
      CheckKeys(object, where, {"do", "label"});
      step.name = String(arg("label"), at("label"));
      // Labels are the keys of the result's snapshots object, so a second use would overwrite the
      // first snapshot.
      if (!labels.insert(step.name).second) Refuse(at("label"), "the label " + Quoted(step.name) + " is used twice");
      break;
  }
  return step;
}

PresetRow ParsePreset(const json& j, const std::string& where) {
  if (!j.is_object()) Refuse(where, "expected an object of column -> value");
  // Starts with Null in all columns and fills those given by their position in kPresetColumns. A
  // value for the third column lands in row[2] whatever the order of the keys, and an empty object
  // gives a row of Nulls.
  PresetRow row(kPresetColumns.size(), Value::Null());
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto column = std::find_if(kPresetColumns.begin(), kPresetColumns.end(),
                                     [&](const PresetColumn& c) { return it.key() == c.name; });
    if (column == kPresetColumns.end()) {
      std::string names;
      for (const auto& c : kPresetColumns) names += std::string(names.empty() ? "" : ", ") + c.name;
      Refuse(where, "unknown column " + Quoted(it.key()) + " (the columns are " + names + ")");
    }
    row[static_cast<std::size_t>(column - kPresetColumns.begin())] = Scalar(it.value(), where + "." + it.key());
  }
  return row;
}

// Reads the address into settings that are then dropped. Nothing is connected, so this finds a
// malformed address but not a broker that is out of reach.
void CheckBroker(const std::string& url, const std::string& where) {
  try {
    mqtt::MqttSettings settings;
    mqtt::ApplyUrl(settings, url);
  } catch (const Failure& f) {
    Refuse(where, f.description);
  }
}

// The name becomes both a folder and a file name in the project, hence the ban on separators, on
// "." and ".." and on the other listed characters.
void CheckComponent(const std::string& name, const std::string& where) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:*?\"<>|") != std::string::npos ||
      name.find('\0') != std::string::npos)
    Refuse(where, Quoted(name) + " is no component name (a file name without directory)");
  // Its preset database is "<name>.mdb".
  if (name.size() + 4 > kMostNameBytes)
    Refuse(where, "a component name of more than " + std::to_string(kMostNameBytes - 4) + " bytes");
}

}  // namespace

// Cuts the name at either kind of slash and joins the parts with "/": "Standard\service_1280.bmp"
// becomes "Standard/service_1280.bmp". Upper and lower case are kept. A result passed in again
// comes back unchanged, so the runner can call this once more on checked names.
std::string ProjectRelativePath(const std::string& name, const std::string& where) {
  if (name.empty()) Refuse(where, "an empty file name");
  if (name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
    Refuse(where, Quoted(name) + " is absolute; project names are relative to the project");
  std::string out;
  std::size_t start = 0;
  // The comparison includes the end of the name so that a trailing slash is noticed: for "a/" the
  // second round starts at 2, the length, finds an empty part and refuses. For a normal ending,
  // start moves to one past the length and the loop stops.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos)
      Refuse(where, Quoted(name) + " has an empty, '.' or '..' part");
    if (part.size() > kMostNameBytes)
      Refuse(where, "a part of more than " + std::to_string(kMostNameBytes) + " bytes, which no file system takes");
    out += (out.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return out;
}

// The order matters: the component name gives the database path, and the files and presets must be
// known before read_only and the folder check can compare against them. The first fault found ends
// the parsing.
Scenario ParseScenario(const json& j) {
  if (!j.is_object()) Refuse("scenario", "expected a JSON object");
  CheckKeys(j, "scenario",
            {"component", "twips_per_pixel", "entry_permitted", "files", "presets", "read_only", "variables", "texts",
             "fail", "steps", "broker"});
  Scenario s;
  if (j.contains("component")) s.component = String(j.at("component"), "component");
  CheckComponent(s.component, "component");
  if (j.contains("twips_per_pixel")) {
    const double t = Number(j.at("twips_per_pixel"), "twips_per_pixel");
    // Written as a negated range so that a value that is not a number, for which every comparison
    // is false, is refused as well.
    if (!(t > 0 && t <= 1440)) Refuse("twips_per_pixel", "expected a number above 0 and at most 1440");
    s.twips_per_pixel = static_cast<float>(t);
  }
  if (j.contains("entry_permitted")) s.entry_permitted = Boolean(j.at("entry_permitted"), "entry_permitted");

  std::set<std::string> paths;
  if (j.contains("files")) {
    const json& files = j.at("files");
    if (!files.is_object()) Refuse("files", "expected an object of project name -> content");
    for (auto it = files.begin(); it != files.end(); ++it) {
      const std::string where = "files." + it.key();
      const std::string path = ProjectRelativePath(it.key(), where);
      // Compares the normalised paths, so "a\b" and "a/b" count as the same file. The list itself
      // keeps the name as written, and the runner normalises it again when writing.
      if (!paths.insert(path).second) Refuse(where, "the file is given twice");
      s.files.emplace_back(it.key(), Bytes(it.value(), where));
    }
  }
  if (j.contains("presets")) {
    const json& presets = j.at("presets");
    if (!presets.is_array()) Refuse("presets", "expected an array of rows");
    std::vector<PresetRow> rows;
    for (std::size_t i = 0; i < presets.size(); ++i)
      rows.push_back(ParsePreset(presets[i], "presets[" + std::to_string(i) + "]"));
    // An empty array still sets the optional, so a database without rows is created; leaving
    // "presets" out means no database at all.
    s.presets = std::move(rows);
    const std::string db = s.component + "/" + s.component + ".mdb";
    if (paths.count(db)) Refuse("presets", "the database file is also given under files");
  }
  if (j.contains("read_only")) {
    const json& read_only = j.at("read_only");
    if (!read_only.is_array()) Refuse("read_only", "expected an array of project names");
    const std::string db = s.component + "/" + s.component + ".mdb";
    for (std::size_t i = 0; i < read_only.size(); ++i) {
      const std::string where = "read_only[" + std::to_string(i) + "]";
      const std::string path = ProjectRelativePath(String(read_only[i], where), where);
      if (!paths.count(path) && !(s.presets && path == db))
        Refuse(where, Quoted(read_only[i].get<std::string>()) + " is neither under files nor the preset database");
      // Stored in normalised form, unlike the names under files, because the runner appends it to
      // the project directory directly.
      s.read_only.push_back(path);
    }
  }
  // A file where another needs its folder, the database and the project.json the runner writes among them: no
  // project holds both.
  std::set<std::string> places = paths;
  // The database and project.json join the set because the runner can write them too. A
  // project.json already given under files makes no second entry.
  if (s.presets) places.insert(s.component + "/" + s.component + ".mdb");
  places.insert("project.json");
  // The set is sorted, so one lookup is enough: if anything begins with "a/", the first entry not
  // below "a/" does. For the file "a", "a/b.txt" is a clash, while "ab.txt" is not, thanks to the
  // added slash.
  for (const std::string& place : places)
    if (const auto inside = places.lower_bound(place + "/");
        inside != places.end() && inside->rfind(place + "/", 0) == 0)
      Refuse("files", Quoted(place) + " is a file, and " + Quoted(*inside) + " needs it as a folder");
  // The runner writes entry_permitted into a project.json of its own just when the scenario gives
  // none, so the setting would have no effect beside a given file.
  if (paths.count("project.json") && s.entry_permitted)
    Refuse("entry_permitted", "the project's project.json is given under files; set entry_permitted there");
  // Checked even when the command line names another broker, since RunScenario puts that one in
  // place after parsing.
  if (j.contains("broker")) {
    s.broker = String(j.at("broker"), "broker");
    CheckBroker(s.broker, "broker");
  }
  if (j.contains("variables")) {
    const json& vars = j.at("variables");
    if (!vars.is_object()) Refuse("variables", "expected an object of variable name -> value");
    for (auto it = vars.begin(); it != vars.end(); ++it)
      s.variables[it.key()] = AnyValue(it.value(), "variables." + it.key());
  }
  if (j.contains("texts")) {
    const json& texts = j.at("texts");
    if (!texts.is_object()) Refuse("texts", "expected an object of text key -> text");
    for (auto it = texts.begin(); it != texts.end(); ++it) s.texts[it.key()] = String(it.value(), "texts." + it.key());
  }
  if (j.contains("fail")) {
    const json& fail = j.at("fail");
    if (!fail.is_array()) Refuse("fail", "expected an array of failure names");
    for (std::size_t i = 0; i < fail.size(); ++i) {
      const std::string where = "fail[" + std::to_string(i) + "]";
      s.fail.push_back(String(fail[i], where));
      CheckFailureName(s.fail.back(), where);
    }
  }
  if (j.contains("steps")) {
    const json& steps = j.at("steps");
    if (!steps.is_array()) Refuse("steps", "expected an array of steps");
    // One set for the whole list, so labels must differ across all steps of the scenario.
    std::set<std::string> labels;
    for (std::size_t i = 0; i < steps.size(); ++i)
      s.steps.push_back(ParseStep(steps[i], "steps[" + std::to_string(i) + "]", labels));
  }
  return s;
}

}  // namespace pressidor::run
