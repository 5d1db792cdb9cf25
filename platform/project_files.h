#pragma once
// What a project directory holds beside the component's own files (services/names.h), as project names ("\"
// separating, mapped by ProjectService::ProjectFilePath), and the languages it may have texts and help for.
//
// A new language is data and one row: its texts (texts\<code>.json with every key of docs/texts.md) and help
// (help\<code>.html) in the projects, and its row in kLanguages.

#include <array>
#include <string>

namespace pressidor::project_files {

// The component's name, which is also the name of its folder and files in the project.
inline constexpr const char* kComponentName = "Pressidor";
inline constexpr const char* kVariablesFile = "variables.json";  // the HMI variables' initial values
inline constexpr const char* kSettingsFile = "project.json";     // the panel's settings
inline constexpr const char* kUsersFile = "users.json";          // who may log in
inline constexpr const char* kTextsFolder = "texts";             // texts\<language>.json
inline constexpr const char* kHelpFolder = "help";               // help\<language>.html
inline constexpr const char* kPresetsCsv = "Pressidor\\presets.csv";
inline constexpr const char* kAuditTrail = "Pressidor\\audit.db";
inline constexpr const char* kHistoryDatabase = "Pressidor\\history.db";  // the gauges' values over time
inline constexpr const char* kAlarmHistory = "Pressidor\\alarms.db";

inline std::string TextsFile(const std::string& language) {
  return std::string(kTextsFolder) + "\\" + language + ".json";
}
inline std::string HelpFile(const std::string& language) {
  return std::string(kHelpFolder) + "\\" + language + ".html";
}

struct Language {
  const char* code;    // the file names' stem and the --language value
  bool right_to_left;  // the page is laid out mirrored ("Ch-1.param_client<.arabisch>" true)
};

// The first is the default; a project that asks for Arabic layout starts in the first right-to-left one.
inline constexpr std::array<Language, 3> kLanguages{{{"de", false}, {"en", false}, {"ar", true}}};
// The help shown where a language has none of its own.
inline constexpr const char* kHelpFallback = "en";

inline const Language* FindLanguage(const std::string& code) {
  for (const Language& l : kLanguages)
    if (code == l.code) return &l;
  return nullptr;
}

inline bool RightToLeft(const std::string& code) {
  const Language* l = FindLanguage(code);
  return l && l->right_to_left;
}

// The language a project starts in without a choice: the default, or with Arabic layout the first mirrored one.
inline std::string StartLanguage(bool right_to_left) {
  for (const Language& l : kLanguages)
    if (l.right_to_left == right_to_left) return l.code;
  return kLanguages[0].code;
}

// "de, en or ar": the codes for messages and --help, the last joined with `last`.
inline std::string LanguageCodes(const std::string& last) {
  std::string text;
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    text += (i == 0 ? "" : i + 1 == kLanguages.size() ? " " + last + " " : ", ") + std::string(kLanguages[i].code);
  return text;
}

}  // namespace pressidor::project_files
