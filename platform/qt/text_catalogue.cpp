/*
 * Reads a language's texts from a JSON file into a map, looks them up with fallbacks, and fits
 * them with values for display. Words ties these together: it fetches the text, isolates each
 * value and marks the finished sentence. The direction marks depend on the stored language, so
 * LoadFile changes texts and language in one go.
 */
#include "platform/qt/text_catalogue.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/bounded_json.h"
#include "platform/project_files.h"

namespace pressidor::qt {

std::filesystem::path TextCatalogue::FileOf(const std::filesystem::path& project, const std::string& language) {
  return project / project_files::kTextsFolder / (language + ".json");
}

// Builds the new texts in a local map and moves them in only after every value has passed, so one
// bad value leaves the old texts and language in force.
bool TextCatalogue::LoadFile(const std::filesystem::path& file, const std::string& language, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "Language texts '" + file.string() + "': " + why;
    return false;
  };
  std::error_code ec;
  // The overload with an error code reports a path that cannot be examined as false instead of
  // throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::stringstream content;
  content << in.rdbuf();
  nlohmann::json doc;
  try {
    doc = ParseJson(content.str());
  } catch (const JsonTooDeep& e) {
    return fail(e.what());
  } catch (const nlohmann::json::exception&) {
    return fail("not valid JSON");
  }
  if (!doc.is_object()) return fail("not a JSON object of key -> text");
  std::map<std::string, std::string> texts;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) return fail("the text of key '" + it.key() + "' is not a string");
    texts[it.key()] = it.value().get<std::string>();
  }
  texts_ = std::move(texts);
  language_ = language;
  return true;
}

bool TextCatalogue::LoadProject(const std::filesystem::path& project, const std::string& language, std::string* error) {
  return LoadFile(FileOf(project, language), language, error);
}

std::optional<std::string> TextCatalogue::Find(const std::string& key) const {
  auto it = texts_.find(key);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

std::string TextCatalogue::TextOr(const std::string& key) const { return Find(key).value_or(key); }

std::string TextCatalogue::Text(const DialogText& text) const { return Find(text.key).value_or(text.english); }

QString Isolated(const TextCatalogue& texts, const QString& part) {
  if (part.isEmpty() || !project_files::RightToLeft(texts.Language())) return part;
  // A part with a letter read from the right isolates as its first letter says (FSI). Any other (a number, a range,
  // a path) stands between two left-to-right marks: what lies between them reads from the left in every
  // rendering, also one that passes over isolates (Qt's rendering of a whole screen into a picture does).
  for (const QChar c : part)
    if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) return QChar(0x2068) + part + QChar(0x2069);
  return QChar(0x200E) + part + QChar(0x200E);
}

QString Sentence(const TextCatalogue& texts, const QString& words) {
  if (words.isEmpty() || !project_files::RightToLeft(texts.Language())) return words;
  return QChar(0x200F) + words;
}

QString Words(const TextCatalogue& texts, const DialogText& text, const QString& first, const QString& second) {
  QString words = QString::fromStdString(texts.Text(text));
  // %2 is tested first, and both parts go in through one arg call: filled in one after the other,
  // a first part that itself holds "%2" would be taken for the second place. A text without places
  // comes back unmarked.
  if (words.contains("%2")) return Sentence(texts, words.arg(Isolated(texts, first), Isolated(texts, second)));
  if (words.contains("%1")) return Sentence(texts, words.arg(Isolated(texts, first)));
  return words;
}

}  // namespace pressidor::qt
