#include "storage/ini.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/value.h"
#include "services/names.h"

namespace pressidor {

namespace {

// Bytes of the UTF-8 sequence starting at s[i]; a byte that starts no valid sequence counts alone,
// as UpperCase treats it.
std::size_t CharacterLength(const std::string& s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 1;
  return len;
}

// Byte length of the first `characters` characters of s, or npos when s is shorter. Keys are compared by
// characters, not bytes: upper-casing may change a character's byte length.
std::size_t PrefixBytes(const std::string& s, std::size_t characters) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < characters; ++n) {
    if (i >= s.size()) return std::string::npos;
    i += CharacterLength(s, i);
  }
  return i;
}

std::size_t CharacterCount(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharacterLength(s, i)) ++n;
  return n;
}

}  // namespace

bool OpenIni(MService& s, MGlobal& g, const std::string& file_name, bool map_path, bool show_message) {
  Procedure p{"OpenIni", g.errors};
  s.IniLineCount = 0;
  if (map_path) {
    // Cleared first: a failed mapping must not leave the previous file's name to be read again.
    s.IniFileName.clear();
    p([&] { s.IniFileName = g.platform.project.ProjectFilePath(file_name); });
  } else {
    s.IniFileName = file_name;
  }
  if (s.IniOpen) return false;

  // A missing file is the expected case; one that is there and cannot be read (a directory, a pipe, a
  // binary or oversized file, no access) is reported with its reason besides the message.
  std::unique_ptr<TextFile> file;
  p([&] {
    try {
      file = g.platform.files.OpenText(s.IniFileName);
    } catch (const Failure& f) {
      if (f.number != static_cast<std::int32_t>(ErrorNumber::FileNotFound)) throw;
    }
  });
  if (!file) {
    if (show_message) p([&] { g.platform.messages.Show(names::FileNotFoundMessage(s.IniFileName)); });
    s.IniOpen = true;
    return false;
  }

  // Failures while reading, the line beyond kMaxIniLines among them, go to the caller; the file closes on the
  // way out.
  p.passOn([&] {
    int count = 0;
    std::string line;
    while (file->ReadLine(line)) {
      if (count == kMaxIniLines)
        Fail(ErrorNumber::SubscriptOutOfRange, "The INI file '" + s.IniFileName + "' has more than " +
                                                   DecimalText(kMaxIniLines) + " lines; none of it is read");
      if (static_cast<std::size_t>(++count) == s.IniLines.size())
        s.IniLines.push_back(line);
      else
        s.IniLines.at(static_cast<std::size_t>(count)) = line;
    }
    s.IniLineCount = static_cast<std::int16_t>(count);
  });
  s.IniOpen = true;
  file.reset();
  return true;
}

void CloseIni(MService& s, MGlobal& g) {
  Procedure p{"CloseIni", g.errors};
  if (s.IniOpen) s.IniOpen = false;
}

std::string FindeIniEintrag(MService& s, MGlobal& g, const std::string& section, const std::string& entry,
                            bool show_message) {
  Procedure p{"FindeIniEintrag", g.errors};
  std::string result;
  bool found = false;

  // Never past the store, whatever the count says.
  const int last = std::min<int>(s.IniLineCount, static_cast<int>(s.IniLines.size()) - 1);

  std::string header;
  p([&] { header = "[" + UpperCase(section) + "]"; });
  int section_line = 0;
  for (int n = 1; n <= last && section_line == 0; ++n) {
    // Only a line that starts with "[" can be the header, whatever upper-casing does to the rest: a plant's
    // file holds thousands of lines, and this spares upper-casing every one of them on every lookup.
    const std::string& line = s.IniLines[static_cast<std::size_t>(n)];
    if (line.empty() || line[0] != '[') continue;
    if (p.test([&] { return UpperCase(line) == header; })) section_line = n;
  }

  if (section_line > 0) {
    std::string key;
    std::size_t key_characters = 0;
    p([&] { key = UpperCase(entry) + "="; });
    p([&] { key_characters = CharacterCount(entry) + 1; });
    for (int n = section_line + 1; n <= last && !found; ++n) {
      const std::string& line = s.IniLines[static_cast<std::size_t>(n)];
      if (!line.empty() && line[0] == '[') break;
      std::size_t key_bytes = std::string::npos;
      if (p.test([&] {
            key_bytes = PrefixBytes(line, key_characters);
            return key_bytes != std::string::npos && UpperCase(line.substr(0, key_bytes)) == key;
          })) {
        found = true;
        p([&] { result = line.substr(key_bytes); });
      }
    }
  }

  if (!found && show_message) {
    p([&] { g.platform.messages.Show(names::EntryNotFoundMessage(section, entry, s.IniFileName)); });
  }
  return result;
}

std::string InputIniString(MService& s, MGlobal& g, const std::string& section, const std::string& entry,
                           bool show_message) {
  Procedure p{"InputIniString", g.errors};
  std::string result;
  p([&] { result = FindeIniEintrag(s, g, section, entry, show_message); });
  return result;
}

bool InputIniBoolean(MService& s, MGlobal& g, const std::string& section, const std::string& entry, bool show_message) {
  Procedure p{"InputIniBoolean", g.errors};
  bool result = false;
  p([&] { result = UpperCase(FindeIniEintrag(s, g, section, entry, show_message)) == "TRUE"; });
  return result;
}

}  // namespace pressidor
