// variables.json: every variable the page reads or writes, for the panel and for each machine.

#include <algorithm>

#include "apps/check/project_facts.h"
#include "platform/failure.h"
#include "platform/memory/json_values.h"
#include "services/names.h"

namespace pressidor::check {

namespace {

const std::string kFile = kVariablesFile;
const std::string kDesignationPrefix = "parameter<.maschinenbez_";

// Looks up and tests values, turning each problem into a finding instead of an exception, so that
// one bad variable does not hide the next.
class Variables {
 public:
  Variables(const std::map<std::string, Value>& v, Findings& f) : values_(v), findings_(f) {}

  // The value, or none after an error saying that the page reads it and fails.
  const Value* Need(const std::string& name, const std::string& use) {
    // The pointer handed out leads into the map itself, so it holds only as long as the map is
    // neither replaced nor loses that entry.
    const auto it = values_.find(name);
    if (it != values_.end()) return &it->second;
    findings_.Error(kFile, 0, "\"" + name + "\"", "missing; the page " + use + " and reports a failure without it",
                    "add it to " + kFile);
    return nullptr;
  }

  // Tries the conversion and drops its result; a caller that needs the value converts again after
  // true. Only a Failure becomes a finding, any other exception passes through.
  template <class Convert>
  bool Converts(const std::string& name, const Value& v, Convert convert, const std::string& expected) {
    try {
      convert(v);
      return true;
    } catch (const Failure&) {
      findings_.Error(kFile, 0, "\"" + name + "\"", v.Debug() + " is not " + expected, "give it " + expected);
      return false;
    }
  }

  // Tests presence, type, length and elements in that order and stops at the first that fails, so
  // an array yields at most one finding.
  void Array(const std::string& name, const std::string& use) {
    const Value* v = Need(name, use);
    if (!v) return;
    if (!v->IsArray()) {
      findings_.Error(kFile, 0, "\"" + name + "\"", v->Debug() + " is not an array",
                      "give it an array of " + std::to_string(kGauges) + " numbers, one per gauge");
      return;
    }
    const auto& elements = v->Elements();
    if (elements.size() != static_cast<std::size_t>(kGauges)) {
      findings_.Error(
          kFile, 0, "\"" + name + "\"",
          "has " + std::to_string(elements.size()) + " elements where the page reads " + std::to_string(kGauges),
          "give it one number per gauge, " + std::to_string(kGauges) + " in all");
      return;
    }
    // The index in the finding counts from 0: "[0]" is the first element and "[7]" the last of the
    // eight.
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!Converts(
              name + "[" + std::to_string(i) + "]", elements[i], [](const Value& e) { return ToInt16(e); },
              "a whole number from -32768 to 32767"))
        return;
    }
  }

 private:
  // Both are references, so the map and the findings must outlive this object.
  const std::map<std::string, Value>& values_;
  Findings& findings_;
};

// Gives the N of a designation's name, or none for any other variable.
// "parameter<.maschinenbez_12>" has 27 characters and the prefix 24, so 27 - 24 - 1 = 2
// characters, "12", are cut out. The bare prefix ends in "_" and fails the test for ">", so the
// subtraction cannot go below zero.
std::optional<int> DesignationNumber(const std::string& name) {
  if (name.rfind(kDesignationPrefix, 0) != 0 || name.back() != '>') return std::nullopt;
  const std::string digits = name.substr(kDesignationPrefix.size(), name.size() - kDesignationPrefix.size() - 1);
  // At most four digits keep `stoi` within range and the machine loop in CheckVariables at 9999
  // turns or fewer, unless the count itself is higher.
  if (digits.empty() || digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(digits);
}

}  // namespace

void CheckVariables(Project& project, Findings& findings) {
  // Found as every project name, as the panel finds it: a symlink out of the project is refused.
  std::string file;
  try {
    file = project.directory.ProjectFilePath(kFile);
  } catch (const Failure& f) {
    findings.Error(kFile, 0, "", f.description, "");
    // Each early return leaves `variables` empty and no machines in the project; the later checks
    // have to cope with that, as CheckTexts does by testing `variables` first.
    return;
  }
  // With the error code the test does not throw: a file that cannot be examined counts as missing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    findings.Error(kFile, 0, "", "missing; the panel does not start without the page's variables",
                   "write the variables and their first values into " + kFile);
    return;
  }
  try {
    project.variables = LoadVariablesFile(file);
  } catch (const Failure& f) {
    findings.Error(kFile, 0, "", f.description, "write it as one JSON object of variable names and values");
    return;
  }
  // `values` and the pointers from Need refer to the map inside the project, so
  // `project.variables` must not be assigned again below.
  const auto& values = *project.variables;
  Variables v(values, findings);

  // Only its presence matters, since the page writes this one.
  v.Need(names::kOcxName, "writes its component name into it");
  if (const Value* level = v.Need(names::kPasswort, "reads the access level from it")) {
    // The conversion is tried first, so the ToInt16 below cannot throw out of the check. The same
    // pattern guards each value used further down.
    if (v.Converts(
            names::kPasswort, *level, [](const Value& x) { return ToInt16(x); }, "a whole number")) {
      const int n = ToInt16(*level);
      if (n < 0 || n > kTopLevel)
        findings.Warning(kFile, 0, "\"" + names::kPasswort + "\"",
                         "access level " + std::to_string(n) + " is outside 0 to 5, for which the level pictures exist",
                         "start the panel at a level from 0 to 5");
    }
  }
  if (const Value* width = v.Need(names::kAufloesung, "takes the screen width from it")) {
    if (v.Converts(
            names::kAufloesung, *width, [](const Value& x) { return ToInt16(x); }, "a whole number")) {
      const int w = ToInt16(*width);
      if (std::find(kWidths.begin(), kWidths.end(), w) == kWidths.end())
        findings.Warning(kFile, 0, "\"" + names::kAufloesung + "\"",
                         std::to_string(w) + " is no width the page is laid out for; it takes 1280",
                         "write 800, 1024 or 1280");
    }
  }
  if (const Value* arabic = v.Need(names::kArabisch, "reads the text direction from it"))
    v.Converts(
        names::kArabisch, *arabic, [](const Value& x) { return ToBool(x); }, "true or false");
  if (const Value* background = v.Need(names::kHintergrundgrafik, "reads whether to show the background picture")) {
    if (v.Converts(
            names::kHintergrundgrafik, *background, [](const Value& x) { return ToBool(x); }, "true or false"))
      project.background = ToBool(*background);
  }

  // Stays 0 when the number is missing or does not convert; the machines are then found by their
  // designations alone.
  int count = 0;
  if (const Value* n = v.Need(names::kMaschinenanzahl, "reads the number of machines from it")) {
    if (v.Converts(
            names::kMaschinenanzahl, *n, [](const Value& x) { return ToInt16(x); }, "a whole number"))
      count = ToInt16(*n);
  }
  // Goes by the count and not by the machines found; KeysOf takes from it whether F9 needs a
  // caption.
  project.several_machines = count > 1;

  // Machines are those counted and those with a designation, whichever reaches further.
  int last = count;
  // With a count of 2 and designations 1, 2 and 4, `last` becomes 4: machine 3 is passed over
  // silently, and machine 4 gets a warning but is checked like the others. With a count of 0 or
  // less and no designations the loop below does not run.
  for (const auto& [name, value] : values)
    if (const auto n = DesignationNumber(name)) last = std::max(last, *n);
  for (int m = 1; m <= last; ++m) {
    const std::string designation = names::Maschinenbez(m);
    const auto it = values.find(designation);
    // A designation that is absent, does not convert or is empty text ends up as the same empty
    // name. That is an error only within the count.
    std::string name;
    try {
      if (it != values.end()) name = ToStr(it->second);
    } catch (const Failure&) {
    }
    if (name.empty()) {
      if (m <= count)
        findings.Error(kFile, 0, "\"" + designation + "\"",
                       "machine " + std::to_string(m) + " of " + std::to_string(count) + " has no designation",
                       "give it the machine's name, as its variables and preset rows spell it");
      continue;
    }
    if (m > count)
      findings.Warning(kFile, 0, "\"" + designation + "\"",
                       "machine " + std::to_string(m) + " lies beyond \"" + names::kMaschinenanzahl + "\" (" +
                           std::to_string(count) + ")",
                       "raise the count or remove the machine");
    // The negative-range flags start as false, and a flag that is missing or does not convert
    // leaves its gauge so.
    Machine machine{m, name, {}};
    for (int g = 1; g <= kGauges; ++g) {
      const std::string flag = names::NegativeRangeFlag(m, g);
      if (const Value* f = v.Need(flag, "reads whether the gauge's range is negative from it")) {
        if (v.Converts(
                flag, *f, [](const Value& x) { return ToBool(x); }, "true or false"))
          machine.negative_range[static_cast<std::size_t>(g - 1)] = ToBool(*f);
      }
    }
    // These names are built from the designation, not from the number, so a designation spelled
    // differently from the variables shows up here as missing arrays.
    v.Array(names::ActualArray(name), "shows the actual values from it");
    v.Array(names::LimitArray(name), "shows the limits from it");
    v.Array(names::SetpointArray(name), "reads and writes the setpoints in it");
    v.Need(names::ChangeSignal(name), "signals accepted setpoints in it");
    // Added even when its variables gave findings, so that the later checks still cover it. As `m`
    // rises, the list stays sorted by number.
    project.machines.push_back(machine);
  }

  if (const Value* current = v.Need(names::kAktuelleMaschine, "reads the machine to show from it")) {
    if (v.Converts(
            names::kAktuelleMaschine, *current, [](const Value& x) { return ToInt16(x); }, "a whole number")) {
      const int m = ToInt16(*current);
      // Compares with the machines collected above, including those beyond the count: in the
      // example of 1, 2 and 4, a current machine of 4 passes and 3 is an error.
      const bool known = std::any_of(project.machines.begin(), project.machines.end(),
                                     [&](const Machine& machine) { return machine.number == m; });
      if (!known)
        findings.Error(kFile, 0, "\"" + names::kAktuelleMaschine + "\"",
                       "machine " + std::to_string(m) + " has no designation, so the panel does not start",
                       "name a machine from 1 to " + std::to_string(std::max(count, 1)));
    }
  }
}

}  // namespace pressidor::check
