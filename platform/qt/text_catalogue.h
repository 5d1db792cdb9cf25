#pragma once
// The project's language texts in the panel's current language.
//
// Format: one UTF-8 JSON file per language beneath the project directory, "texts/<language>.json"
// ("texts/de.json", "texts/en.json", "texts/ar.json"), holding a single object whose members map a text
// key to its text:
//
//   { "@Pressidor.1": "bar", "@Pressidor.A.11": "Druck Zylinder 1", "15000": "Eingabe gesperrt",
//     "1101": "Start" }
//
// Keys are the component's text keys ("@" + component + "." + n, "@" + component + "." + machine + "." + n),
// the message text numbers ("15000") and the footer key text numbers ("1101"); the bounds dialog's own
// captions are "IniEingabe.Range", ".Min", ".Max", ".Pass", ".OK", ".Cancel", ".MinAboveMax" and
// ".OutOfRange" (English words stand in when missing). Every value must be a string.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pressidor::qt {

class TextCatalogue {
 public:
  TextCatalogue() = default;

  // Replaces the texts with those of the file; on failure returns false, sets *error to a readable
  // reason (missing file, not JSON, not an object, a value that is no string) and keeps the old texts.
  bool LoadFile(const std::filesystem::path& file, const std::string& language, std::string* error);
  // LoadFile of "<project>/texts/<language>.json".
  bool LoadProject(const std::filesystem::path& project, const std::string& language, std::string* error);

  // The file of one language beneath a project directory.
  static std::filesystem::path FileOf(const std::filesystem::path& project, const std::string& language);

  // The text of the key, nullopt when the catalogue has none.
  std::optional<std::string> Find(const std::string& key) const;
  // The text of the key, or the key itself when there is none.
  std::string TextOr(const std::string& key) const;

  void Set(const std::string& key, const std::string& text) { texts_[key] = text; }
  const std::string& Language() const { return language_; }
  void SetLanguage(const std::string& language) { language_ = language; }
  std::size_t Size() const { return texts_.size(); }

 private:
  std::map<std::string, std::string> texts_;
  std::string language_;
};

}  // namespace pressidor::qt

namespace pressidor::qt {

// A child that shows catalogue texts; the container asks it to look them up again after a language change.
class ShowsTexts {
 public:
  virtual ~ShowsTexts() = default;
  virtual void Retranslate() = 0;
};

}  // namespace pressidor::qt
