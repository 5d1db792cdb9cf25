// The INI routines on real files in a temporary project directory.

#include "storage/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/recording/recording_platform.h"
#include "tests/files/temp_dir.h"

namespace pressidor {
namespace {

using testing::TempDir;

const std::string kIniName = "Pressidor\\Pressidor.ini";

// Runs the INI routines on real files while messages and error reports go to recorders. Each test
// gets a fresh directory and a fresh store s, so nothing loaded by one test is seen by the next.
class IniTest : public ::testing::Test {
 protected:
  // Writes the file and loads it under its project name; the load must succeed.
  void Load(std::string_view bytes) {
    // Does not close an earlier load. A test that loads twice must call CloseIni in between, or
    // the second OpenIni returns false. A failed ASSERT_TRUE leaves only this helper; the calling
    // test goes on.
    dir.Write("Pressidor/Pressidor.ini", bytes);
    ASSERT_TRUE(OpenIni(s, g, kIniName, true, true));
  }
  std::string IniPath() const { return (project.Root() / "Pressidor/Pressidor.ini").string(); }
  // Section and entry go into the text unchanged, so a routine that altered their case in its
  // message would fail the comparison.
  std::string NotFound(const std::string& section, const std::string& entry) const {
    return "Section [" + section + "] or Entry '" + entry + "' in file '" + IniPath() + "' not found";
  }
  std::vector<std::string> HeldLines() const {
    // Lines are held from index 1 on. With IniLineCount 3 this copies the elements 1 to 3; what
    // lies behind the count is not part of the load.
    return {s.IniLines.begin() + 1, s.IniLines.begin() + 1 + s.IniLineCount};
  }

  // The order of these members matters: project takes the path of dir, and the initializer of g
  // uses disk, project and rec.
  TempDir dir;
  files::DiskFileSystem disk;
  files::ProjectDirectory project{dir.path()};
  // Real disk and project directory; the rest records.
  RecordingPlatform rec;
  MGlobal g{Platform{rec.variables(), project, rec.reporters(), rec.messages(), disk, rec.pictures(), rec.database()}};
  // Both are references into the recorders. They show entries added later and become empty when
  // the recorder is cleared.
  const std::vector<std::string>& messages = rec.messages().Texts();
  const std::vector<ReportRecord>& reports = rec.reporters().Reports();
  MService s;
};

// ---- Lookups: one file per row, one lookup, the value and the message it must give.

struct LookupCase {
  // Becomes the last part of the generated test name, so it must be unique in the table and may
  // hold only letters, digits and underscores.
  const char* name;
  const char* file;
  const char* section;
  const char* entry;
  // Empty both for an entry without text and for one that is not found; the message flag tells the
  // two apart.
  const char* value;
  bool message;  // the not-found message is shown (every row asks for it)
};
// gtest calls this to print the parameter of a failing test, which it would otherwise show as raw
// bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// Apart from case, headers and keys must match exactly: "F3 = abc" is not found under F3, because
// a blank and not '=' follows the key. The value is everything after the first '=', so "F3=a=b"
// gives "a=b" and blanks stay. A line that begins with '[' ends the section even without a closing
// bracket, and a second section of the same name is not searched.
const LookupCase kLookups[] = {
    {"HeaderInOtherCase", "[machine1]\r\nF1=TRUE\r\n", "Machine1", "F1", "TRUE", false},
    {"BlanksInsideBrackets", "[ Machine1 ]\r\nF1=TRUE\r\n", "Machine1", "F1", "", true},
    {"BlankAfterHeader", "[Machine1] \r\nF1=TRUE\r\n", "Machine1", "F1", "", true},
    {"BlankBeforeHeader", " [Machine1]\r\nF1=TRUE\r\n", "Machine1", "F1", "", true},
    {"KeyInOtherCase", "[Footer]\r\nf3=abc\r\n", "Footer", "F3", "abc", false},
    {"BlanksAroundEquals", "[Footer]\r\nF3 = abc\r\n", "Footer", "F3", "", true},
    {"BlankBeforeKey", "[Footer]\r\n F3=abc\r\n", "Footer", "F3", "", true},
    {"TrailingBlankKept", "[Footer]\r\nF3=abc \r\n", "Footer", "F3", "abc ", false},
    {"LeadingBlankKept", "[Footer]\r\nF3= abc\r\n", "Footer", "F3", " abc", false},
    {"EqualsInValue", "[Footer]\r\nF3=a=b\r\n", "Footer", "F3", "a=b", false},
    {"EmptyValueWithoutMessage", "[Footer]\r\nF3=\r\n", "Footer", "F3", "", false},
    {"LongerKeyIsNoMatch", "[Footer]\r\nF10=ten\r\nF1=one\r\n", "Footer", "F1", "one", false},
    {"LineShorterThanKey", "[Footer]\r\nF\r\n", "Footer", "F3", "", true},
    {"KeyWithoutEquals", "[Footer]\r\nF3\r\n", "Footer", "F3", "", true},
    {"OnlyInLaterSection", "[Footer]\r\nF1=x\r\n[Other]\r\nF3=abc\r\n", "Footer", "F3", "", true},
    {"OpenBracketEndsSection", "[Footer]\r\n[x\r\nF3=abc\r\n", "Footer", "F3", "", true},
    {"BracketLineEndsSection", "[Footer]\r\n[\r\nF3=abc\r\n", "Footer", "F3", "", true},
    {"BlankLinesAndCommentsInside", "[Footer]\r\n\r\n; F3=no\r\n# x\r\nF3=abc\r\n", "Footer", "F3", "abc", false},
    {"FirstOccurrenceOfSectionOnly", "[Footer]\r\nF1=x\r\n[Footer]\r\nF3=abc\r\n", "Footer", "F3", "", true},
    {"FirstEntryWins", "[Footer]\r\nF3=first\r\nF3=second\r\n", "Footer", "F3", "first", false},
    {"EntryBeforeAnySection", "F3=abc\r\n[Footer]\r\n", "Footer", "F3", "", true},
    {"SectionMissing", "[Machine1]\r\nF3=abc\r\n", "Footer", "F3", "", true},
    {"NothingAfterHeader", "[Footer]", "Footer", "F3", "", true},
    {"LastLineWithoutLineEnd", "[Footer]\r\nF3=abc", "Footer", "F3", "abc", false},
    {"EmptyFile", "", "Footer", "F3", "", true},
    {"NonAsciiSectionInOtherCase", "[größe]\r\nEinheit=bar\r\n", "GRÖßE", "Einheit", "bar", false},
    {"NonAsciiKeyInOtherCase", "[S]\r\näb=1\r\n", "S", "ÄB", "1", false},
    // U+0131 upper-cases to "I": keys are compared by characters, whatever their byte lengths.
    {"KeyWhoseUpperCaseIsShorter", "[S]\r\nID=5\r\n", "S",
     "\xC4\xB1"
     "d",
     "5", false},
};

class Lookup : public IniTest, public ::testing::WithParamInterface<LookupCase> {};

// Compares the complete list of messages, so a message shown twice fails as well as a missing one.
// A lookup that finds nothing is no error and must leave no report.
TEST_P(Lookup, FindsExactlyWhatTheRulesSay) {
  const LookupCase& c = GetParam();
  Load(c.file);
  EXPECT_EQ(FindeIniEintrag(s, g, c.section, c.entry, true), c.value);
  if (c.message) {
    EXPECT_EQ(messages, std::vector<std::string>{NotFound(c.section, c.entry)});
  } else {
    // The streamed text is evaluated only when the expectation fails, and then the list has a
    // first element.
    EXPECT_TRUE(messages.empty()) << messages.front();
  }
  EXPECT_TRUE(reports.empty());
}

// Asks for no message, so even the rows that expect one above must leave the list empty, while the
// value stays the same.
TEST_P(Lookup, StringLookupGivesTheSame) {
  const LookupCase& c = GetParam();
  Load(c.file);
  EXPECT_EQ(InputIniString(s, g, c.section, c.entry, false), c.value);
  EXPECT_TRUE(messages.empty());
}

// Names the tests after their rows, as in Ini/Lookup.FindsExactlyWhatTheRulesSay/EmptyFile,
// instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Ini, Lookup, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Booleans.

struct BooleanCase {
  const char* name;
  const char* line;  // the entry line of key F1, or nothing
  bool value;
};
void PrintTo(const BooleanCase& c, std::ostream* os) { *os << c.name; }

// The text is compared without trimming, so a blank on either side makes it false. Numbers do not
// count as true either, be it 1 or -1.
const BooleanCase kBooleans[] = {
    {"UpperCase", "F1=TRUE", true},
    {"LowerCase", "F1=true", true},
    {"MixedCase", "F1=True", true},
    {"TrailingBlank", "F1=TRUE ", false},
    {"LeadingBlank", "F1= TRUE", false},
    {"One", "F1=1", false},
    {"Yes", "F1=yes", false},
    {"MinusOne", "F1=-1", false},
    {"False", "F1=FALSE", false},
    {"Empty", "F1=", false},
    {"Missing", "F2=TRUE", false},
};

class Boolean : public IniTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(Boolean, IsTrueOnlyForTrueInAnyCase) {
  const BooleanCase& c = GetParam();
  // The row LowerCase, for example, gives the file "[Machine1]\r\nF1=true\r\n".
  Load(std::string("[Machine1]\r\n") + c.line + "\r\n");
  EXPECT_EQ(InputIniBoolean(s, g, "Machine1", "F1", false), c.value);
  EXPECT_TRUE(messages.empty());
  // A text other than TRUE is simply false, not a type error, so nothing may be reported.
  EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Ini, Boolean, ::testing::ValuesIn(kBooleans),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, MissingBooleanShowsItsMessageWhenAsked) {
  Load("[Machine1]\r\n");
  // The result is false for a missing entry and for FALSE alike; only the message tells the caller
  // which it was.
  EXPECT_FALSE(InputIniBoolean(s, g, "Machine1", "F4", true));
  EXPECT_EQ(messages, std::vector<std::string>{NotFound("Machine1", "F4")});
}

TEST_F(IniTest, MessageNamesSectionAndEntryAsTheCallerWroteThem) {
  Load("[FOOTER]\r\n");
  // The section is there in other case, so it is the entry that is missing. The message must still
  // say 'footer', as passed, and not [FOOTER] as in the file.
  FindeIniEintrag(s, g, "footer", "f7", true);
  EXPECT_EQ(messages, std::vector<std::string>{NotFound("footer", "f7")});
}

// ---- Line ends and encodings: what the store holds after the load.

struct TextCase {
  const char* name;
  // A view made from a literal ends at its first NUL byte, so a row with an embedded NUL would be
  // cut short without notice.
  std::string_view bytes;
  std::vector<std::string> lines;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// CR, LF and CR LF each end a line, but LF CR counts as two ends and leaves an empty line between.
// A final line end starts no further line: "\r\n" alone holds one empty line and an empty file
// none. Text that is not valid UTF-8 is converted from Windows-1252, so the byte F6 becomes "ö"
// and 80 the euro sign.
const TextCase kTexts[] = {
    {"CrLf", "[S]\r\nA=1\r\nB=2\r\n", {"[S]", "A=1", "B=2"}},
    {"LoneCr", "[S]\rA=1\rB=2\r", {"[S]", "A=1", "B=2"}},
    {"LoneLf", "[S]\nA=1\nB=2\n", {"[S]", "A=1", "B=2"}},
    {"Mixed", "[S]\r\nA=1\nB=2\rC=3", {"[S]", "A=1", "B=2", "C=3"}},
    {"LfCrIsTwoEnds", "A=1\n\rB=2", {"A=1", "", "B=2"}},
    {"EmptyLinesKept", "\r\n\r\nA=1\r\n\r\n", {"", "", "A=1", ""}},
    {"OnlyALineEnd", "\r\n", {""}},
    {"Empty", "", {}},
    {"Utf8", "[Größe]\r\nE=°C\r\n", {"[Größe]", "E=°C"}},
    {"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBF[S]\r\nA=1\r\n", {"[S]", "A=1"}},
    {"Windows1252",
     "[Gr\xF6\xDF"
     "e]\r\nE=\xB0"
     "C \x80\r\n",
     {"[Größe]", "E=°C €"}},
    // One byte that is no UTF-8 makes the whole file Windows-1252, the UTF-8 pairs included.
    {"InvalidUtf8MakesAllWindows1252", "A=\xC3\xB6\r\nB=\xFC\r\n", {"A=Ã¶", "B=ü"}},
    {"Windows1252UndefinedByte", "A=\x81\r\n", {"A=\xC2\x81"}},
    // A NUL byte makes it no text file at all (WhatIsNoTextFileIsReportedBesidesTheMessage).
    {"TabsKept", "A=\t\x01x\r\n", {"A=\t\x01x"}},
};

class Text : public IniTest, public ::testing::WithParamInterface<TextCase> {};

// Looks at the store itself instead of making lookups, so that empty lines and text outside a
// section are checked too.
TEST_P(Text, IsHeldLineByLineAsUtf8) {
  const TextCase& c = GetParam();
  Load(c.bytes);
  EXPECT_EQ(HeldLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Ini, Text, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, Windows1252FileIsFoundUnderUtf8Names) {
  Load(
      "[Gr\xF6\xDF"
      "e]\r\nEinheit=\xB0"
      "C\r\n");
  // Section and key are given in UTF-8 and in other case, so the match works only if the file's
  // bytes are converted before they are compared.
  EXPECT_EQ(FindeIniEintrag(s, g, "GRÖßE", "einheit", true), "°C");
}

// ---- Opening and closing.

TEST_F(IniTest, OpenResolvesTheProjectNameCaseInsensitively) {
  dir.Write("pressidor/PRESSIDOR.INI", "[Footer]\r\nF1=x\r\n");
  EXPECT_TRUE(OpenIni(s, g, kIniName, true, true));
  // The store must hold the spelling found on the disk, not the one in kIniName, which differs in
  // case and uses a backslash.
  EXPECT_EQ(s.IniFileName, (project.Root() / "pressidor/PRESSIDOR.INI").string());
  EXPECT_TRUE(s.IniOpen);
  EXPECT_EQ(s.IniLineCount, 2);
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F1", true), "x");
}

TEST_F(IniTest, OpenWithoutMappingTakesTheNameAsPath) {
  const std::string path = dir.Write("elsewhere.ini", "[S]\nA=1\n");
  // With false as the fourth argument the name is not looked up in the project, so an absolute
  // path can be given.
  EXPECT_TRUE(OpenIni(s, g, path, false, true));
  EXPECT_EQ(s.IniFileName, path);
  EXPECT_EQ(FindeIniEintrag(s, g, "S", "A", true), "1");
}

TEST_F(IniTest, MissingFileBeginsAnEmptyLoad) {
  // A missing file returns false but still counts as open, with no lines. Lookups then find
  // nothing, and CloseIni is needed before a later open reads a file.
  EXPECT_FALSE(OpenIni(s, g, kIniName, true, true));
  EXPECT_EQ(messages, std::vector<std::string>{"File '" + IniPath() + "' not found"});
  EXPECT_TRUE(s.IniOpen);
  EXPECT_EQ(s.IniLineCount, 0);
  EXPECT_EQ(s.IniFileName, IniPath());
  EXPECT_TRUE(reports.empty());

  // Drops the message of the open, so that the lookup's own message is compared alone.
  rec.messages().Clear();
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F3", true), "");
  EXPECT_EQ(messages, std::vector<std::string>{NotFound("Footer", "F3")});
}

TEST_F(IniTest, MissingFileWithoutMessage) {
  EXPECT_FALSE(OpenIni(s, g, kIniName, true, false));
  EXPECT_TRUE(messages.empty());
  // The flag suppresses only the message; the state after the failed open is the same as with it.
  EXPECT_TRUE(s.IniOpen);
}

// Something that is there but is no INI file to read: the load begins empty as for a missing file, and a
// report says what the file is.
TEST_F(IniTest, WhatIsNoTextFileIsReportedBesidesTheMessage) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* why;
  };
  // The binary case gives std::string the length 6, because the literal alone would end at its
  // first NUL. The oversized file is grown with resize_file to one byte above the limit, which
  // saves writing it out.
  const std::vector<Case> cases = {
      {"directory", [](const std::string& p) { std::filesystem::create_directories(p); }, "is a directory"},
      {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a named pipe"},
      {"binary file",
       [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string("MZ\x90\0\x03\0", 6); },
       "NUL bytes"},
      {"oversized file",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "[Footer]\r\n";
         std::filesystem::resize_file(p, kMaxTextFileBytes + 1);
       },
       "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so the object of the case before has to go first. remove_all
    // also takes a directory, and the parent directory is needed before the first file can be
    // made.
    std::filesystem::remove_all(IniPath());
    std::filesystem::create_directories(std::filesystem::path(IniPath()).parent_path());
    c.make(IniPath());
    // The case before left the store open. Without this call OpenIni would read nothing and make
    // no report.
    CloseIni(s, g);
    rec.messages().Clear();
    rec.reporters().Clear();

    EXPECT_FALSE(OpenIni(s, g, kIniName, true, true));
    EXPECT_EQ(messages, std::vector<std::string>{"File '" + IniPath() + "' not found"});
    EXPECT_TRUE(s.IniOpen);
    EXPECT_EQ(s.IniLineCount, 0);
    ASSERT_EQ(reports.size(), 1u);
    // Exactly one report, made under the name of OpenIni, carries the path and the reason; the
    // message box says only "not found".
    EXPECT_EQ(reports[0].procedure, "OpenIni");
    EXPECT_EQ(reports[0].number, 75);
    EXPECT_NE(reports[0].description.find(IniPath()), std::string::npos) << reports[0].description;
    EXPECT_NE(reports[0].description.find(c.why), std::string::npos) << reports[0].description;
  }
}

TEST_F(IniTest, SecondOpenWithoutCloseReadsNothing) {
  Load("[Footer]\r\nF1=x\r\n");
  const std::string other = dir.Write("other.ini", "[Footer]\r\nF1=y\r\n");
  // While a load is open, the call only takes over the new name and empties the store. It returns
  // false and shows no message although one is asked for, and the entries of the first file are
  // gone as well.
  EXPECT_FALSE(OpenIni(s, g, other, false, true));
  EXPECT_TRUE(s.IniOpen);
  EXPECT_EQ(s.IniLineCount, 0);
  EXPECT_EQ(s.IniFileName, other);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F1", false), "");

  CloseIni(s, g);
  // The same call succeeds once the earlier load is closed.
  EXPECT_TRUE(OpenIni(s, g, other, false, true));
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F1", false), "y");
}

TEST_F(IniTest, LookupsAfterCloseAnswerFromTheLastLoad) {
  Load("[Footer]\r\nF1=x\r\n");
  CloseIni(s, g);
  EXPECT_FALSE(s.IniOpen);
  // Closing leaves the lines in the store, and a lookup does not depend on IniOpen.
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F1", true), "x");
  EXPECT_EQ(InputIniString(s, g, "Footer", "F1", true), "x");
  CloseIni(s, g);  // closing twice does nothing
  EXPECT_FALSE(s.IniOpen);
  EXPECT_TRUE(messages.empty());
}

TEST_F(IniTest, ShorterReloadHidesTheRestOfTheEarlierFile) {
  Load("[Footer]\r\nF1=a\r\nF2=b\r\nF3=c\r\n");
  CloseIni(s, g);
  Load("[Footer]\r\nF1=z\r\n");
  // F3 stood at index 4 in the first file. The second has only two lines, so the lookup must stop
  // at IniLineCount and not at the end of what was once stored.
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F1", false), "z");
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F3", false), "");
}

// Builds a file of exactly count lines, for a count of at least 2: the header, count - 2 fillers
// and F3 as the last line. Lines(5) gives [Footer], C2, C3, C4 and F3.
std::string Lines(int count) {
  std::string text = "[Footer]\r\n";
  for (int n = 2; n < count; ++n) text += "C" + std::to_string(n) + "=x\r\n";
  return text + "F3=last\r\n";
}

// Counts the entries of /proc/self/fd, so it works on Linux only. The iterator's own descriptor is
// counted too, but in every call alike, so two results can be compared.
std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// 32000 lines: a plant of 2,000 machines of 16 lines each.
TEST_F(IniTest, ThirtyTwoThousandLinesAreHeld) {
  Load(Lines(32000));
  EXPECT_EQ(s.IniLineCount, 32000);
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F3", true), "last");
}

TEST_F(IniTest, TheLineAfterTheThirtyTwoThousandthFailsToTheCaller) {
  dir.Write("Pressidor/Pressidor.ini", Lines(32001));
  const std::size_t descriptors = OpenDescriptors();
  try {
    OpenIni(s, g, kIniName, true, true);
    FAIL() << "the 32001st line was taken";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::SubscriptOutOfRange));
    EXPECT_NE(f.description.find("'" + IniPath() + "' has more than 32000 lines"), std::string::npos) << f.description;
  }
  EXPECT_FALSE(s.IniOpen);
  EXPECT_EQ(s.IniLineCount, 0);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_TRUE(reports.empty());  // OpenIni reports nothing itself
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F3", false), "");

  // Nothing is left open: the next load works without a CloseIni.
  dir.Write("Pressidor/Pressidor.ini", Lines(10));
  EXPECT_TRUE(OpenIni(s, g, kIniName, true, true));
}

TEST_F(IniTest, AReadErrorInsideTheFileFailsToTheCaller) {
  // /proc/self/mem opens as a regular file and fails its first read (nothing is mapped at offset 0).
  try {
    OpenIni(s, g, "/proc/self/mem", false, true);
    FAIL() << "the read error was taken for a missing file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, static_cast<int>(ErrorNumber::DeviceIoError));
  }
  // The state is the same as after too many lines: closed and empty, with the failure passed on to
  // the caller.
  EXPECT_FALSE(s.IniOpen);
  EXPECT_EQ(s.IniLineCount, 0);
  EXPECT_TRUE(messages.empty());  // no "not found": the file was there
  EXPECT_TRUE(reports.empty());
}

// ---- Failures of the services around.

TEST_F(IniTest, NameThatCannotBeMappedLoadsNothing) {
  // An earlier load leaves a readable file name behind; a failed mapping must not read it again.
  Load("[Footer]\r\nF1=x\r\n");
  // Without this the next OpenIni would read nothing because a load is open, and the failed
  // mapping would go untested.
  CloseIni(s, g);
  rec.messages().Clear();
  EXPECT_FALSE(OpenIni(s, g, "..\\..\\etc\\passwd", true, true));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].procedure, "OpenIni");
  EXPECT_NE(reports[0].description.find("..\\..\\etc\\passwd"), std::string::npos);
  EXPECT_EQ(s.IniFileName, "");
  EXPECT_EQ(s.IniLineCount, 0);
  // After the report the call goes on as for a missing file: open, no lines, and the message as
  // well.
  EXPECT_TRUE(s.IniOpen);
  EXPECT_EQ(messages, std::vector<std::string>{"File '' not found"});
}

TEST_F(IniTest, FailingMessageBoxIsReportedByEachRoutine) {
  // The failure stays in force for both calls below, since each of them tries to show a message.
  rec.recorder().Fail("MessageBox.Show");
  EXPECT_FALSE(OpenIni(s, g, kIniName, true, true));
  EXPECT_TRUE(s.IniOpen);
  // The routine catches the failure of its message box and still returns its ordinary result for a
  // missing entry.
  EXPECT_EQ(FindeIniEintrag(s, g, "Footer", "F3", true), "");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].procedure, "OpenIni");
  EXPECT_TRUE(reports[0].first);
  EXPECT_EQ(reports[0].number, static_cast<double>(ErrorNumber::AutomationError));
  EXPECT_EQ(reports[1].procedure, "FindeIniEintrag");
  // Two separate calls failed, yet only the first report is marked as first, so the mark is kept
  // in state that outlasts a call.
  EXPECT_FALSE(reports[1].first);
}

}  // namespace
}  // namespace pressidor
