// The footer configuration Pressidor\Pressidor.ini, scanned with the page's own rules: exact section headers in
// any letter case, "KEY=" at the start of a line, the first of each winning, at most kMaxIniLines lines (32000:
// room for a plant of 2,000 machines).

#include <fstream>
#include <sstream>

#include "apps/check/project_facts.h"
#include "platform/failure.h"
#include "platform/text_decoding.h"
#include "services/names.h"
#include "storage/mservice.h"

namespace pressidor::check {

namespace {

// One line as the page sees it, numbered from 1 and held without its line ending, so findings can
// quote it directly.
struct Line {
  int number;
  std::string text;
  bool lone_cr;  // ended by a CR with no LF after it
};

// Relies on NextLine leaving pos just past the line's ending. In "a\r\nb\rc" the character before
// pos is LF after a and CR after b, so only b is marked as ended by a lone CR.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  for (std::string line; NextLine(text, pos, line);)
    lines.push_back({static_cast<int>(lines.size()) + 1, line, text[pos - 1] == '\r'});
  return lines;
}

// Takes off spaces and tabs at both ends and nothing else; a line of blanks gives an empty string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The footer key the page finds under this key, "F1" to "F10" in any letter case, else 0; -1 for an F with
// another number ("F11", "F01").
int KeyNumber(const std::string& key) {
  // The ten real keys are tried first, so whatever is left with an F and digits is out of range.
  // "f3" gives 3, "F11" and "F01" give -1, and " F1" gives 0 because its first character is a
  // blank.
  for (int n = 1; n <= kIniFooterKeys; ++n)
    if (UpperCase(key) == names::KeyEntry(n)) return n;
  if (key.size() < 2 || (key[0] != 'F' && key[0] != 'f')) return 0;
  for (std::size_t i = 1; i < key.size(); ++i)
    if (key[i] < '0' || key[i] > '9') return 0;
  return -1;
}

// Looks for a two-byte UTF-8 letter: a lead byte C2 to DF followed by 80 to BF. The bytes C3 BC
// ("ü") match, while a Windows-1252 FC before a plain letter does not. The casts matter because
// char may be signed, which would make these comparisons fail.
bool MixesUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    if (a >= 0xC2 && a <= 0xDF && b >= 0x80 && b <= 0xBF) return true;
  }
  return false;
}

// Checks one INI file and fills project_.footer on the way. Run is the single entry; it sets
// lines_ once, and the private steps then only read it.
class IniCheck {
 public:
  IniCheck(Project& p, Findings& f, std::string file) : project_(p), findings_(f), file_(std::move(file)) {}

  // Leaves early, without setting footer.read, when the bytes are unreadable or there are too many
  // lines. Footer has to run before the machine sections, since MachineSection looks up the
  // pictures it collects.
  void Run(const std::string& bytes) {
    if (!ReadableText(bytes)) return;
    lines_ = SplitLines(DecodeText(bytes));
    if (static_cast<int>(lines_.size()) > kMaxIniLines) {
      // Reported at the first line beyond the limit, 32001 for a limit of 32000.
      findings_.Error(file_, kMaxIniLines + 1, "",
                      "the file has " + std::to_string(lines_.size()) + " lines; the page holds at most " +
                          DecimalText(kMaxIniLines) +
                          " (2,000 machines of 16 lines each) and reads nothing of a longer file",
                      "shorten it to " + DecimalText(kMaxIniLines) + " lines");
      return;
    }
    // The last line is left out, as nothing follows a CR at the very end that could become a line
    // by accident.
    for (const Line& l : lines_)
      if (l.lone_cr && &l != &lines_.back())
        findings_.Warning(file_, l.number, "", "a lone CR ends the line here, so what follows it is a line of its own",
                          "end every line with CR LF or LF");
    // CheckPictures tests this flag before it uses in_use, so it is set only once the lines have
    // been accepted.
    project_.footer.read = true;
    Headers();
    Footer();
    for (const Machine& m : project_.machines) MachineSection(m);
  }

 private:
  bool ReadableText(const std::string& bytes) {
    const bool utf16 =
        bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    // Works on the raw bytes, before decoding. A byte order mark shows UTF-16 directly; text of
    // that kind without a mark is usually caught by its NUL bytes.
    if (utf16 || bytes.find('\0') != std::string::npos) {
      findings_.Error(file_, 0, "",
                      utf16 ? "the file is UTF-16; the page reads 8-bit text and finds no section in it"
                            : "the file holds NUL bytes, which the page's reader does not expect",
                      "save it as UTF-8 or Windows-1252 text");
      return false;
    }
    // Valid UTF-8 needs no second look, and pure 8-bit text is fine too; only the mixture is
    // warned about, and the check goes on.
    if (!IsValidUtf8(bytes) && MixesUtf8(bytes))
      findings_.Warning(file_, 0, "",
                        "the file mixes UTF-8 with other 8-bit text, so the page reads all of it as Windows-1252 "
                        "and UTF-8 letters turn into two (\"ü\" into \"Ã¼\")",
                        "save the whole file in one encoding, UTF-8 or Windows-1252");
    return true;
  }

  // The first header of the section, as the page finds it; 0 when there is none.
  int HeaderLine(const std::string& section) const {
    // Compares whole lines without trimming: "[footer]" matches, "[Footer] " with a blank behind
    // it does not.
    const std::string wanted = "[" + UpperCase(section) + "]";
    for (const Line& l : lines_)
      if (UpperCase(l.text) == wanted) return l.number;
    return 0;
  }

  std::vector<const Line*> Entries(int header) const {
    std::vector<const Line*> out;
    for (std::size_t i = static_cast<std::size_t>(header); i < lines_.size(); ++i) {
      // Any line that begins with a bracket ends the section, a malformed header included.
      if (!lines_[i].text.empty() && lines_[i].text[0] == '[') break;
      out.push_back(&lines_[i]);
    }
    return out;
  }

  // Expects the name in upper case and compares the number as text, so "MACHINE03" does not stand
  // for machine 3.
  bool Wanted(const std::string& upper_name) const {
    if (upper_name == "FOOTER") return true;
    for (const Machine& m : project_.machines)
      if (upper_name == "MACHINE" + DecimalText(m.number)) return true;
    return false;
  }

  // Judges lines whose first visible character is a bracket. Malformed headers are sorted out
  // first; the well-formed ones are then checked for repeats and for names the page has no use
  // for.
  void Headers() {
    std::map<std::string, int> first;
    for (const Line& l : lines_) {
      const std::string trimmed = Trim(l.text);
      if (trimmed.size() < 2 || trimmed[0] != '[') continue;
      const bool exact = l.text == trimmed && trimmed.back() == ']';
      const std::string inner = trimmed.back() == ']' ? trimmed.substr(1, trimmed.size() - 2) : trimmed.substr(1);
      const std::string upper = UpperCase(Trim(inner));
      // Catches blanks outside the brackets, blanks inside them and a missing closing bracket. "
      // [Footer]" trims to a wanted name and becomes an error.
      if (!exact || inner != Trim(inner)) {
        if (trimmed.back() == ']' && Wanted(upper)) {
          findings_.Error(file_, l.number, l.text,
                          "not a section header for the page, which wants the brackets and the name alone on the line",
                          "write it as [" + Trim(inner) + "]");
        } else if (l.text[0] == '[') {
          // Restricted to a bracket in the first column, because Entries stops only at those; an
          // indented one cuts nothing off.
          findings_.Warning(file_, l.number, l.text,
                            "not a section header, yet it ends the section above: entries below it up to the next "
                            "header are never read",
                            "remove the line or make it a header");
        }
        // Malformed headers are not entered in first, so a correct header further down is not
        // called a repeat.
        continue;
      }
      if (const auto it = first.find(upper); it != first.end()) {
        findings_.Warning(
            file_, l.number, l.text,
            "the section appears again; the page reads only the first, on line " + std::to_string(it->second),
            "merge the two sections");
        continue;
      }
      first[upper] = l.number;
      if (!Wanted(upper))
        findings_.Warning(file_, l.number, l.text,
                          upper.rfind("MACHINE", 0) == 0
                              ? "no machine of " + std::string(kVariablesFile) + " has this number"
                              : "the page never reads this section",
                          "remove it or check its name");
    }
  }

  // Calls take(key number, value, line) for the first entry of each footer key in the section, and reports
  // lines that look like entries but are none.
  template <class Take>
  void KeyEntries(const std::string& section, int header, Take take) {
    std::map<int, int> seen;
    for (const Line* l : Entries(header)) {
      const auto eq = l->text.find('=');
      if (eq == std::string::npos) continue;
      // The key stays untrimmed, since a blank before it or before the equals sign makes it
      // another key for the page.
      const std::string key = l->text.substr(0, eq);
      const std::string where = "[" + section + "] " + Trim(key);
      const int n = KeyNumber(key);
      if (n == 0) {
        // For " F3=" the raw key gives 0 and the trimmed one 3, which yields the hint about the
        // blank. Keys that begin with ; or # after trimming pass silently as remarks.
        const int trimmed = KeyNumber(Trim(key));
        if (trimmed > 0)
          findings_.Warning(
              file_, l->number, where,
              "the blank around the key makes \"" + key + "\" a key of its own, not F" + DecimalText(trimmed),
              "write F" + DecimalText(trimmed) + "= at the start of the line");
        else if (Trim(key).rfind(';', 0) != 0 && Trim(key).rfind('#', 0) != 0)
          findings_.Warning(file_, l->number, where, "the page never reads this key", "remove it");
        continue;
      }
      if (n < 0) {
        findings_.Warning(file_, l->number, where, "the page reads F1 to F10 only", "remove it");
        continue;
      }
      if (const auto it = seen.find(n); it != seen.end()) {
        findings_.Warning(
            file_, l->number, where,
            "F" + DecimalText(n) + " again; the page takes the first, on line " + std::to_string(it->second),
            "remove one of them");
        continue;
      }
      seen[n] = l->number;
      // The value is everything after the first equals sign, blanks included: "F1=a=b" hands over
      // "a=b". Trimming here would hide the blanks that MachineSection reports.
      take(n, l->text.substr(eq + 1), l->number);
    }
  }

  void Footer() {
    const int header = HeaderLine(names::kFooterSection);
    if (header == 0) {
      findings_.Error(file_, 0, "[Footer]",
                      "no section [Footer]; the page shows \"Section [Footer] or Entry 'F3' ... not found\" at every "
                      "start and its keys have no pictures",
                      "add [Footer] with the picture of each key, F1=... to F10=...");
      return;
    }
    KeyEntries(names::kFooterSection, header, [&](int n, const std::string& value, int line) {
      project_.footer.pictures[n] = value;
      project_.footer.picture_lines[n] = line;
    });
    // Asked for whether or not a machine uses F3, unlike the other keys, which MachineSection
    // checks when they are in use.
    if (!project_.footer.pictures.count(3))
      findings_.Error(file_, header, "[Footer] F3",
                      "missing; the page asks for it at every start, with a message box when it is not there",
                      "add F3= with the base of the level pictures, such as Standard\\F_login");
  }

  void MachineSection(const Machine& m) {
    const std::string section = names::MachineSection(m.number);
    // The index operator creates the machine's entry here, so even a machine without a section
    // ends up with ten keys switched off.
    auto& in_use = project_.footer.in_use[m.number];
    in_use.fill(false);
    const int header = HeaderLine(section);
    if (header == 0) {
      findings_.Warning(file_, 0, "[" + section + "]",
                        "no section for " + m.Label() + ", so none of its keys F1 to F10 is in use",
                        "add [" + section + "] with F1=TRUE and so on for the keys it uses");
      return;
    }
    KeyEntries(section, header, [&](int n, const std::string& value, int line) {
      const std::string upper = UpperCase(value);
      if (upper == "TRUE") {
        // Keys count from 1 and the array from 0: F1 is at 0, F10 at 9.
        in_use[static_cast<std::size_t>(n - 1)] = true;
        if (!project_.footer.pictures.count(n))
          findings_.Error(file_, line, "[" + section + "] F" + DecimalText(n),
                          "the key is in use but [Footer] has no F" + DecimalText(n) +
                              "; the page shows a message box at every start",
                          "add F" + DecimalText(n) + "= with its picture to [Footer]");
      } else if (upper != "FALSE" && !value.empty()) {
        // Only decides the wording: " TRUE" is explained by its blank, "yes" is merely quoted. An
        // empty value counts as FALSE without a warning.
        const bool blank = Trim(upper) == "TRUE";
        findings_.Warning(file_, line, "[" + section + "] F" + DecimalText(n),
                          "\"" + value + "\" counts as FALSE" + (blank ? " because of the blank around TRUE" : ""),
                          "write TRUE or FALSE, nothing else");
      }
    });
  }

  Project& project_;
  Findings& findings_;
  std::string file_;
  // Filled once in Run and not changed afterwards, which keeps the pointers from Entries valid.
  std::vector<Line> lines_;
};

}  // namespace

// Needs project.machines filled beforehand, and reports a path that cannot be resolved as a
// finding instead of passing the failure on.
void CheckIni(Project& project, Findings& findings) {
  const std::string name = names::IniFile(kComponentName);
  const std::string shown = Project::Shown(name);
  std::string path;
  try {
    path = project.directory.ProjectFilePath(name);
  } catch (const Failure& f) {
    findings.Error(shown, 0, "", f.description, "");
    return;
  }
  // Binary mode keeps line endings as they are in the file; a translation of CR LF would blur the
  // check for a lone CR.
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // On some systems a directory can be opened as a stream, so an open stream alone does not prove
  // a file.
  if (!in || !std::filesystem::is_regular_file(path, ec)) {
    findings.Error(shown, 0, "", "missing; the footer keys have no configuration and the panel does not start",
                   "write the footer configuration with [Footer] and a [MachineN] section per machine");
    return;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  IniCheck(project, findings, project.Relative(path)).Run(bytes.str());
}

}  // namespace pressidor::check
