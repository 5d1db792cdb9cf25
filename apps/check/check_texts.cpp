// Every text key the page uses, in every language under texts/.

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "apps/check/project_facts.h"
#include "platform/bounded_json.h"
#include "services/names.h"

namespace pressidor::check {

namespace {

namespace fs = std::filesystem;

struct Key {
  std::string key, use;
};

std::vector<Key> KeysOf(const Project& project) {
  std::vector<Key> keys;
  const std::string c = kComponentName;
  keys.push_back({names::LimitCaptionTextKey(c), "caption of the limit labels"});
  keys.push_back({names::UnitTextKey(c), "unit of the dials"});
  keys.push_back({names::kEntryRefusedTextKey, "message when setpoint entry is not permitted"});
  for (const Machine& m : project.machines) {
    keys.push_back({names::HeadingTextKey(c, m.name), "heading of " + m.Label()});
    for (int g = 1; g <= kGauges; ++g)
      keys.push_back(
          {names::GaugeCaptionTextKey(c, m.name, g), "caption of gauge " + DecimalText(g) + " of " + m.Label()});
    // The caption of each key that shows: those in use, service, paging and, with several machines, the
    // machine key.
    const auto in_use =
        project.footer.in_use.count(m.number) ? project.footer.in_use.at(m.number) : std::array<bool, kIniFooterKeys>{};
    for (int k = 1; k <= kIniFooterKeys; ++k) {
      const bool shown =
          in_use[static_cast<std::size_t>(k - 1)] || k == 4 || k == 5 || k == 6 || (k == 9 && project.several_machines);
      if (shown)
        keys.push_back({DecimalText(names::KeyTextNumber(m.number, k)),
                        "caption of footer key F" + DecimalText(k) + " of " + m.Label()});
    }
  }
  return keys;
}

}  // namespace

void CheckTexts(Project& project, Findings& findings) {
  // The panel finds texts\<language>.json through the project's names: in any letter case, never outside it.
  fs::path dir;
  try {
    dir = project.directory.ProjectFilePath(kTextsFolder);
  } catch (const Failure&) {
  }
  std::map<std::string, fs::path> languages;  // by the language in upper case
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !dir.empty() && !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (UpperCase(path.extension().string()) == ".JSON" && it->is_regular_file())
      languages.emplace(UpperCase(path.stem().string()), path);
  }
  for (const auto& language : languages) project.languages.push_back(language.second.stem().string());

  bool arabic = false;
  if (project.variables) {
    const auto a = project.variables->find(names::kArabisch);
    try {
      arabic = a != project.variables->end() && ToBool(a->second);
    } catch (const Failure&) {
    }
  }
  const std::string first = project_files::StartLanguage(arabic);
  if (!languages.count(UpperCase(first)))
    findings.Error(std::string(kTextsFolder) + "/" + first + ".json", 0, "",
                   "missing; the panel starts in this language and refuses a project without its texts",
                   "add the texts of the language '" + first + "'");

  const std::vector<Key> keys = KeysOf(project);
  for (const auto& language : languages) {
    const fs::path& path = language.second;
    const std::string file = project.Relative(path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json json;
    try {
      json = ParseJson(text.str());
    } catch (const JsonTooDeep& e) {
      findings.Error(file, 0, "", std::string(e.what()) + ", so the panel refuses the file",
                     "write one JSON object of text keys and texts");
      continue;
    } catch (const nlohmann::json::exception& e) {
      findings.Error(file, 0, "", std::string("not valid JSON: ") + e.what(),
                     "write one JSON object of text keys and texts");
      continue;
    }
    if (!json.is_object()) {
      findings.Error(file, 0, "", "not a JSON object", "write one JSON object of text keys and texts");
      continue;
    }
    bool usable = true;
    for (const auto& [key, value] : json.items()) {
      if (value.is_string()) continue;
      findings.Error(file, 0, "\"" + key + "\"",
                     "the text is " + value.dump() + ", not a string, so the panel refuses the file",
                     "write the text in double quotes");
      usable = false;
    }
    if (!usable) continue;
    for (const Key& k : keys) {
      if (json.contains(k.key)) continue;
      const std::string instead = k.key[0] == '@'                        ? "the key itself"
                                  : k.key == names::kEntryRefusedTextKey ? "the number " + k.key
                                                                         : "no caption";
      findings.Error(file, 0, "\"" + k.key + "\"", "missing: the " + k.use + " shows " + instead,
                     "add the text in this language");
    }
  }
}

}  // namespace pressidor::check
