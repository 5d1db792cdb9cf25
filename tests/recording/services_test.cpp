// The recording services: files, project paths, reports, container, database.

#include <gtest/gtest.h>

#include "platform/recording/recording_platform.h"

namespace pressidor {
namespace {

// Returns the number of the Failure thrown, or 0 if the access succeeded, so a missing failure
// shows up as a mismatch with the expected number.
int FailureNumber(const std::function<void()>& access) {
  try {
    access();
  } catch (const Failure& f) {
    return f.number;
  }
  return 0;
}

// Reads until ReadLine returns false at the end of the file. A Failure thrown while reading passes
// through to the caller.
std::vector<std::string> ReadAll(TextFile& file) {
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadLine(line)) lines.push_back(line);
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Prints the name and not the bytes, which may hold line ends or invalid UTF-8.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TextLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLines, SplitAsTheIniReaderExpects) {
  RecordingPlatform rec;
  rec.files().AddFile("/p/f.ini", GetParam().bytes);
  auto file = rec.files().OpenText("/p/f.ini");
  EXPECT_EQ(ReadAll(*file), GetParam().lines);
}

// CR LF is one line end, but LF CR is two and leaves an empty line between them. An end after the
// last line adds no further line, so "a\nb\n" gives two. Bytes that are valid UTF-8 stay as they
// are; otherwise they are read as Windows-1252, so DF becomes C3 9F and 80 becomes E2 82 AC.
INSTANTIATE_TEST_SUITE_P(
    Endings, TextLines,
    ::testing::Values(LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, LineCase{"LoneCr", "a\rb", {"a", "b"}},
                      LineCase{"LoneLf", "a\nb\n", {"a", "b"}},
                      LineCase{"EmptyLinesKept", "a\r\n\r\n\nb", {"a", "", "", "b"}},
                      LineCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}}, LineCase{"Empty", "", {}},
                      LineCase{"Utf8Kept", "F\xC3\xBC\xC3\x9F", {"F\xC3\xBC\xC3\x9F"}},
                      LineCase{"Windows1252Converted", "Fu\xDF \x80", {"Fu\xC3\x9F \xE2\x82\xAC"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingFiles, OrdinaryFilesAndMissingOnes) {
  RecordingPlatform rec;
  rec.files().AddFile("/p/Pressidor.ini", "");
  rec.files().AddFile("/p/.hidden", "");
  EXPECT_TRUE(rec.files().IsOrdinaryFile("/p/Pressidor.ini"));
  // A name with a leading dot counts as hidden and so not as ordinary, even though the file
  // exists. A missing file gives false here and does not throw.
  EXPECT_FALSE(rec.files().IsOrdinaryFile("/p/.hidden"));
  EXPECT_FALSE(rec.files().IsOrdinaryFile("/p/none.ini"));
  EXPECT_EQ(FailureNumber([&] { (void)rec.files().OpenText("/p/none.ini"); }), 53);
  EXPECT_EQ(FailureNumber([&] { (void)rec.pictures().Load("/p/none.gif"); }), 53);
  // The loader only needs the file to exist and keeps its path; the content is not checked, so
  // even an empty ini file loads.
  EXPECT_EQ(rec.pictures().Load("/p/Pressidor.ini")->Path(), "/p/Pressidor.ini");
}

TEST(RecordingFiles, ALineReadCanFailByCount) {
  RecordingPlatform rec;
  rec.files().AddFile("/p/f.ini", "1\n2\n3\n");
  // The rule counts lines, not files: opening works, the first line is read, and the second fails
  // with 75 instead of the usual 440.
  rec.recorder().FailNth("FileSystem.ReadLine", 2);
  auto file = rec.files().OpenText("/p/f.ini");
  std::string line;
  EXPECT_TRUE(file->ReadLine(line));
  EXPECT_EQ(FailureNumber([&] { file->ReadLine(line); }), 75);
}

TEST(RecordingProject, MapsProjectNamesBelowTheRootAndRefusesEscapes) {
  RecordingPlatform rec;
  rec.project().SetRoot("/srv/demo");
  EXPECT_EQ(rec.project().ProjectFilePath("Standard\\F_Exit_1024.gif"), "/srv/demo/Standard/F_Exit_1024.gif");
  EXPECT_EQ(rec.project().ProjectFilePath("Pressidor\\Pressidor.ini"), "/srv/demo/Pressidor/Pressidor.ini");
  // In Standard\..\..\x the first pair of dots cancels Standard and the second climbs above the
  // root. Absolute paths and drive letters are refused with the same 52.
  for (const char* escape : {"..\\..\\etc\\passwd", "Standard\\..\\..\\x", "/etc/passwd", "C:\\boot.ini"})
    EXPECT_EQ(FailureNumber([&] { (void)rec.project().ProjectFilePath(escape); }), 52) << escape;
  // Two dots inside a file name are no parent step, so the check has to compare whole path
  // components.
  EXPECT_EQ(rec.project().ProjectFilePath("Standard\\a..b.gif"), "/srv/demo/Standard/a..b.gif");

  // The answer is a number in the Visual Basic manner, with -1 for true and 0 for false; entry is
  // permitted until a test says otherwise.
  EXPECT_EQ(rec.project().QueryEntryPermitted(), -1);
  rec.project().SetEntryPermitted(false);
  EXPECT_EQ(rec.project().QueryEntryPermitted(), 0);
}

TEST(RecordingReporters, RecordReportsPerReporterAndSkipFailedOnes) {
  RecordingPlatform rec;
  auto first = rec.reporters().Create();
  first->ErrMessage(-2147221504.0, "Automation error", "Tacho(2)", "Timer_Timer", true);
  // Counting starts here, so the earlier report does not count and the next one fails. That report
  // is not recorded, which leaves two entries from three calls.
  rec.recorder().FailNth("ErrorReporter.ErrMessage", 1);
  EXPECT_EQ(FailureNumber([&] { first->ErrMessage(9, "x", "y", "z", false); }), 440);
  first->CloseMe();
  auto second = rec.reporters().Create();
  second->ErrMessage(13, "Type mismatch", "Pressidor", "WerteLesen", true);

  const auto& reports = rec.reporters().Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].number, -2147221504.0);
  EXPECT_EQ(reports[0].procedure, "Timer_Timer");
  EXPECT_TRUE(reports[0].first);
  // Reporters are numbered from 1 in the order they were created, which ties each report to its
  // reporter.
  EXPECT_EQ(reports[0].reporter, 1);
  EXPECT_EQ(reports[1].reporter, 2);
  EXPECT_EQ(rec.reporters().Closed(), 1);
}

TEST(RecordingContainer, RecordsShapesAndThePicture) {
  RecordingPlatform rec;
  RecordingContainer& c = rec.container();
  EXPECT_EQ(c.TwipsPerPixelX(), 15);
  EXPECT_EQ(c.ComponentFilePath(), "/usr/lib/pressidor/Pressidor.so");
  // The AutoRedraw state at the moment of drawing decides whether a shape is recorded as
  // persistent: the box is, the line drawn after switching it off is not.
  c.SetAutoRedraw(true);
  // Coordinates are in twips: at 15 per pixel, 19200 is 1280 pixels, and 2235 to 2250 is a single
  // pixel row.
  c.Box(2, 2235, 19200, 2250, kWhite);
  c.SetAutoRedraw(false);
  c.Line(2, 2235, 2, 13695, kShadeGrey);
  ASSERT_EQ(c.Drawing().size(), 2u);
  EXPECT_EQ(c.Drawing()[0].shape, ShapeRecord::Kind::Box);
  EXPECT_TRUE(c.Drawing()[0].persistent);
  EXPECT_EQ(c.Drawing()[1].y2, 13695);
  EXPECT_EQ(c.Drawing()[1].colour, kShadeGrey);
  EXPECT_FALSE(c.Drawing()[1].persistent);

  // The file has to be added first, since loading an unknown path fails with 53.
  rec.files().AddFile("/project/Standard/service_1280.bmp", "BM");
  c.SetPicture(rec.pictures().Load("/project/Standard/service_1280.bmp"));
  EXPECT_EQ(c.CurrentPicture()->Path(), "/project/Standard/service_1280.bmp");
}

TEST(RecordingDatabase, FailsNotAvailableWithoutAnEngine) {
  RecordingPlatform rec;
  EXPECT_EQ(FailureNumber([&] { (void)rec.database().OpenDatabase("/project/Pressidor/Pressidor.mdb"); }), 3146);
  // The rule is checked before the missing engine is reported, so the number changes from 3146 to
  // 75. The project-relative name matches the absolute path below the root.
  rec.recorder().Fail("file:Pressidor\\Pressidor.mdb");
  EXPECT_EQ(FailureNumber([&] { (void)rec.database().OpenDatabase("/project/Pressidor/Pressidor.mdb"); }), 75);
}

TEST(RecordingVariables, ForwardToABackendWithInjectionInFront) {
  // Declared before rec, which keeps a pointer to its variables, so it is destroyed after rec.
  RecordingPlatform backend;
  backend.variables().Set("x", Value::Integer(1));
  RecordingPlatform rec;
  rec.variables().SetBackend(&backend.variables());
  EXPECT_EQ(rec.variables().Read("x"), Value::Integer(1));
  // The backend's own failure for an unknown name comes through with its number unchanged.
  EXPECT_EQ(FailureNumber([&] { (void)rec.variables().Read("y"); }), 3146);
  // The rule is set on the front recorder and answers before the backend is asked, although the
  // backend still holds x.
  rec.recorder().Fail("read:x");
  EXPECT_EQ(FailureNumber([&] { (void)rec.variables().Read("x"); }), 440);
}

}  // namespace
}  // namespace pressidor
