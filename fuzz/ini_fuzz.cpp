// The INI scanner on any file: the lines it holds and every lookup against a plain reading of the rules.
// The input is the file; the lookups are the sections and keys the file itself names, in other letter cases
// too, and a few fixed ones.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "control/module.h"
#include "fuzz/fuzz_check.h"
#include "platform/recording/recording_platform.h"
#include "platform/text_decoding.h"
#include "storage/ini.h"

namespace pressidor {
namespace {

const std::string kFile = "/project/Pressidor/Pressidor.ini";

std::vector<std::string> PlainLines(const std::string& bytes) {
  // CR LF, a lone CR or a lone LF ends a line; a last line without an end counts.
  const std::string text = DecodeText(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The characters of valid UTF-8 text, each as its bytes.
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// The rules as written: the first header line equal to "[SECTION]" in upper case; after it, up to a line that
// begins with "[", the first line whose first length(entry) + 1 characters in upper case are "ENTRY=".
bool PlainLookup(const std::vector<std::string>& lines, const std::vector<std::string>& upper_lines,
                 const std::string& section, const std::string& entry, std::string& value) {
  std::size_t n = 0;
  while (n < lines.size() && upper_lines[n] != "[" + UpperCase(section) + "]") ++n;
  if (n == lines.size()) return false;
  const std::size_t key_length = Characters(entry).size() + 1;
  for (std::size_t i = n + 1; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == '[') return false;
    const std::vector<std::string> chars = Characters(lines[i]);
    if (chars.size() < key_length) continue;
    std::string key, rest;
    for (std::size_t k = 0; k < chars.size(); ++k) (k < key_length ? key : rest) += chars[k];
    if (UpperCase(key) == UpperCase(entry) + "=") {
      value = rest;
      return true;
    }
  }
  return false;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Sections and keys the file names, and their variants in letter case and with a blank added.
void Queries(const std::vector<std::string>& lines, std::set<std::string>& sections, std::set<std::string>& keys) {
  sections = {"Footer", "Machine1", ""};
  keys = {"F1", "F10", ""};
  for (const std::string& line : lines) {
    if (sections.size() < 6 && line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = line.substr(1, line.size() - 2);
      sections.insert({name, Lower(name), UpperCase(name), name + " "});
    }
    const std::size_t eq = line.find('=');
    if (keys.size() < 6 && eq != std::string::npos) {
      const std::string key = line.substr(0, eq);
      keys.insert({key, Lower(key), UpperCase(key), " " + key});
    }
  }
}

}  // namespace
}  // namespace pressidor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pressidor;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RecordingPlatform rec;
  rec.recorder().SetLogging(false);
  rec.files().AddFile(kFile, bytes);
  Module module(rec.platform());
  MService& s = module.service;
  MGlobal& g = module.global;

  const std::vector<std::string> lines = PlainLines(bytes);
  bool opened = false;
  bool too_long = false;
  try {
    opened = OpenIni(s, g, kFile, false, true);
  } catch (const Failure&) {
    too_long = true;  // left to the caller, by the rules
  }
  const bool no_text = bytes.find('\0') != std::string::npos || bytes.size() > kMaxTextFileBytes;
  FUZZ_CHECK(too_long == (!no_text && lines.size() > kMaxIniLines), "lines: " + std::to_string(lines.size()));
  FUZZ_CHECK(opened == (!no_text && !too_long), "opened: " + std::to_string(opened));
  FUZZ_CHECK(s.IniOpen == !too_long, "IniOpen after the load");
  const std::size_t held = opened ? lines.size() : 0;
  FUZZ_CHECK(s.IniLineCount == static_cast<std::int16_t>(held), "held " + std::to_string(s.IniLineCount));
  for (std::size_t i = 0; i < held; ++i) FUZZ_CHECK(s.IniLines[i + 1] == lines[i], "line " + std::to_string(i + 1));
  CloseIni(s, g);
  FUZZ_CHECK(!s.IniOpen, "CloseIni leaves the load open");

  std::set<std::string> sections, keys;
  Queries(opened ? lines : std::vector<std::string>{}, sections, keys);
  const std::vector<std::string> none;
  std::vector<std::string> upper_lines;
  if (opened)
    for (const std::string& line : lines) upper_lines.push_back(UpperCase(line));
  for (const std::string& section : sections) {
    for (const std::string& key : keys) {
      std::string want;
      const bool found = PlainLookup(opened ? lines : none, upper_lines, section, key, want);
      const std::string what = "[" + section + "] " + key;
      const std::size_t shown = rec.messages().Texts().size();
      FUZZ_CHECK(FindeIniEintrag(s, g, section, key, false) == (found ? want : ""), what);
      FUZZ_CHECK(InputIniString(s, g, section, key, true) == (found ? want : ""), what);
      FUZZ_CHECK(rec.messages().Texts().size() == shown + (found ? 0 : 1), what + ": one message when not found");
      if (!found)
        FUZZ_CHECK(rec.messages().Texts().back() ==
                       "Section [" + section + "] or Entry '" + key + "' in file '" + kFile + "' not found",
                   rec.messages().Texts().back());
      FUZZ_CHECK(InputIniBoolean(s, g, section, key, false) == (found && UpperCase(want) == "TRUE"), what);
    }
  }
  // Only a file that is no text is reported, by the load; lookups report nothing.
  FUZZ_CHECK(rec.reporters().Reports().size() == (no_text ? 1u : 0u),
             rec.reporters().Reports().empty() ? "" : rec.reporters().Reports()[0].description);
  return 0;
}
