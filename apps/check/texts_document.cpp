/*
 * Judges one language's texts from the bytes alone and reports what it finds through Findings. The
 * checks run from the whole to the part: the JSON must parse, then be an object, then hold only
 * strings, and only then are the wanted keys looked up. Each stage needs the one before it, so a
 * failed stage ends the check.
 */
#include "apps/check/texts_document.h"

#include <nlohmann/json.hpp>

#include "platform/bounded_json.h"
#include "services/names.h"

namespace pressidor::check {

void CheckTextsDocument(const std::string& file, const std::string& text, const std::vector<TextKey>& keys,
                        Findings& findings) {
  nlohmann::json json;
  try {
    json = ParseJson(text);
  } catch (const JsonTooDeep& e) {
    findings.Error(file, 0, "", std::string(e.what()) + ", so the panel refuses the file",
                   "write one JSON object of text keys and texts");
    return;
  } catch (const nlohmann::json::exception& e) {
    findings.Error(file, 0, "", std::string("not valid JSON: ") + e.what(),
                   "write one JSON object of text keys and texts");
    return;
  }
  if (!json.is_object()) {
    findings.Error(file, 0, "", "not a JSON object", "write one JSON object of text keys and texts");
    return;
  }
  // Goes through the whole object before giving up, so one run names every value that is not a
  // string.
  bool usable = true;
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) continue;
    findings.Error(file, 0, "\"" + key + "\"",
                   "the text is " + value.dump() + ", not a string, so the panel refuses the file",
                   "write the text in double quotes");
    usable = false;
  }
  if (!usable) return;
  for (const TextKey& k : keys) {
    if (json.contains(k.key)) continue;
    // A key starting with "@" stands in for its own text; the refused-entry key leaves its number.
    const std::string instead = k.key[0] == '@'                        ? "the key itself"
                                : k.key == names::kEntryRefusedTextKey ? "the number " + k.key
                                                                       : "no caption";
    findings.Error(file, 0, "\"" + k.key + "\"", "missing: the " + k.use + " shows " + instead,
                   "add the text in this language");
  }
}

}  // namespace pressidor::check
