// Every text key the page uses, in every language under texts/.

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "apps/check/project_facts.h"
#include "apps/check/texts_document.h"
#include "services/names.h"

namespace pressidor::check {

namespace {

namespace fs = std::filesystem;

// The list depends on the machines and their footers, not on a language, so CheckTexts builds it
// once and holds every language against it. Each key carries its use, for the findings to name.
std::vector<TextKey> KeysOf(const Project& project) {
  std::vector<TextKey> keys;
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
      // in_use counts from 0, the keys from 1. A machine without an entry in the footer facts has
      // no key in use, which leaves F4, F5 and F6, and F9 if there are several machines.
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

// Also fills project.languages, from which CheckStart looks for the help pages, so it must run
// before CheckStart.
void CheckTexts(Project& project, Findings& findings) {
  // The panel finds texts\<language>.json through the project's names: in any letter case, never outside it.
  fs::path dir;
  // On a Failure dir stays empty, the loop below finds no language, and the missing start language
  // is reported.
  try {
    dir = project.directory.ProjectFilePath(kTextsFolder);
  } catch (const Failure&) {
  }
  std::map<std::string, fs::path> languages;  // by the language in upper case
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !dir.empty() && !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Of two files that differ in letter case alone, such as en.json and EN.json, emplace keeps
    // the one found first, and the other is not checked.
    if (UpperCase(path.extension().string()) == ".JSON" && it->is_regular_file())
      languages.emplace(UpperCase(path.stem().string()), path);
  }
  // Takes the file's own spelling, not the upper-case key, because CheckStart builds the name of
  // the help page from it.
  for (const auto& language : languages) project.languages.push_back(language.second.stem().string());

  // Stays false when the variable is absent or is no truth value, so the start language is then
  // chosen as for a project not in Arabic.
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

  const std::vector<TextKey> keys = KeysOf(project);
  // Runs even when the start language is missing, so the other languages are still checked.
  for (const auto& language : languages) {
    const fs::path& path = language.second;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    CheckTextsDocument(project.Relative(path), text.str(), keys, findings);
  }
}

}  // namespace pressidor::check
