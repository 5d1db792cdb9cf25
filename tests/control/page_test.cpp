/*
 * Checks what the component puts on the page when it is shown, and how its footer is locked and
 * unlocked. The ini file, the variables and the level go in before Shown(); footer keys, child
 * controls, drawn shapes, messages and error reports are read afterwards. Tests that compare
 * several starts use StartFresh, so each row has its own drawing and messages. The lock tests work
 * on a page already shown, because unlocking depends on the keys' functions, the level and the
 * current page.
 */
#include "tests/control/page_fixture.h"

namespace pressidor {
namespace {

using testing_support::PageFixture;

// [Footer] holds the pictures and [Machine1] says which keys have a function for machine 1. The
// entries vary on purpose-relevant points: F7 has blanks around its value, F3 has no ending, and
// TRUE comes in three spellings. Key 2 has a picture but is switched off.
constexpr const char* kIni =
    "[Footer]\r\n"
    "F1=Standard\\F_Help_1280.gif\r\n"
    "F2=Standard\\F_Info_1280.gif\r\n"
    "F3=Standard\\F_login\r\n"
    "F7= Standard\\F_Print_1280.gif \r\n"
    "F10=Standard\\F_Save_1280.gif\r\n"
    "[Machine1]\r\n"
    "F1=TRUE\r\n"
    "F2=FALSE\r\n"
    "F3=true\r\n"
    "F7=True\r\n"
    "F10=TRUE\r\n";

struct ShowTest : PageFixture {
  // Runs after the fixture's constructor and before the test body, so each test starts with the
  // full ini file and may still change or delete it before Shown().
  void SetUp() override { UseProject(testing_support::PlainRows("A"), kIni); }
  std::string Path(const std::string& relative) { return (project / relative).string(); }
  // Opening the stream truncates the file, so the text replaces the whole ini file.
  void WriteIni(const std::string& text) { std::ofstream(Path("Pressidor/Pressidor.ini"), std::ios::binary) << text; }
  // Unlike a start that clears the logs, this keeps them, so the tests also see what was announced
  // and reported during the start.
  Pressidor& Shown() {
    Pressidor& c = Create();
    c.UserControl_Show();
    return c;
  }
  std::vector<std::string> Messages() { return rec.messages().Texts(); }
};

TEST_F(ShowTest, FooterFromTheIniFile) {
  Pressidor& c = Shown();
  const State& st = c.state();
  // FooterKeys counts from 0, the keys from 1: element 0 is key 1.
  EXPECT_TRUE(st.FooterKeys[0].InUse);
  EXPECT_EQ("Standard\\F_Help_1280.gif", st.FooterKeys[0].Picture);
  EXPECT_FALSE(st.FooterKeys[1].InUse);
  // Key 2 is FALSE for this machine, so the empty picture takes the place of the one listed under
  // [Footer].
  EXPECT_EQ("Standard\\empty_1280.gif", st.FooterKeys[1].Picture);
  // Key 3's entry is only a stem: level and resolution are appended, so "F_login" becomes
  // "F_login2_1280.gif" at level 2 and 1280.
  EXPECT_EQ("Standard\\F_login2_1280.gif", st.FooterKeys[2].Picture);
  EXPECT_EQ(Value::String("Standard\\F_Help_1280.gif"), Key(1, "TasteBild"));
  EXPECT_EQ(Value::Boolean(true), Key(1, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(false), Key(2, "TasteFreigabe"));
  EXPECT_EQ(Value::String("Standard\\F_login2_1280.gif"), Key(3, "TasteBild"));
  EXPECT_EQ(Value::String("Standard\\F_Print_1280.gif"), Key(7, "TasteBild"));  // trimmed
  EXPECT_EQ(Value::String("Standard\\F_Exit_1280.gif"), Key(11, "TasteBild"));
  EXPECT_EQ(Value::Boolean(true), Key(11, "TasteFreigabe"));
  // Text numbers of keys 1 to 10 for machine 1; 10 is set again by the footer reset.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(Value::Integer(static_cast<std::int16_t>(1100 + i)), Key(i, "TasteTextNr"));
  EXPECT_EQ(Value::Integer(1110), Key(10, "TasteTextNr"));
  EXPECT_EQ(Value::Integer(1111), Key(11, "TasteTextNr"));
  // Key 9's picture for more than one machine; key 4 untouched below level 5.
  EXPECT_EQ(Value::String("Standard\\Machinesymbol_A_1280.gif"), Key(9, "TasteBild"));
  EXPECT_EQ(Value::String(""), Key(4, "TasteBild"));
  // The streamed part is evaluated only if the check fails, so [0] is never applied to an empty
  // list.
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  EXPECT_TRUE(Reports().empty()) << DumpReports();
}

// Level 5 and resolution 1024 show up in the names: login5 for key 3, the engine picture for key
// 4, and the ending _1024 on all of them.
TEST_F(ShowTest, KeyThreeAtLevelAndResolution) {
  Set(names::kPasswort, Value::Integer(5));
  Set(names::kAufloesung, Value::Integer(1024));
  Pressidor& c = Shown();
  EXPECT_EQ("Standard\\F_login5_1024.gif", c.state().FooterKeys[2].Picture);
  EXPECT_EQ(Value::String("Standard\\F_engine_1024.gif"), Key(4, "TasteBild"));
  EXPECT_EQ(Value::String("Standard\\F_Exit_1024.gif"), Key(11, "TasteBild"));
}

TEST_F(ShowTest, WithoutIniEveryKeyHasNoFunctionAndF3IsAnnouncedOnce) {
  std::filesystem::remove(Path("Pressidor/Pressidor.ini"));
  Set(names::kPasswort, Value::Integer(5));
  Pressidor& c = Shown();
  for (const FooterKey& k : c.state().FooterKeys) EXPECT_FALSE(k.InUse);
  EXPECT_EQ("Standard\\empty_1280.gif", c.state().FooterKeys[0].Picture);
  // Key 3's picture is looked up even when the key has no function; the others are not, so a
  // single message appears rather than one for each key.
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ("Section [Footer] or Entry 'F3' in file '" + Path("Pressidor/Pressidor.ini") + "' not found",
            Messages()[0]);
  EXPECT_EQ(Value::String("Standard\\F_engine_1280.gif"), Key(4, "TasteBild"));
  EXPECT_EQ(Value::Boolean(true), Key(4, "TasteFreigabe"));  // by the unlock at level 5
  EXPECT_EQ(Value::Boolean(false), Key(1, "TasteFreigabe"));
}

TEST_F(ShowTest, KeyWithFunctionButNoPictureEntryIsAnnounced) {
  // F3 has its picture here, so the one message left can only be about key 8.
  WriteIni("[Footer]\nF3=Standard\\F_login\n[Machine1]\nF8=TRUE\n");
  Shown();
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ("Section [Footer] or Entry 'F8' in file '" + Path("Pressidor/Pressidor.ini") + "' not found",
            Messages()[0]);
  EXPECT_EQ(Value::String(""), Key(8, "TasteBild"));         // no picture: Show leaves the key
  EXPECT_EQ(Value::Boolean(true), Key(8, "TasteFreigabe"));  // in use: the page's unlock enables it
}

TEST_F(ShowTest, ReliefFrameByResolution) {
  // At 800 the width shrinks by 800 / 1280 = 0.625, so 19200 becomes 12000. The height shrinks by
  // 0.5859375: 2235 becomes 1309.5703125, while 13695 would give 8024.41 and is expected as the
  // whole number 8024, since the bottom edge is passed as an integer.
  const struct {
    const char* name;
    int aufloesung;
    float y1, x2, y2;
  } rows[] = {{"At1280", 1280, 2235, 19200, 13695}, {"At800", 800, 1309.5703125f, 12000, 8024}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto fresh = StartFresh([&](RecordingVariables& v) {
      v.Set(names::kAufloesung, Value::Integer(static_cast<std::int16_t>(row.aufloesung)));
    });
    fresh->page->UserControl_Show();
    const RecordingContainer& container = fresh->rec.container();
    const auto& shapes = container.Drawing();
    ASSERT_EQ(6u, shapes.size());
    // The first shape is the white bar along the top, 15 high; the second is the grey bar along
    // the bottom, measured upwards from y2. The sixth starts 30 inside the top and right edges.
    EXPECT_EQ(ShapeRecord::Kind::Box, shapes[0].shape);
    EXPECT_FLOAT_EQ(2, shapes[0].x1);
    EXPECT_FLOAT_EQ(row.y1, shapes[0].y1);
    EXPECT_FLOAT_EQ(row.x2, shapes[0].x2);
    EXPECT_FLOAT_EQ(row.y1 + 15, shapes[0].y2);
    EXPECT_EQ(kWhite, shapes[0].colour);
    EXPECT_FLOAT_EQ(row.y2 - 15, shapes[1].y1);
    EXPECT_FLOAT_EQ(row.y2, shapes[1].y2);
    EXPECT_EQ(kShadeGrey, shapes[1].colour);
    EXPECT_FLOAT_EQ(row.x2 - 30, shapes[5].x1);
    EXPECT_FLOAT_EQ(row.y1 + 30, shapes[5].y1);
    for (const auto& s : shapes) EXPECT_TRUE(s.persistent);
    EXPECT_FALSE(container.CurrentAutoRedraw());
    EXPECT_EQ(nullptr, container.CurrentPicture());
  }
}

TEST_F(ShowTest, BackgroundPicture) {
  const struct {
    const char* name;
    // The flag can be more than true or false. Null and an empty value count as off and give the
    // frame; a text that is no truth value makes the test fail, and the picture branch runs.
    Value flag;
    bool file;
    bool want_picture;
    bool want_frame;
    int want_messages;
  } rows[] = {
      {"PictureOn", Value::Boolean(true), true, true, false, 0},
      {"PictureMissing", Value::Boolean(true), false, false, false, 1},  // announced; neither picture nor frame
      {"NullIsOff", Value::Null(), true, false, true, 0},
      {"EmptyIsOff", Value(), true, false, true, 0},
      {"FailedTestShowsThePicture", Value::String("x"), true, true, false, 0},  // the guarded branch runs
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::create_directories(project / "Standard");
    // Removes the file left by the row before, so that row.file alone decides whether it exists.
    std::filesystem::remove(Path("Standard/service_1280.bmp"));
    if (row.file) std::ofstream(Path("Standard/service_1280.bmp")) << "BM";
    auto fresh = StartFresh([&](RecordingVariables& v) { v.Set(names::kHintergrundgrafik, row.flag); });
    fresh->page->UserControl_Show();
    // Hides the fixture's own rec on purpose: the page under test draws and reports on the fresh
    // platform, and the fixture's would look empty.
    RecordingPlatform& rec = fresh->rec;
    EXPECT_EQ(row.want_picture, rec.container().CurrentPicture() != nullptr);
    EXPECT_EQ(row.want_frame, rec.container().Drawing().size() == 6u);
    ASSERT_EQ(static_cast<std::size_t>(row.want_messages), rec.messages().Texts().size());
    if (row.want_messages) {
      EXPECT_EQ("Picture '" + Path("Standard/service_1280.bmp") + "' can not be loaded !", rec.messages().Texts()[0]);
    }
  }
}

TEST_F(ShowTest, LabelsAndDialsAreComposed) {
  // Set before the start, because the unit's text is fetched while the page is being shown.
  rec.factory().SetText("@Pressidor.1", "bar");
  Shown();
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    EXPECT_EQ(Value::Boolean(true), Prop("Tacho(" + n + ")", "Aktiv"));
    EXPECT_EQ(Value::Boolean(true), Prop("Tacho(" + n + ")", "Visible"));
    EXPECT_EQ(Value::String("bar"), Prop("Tacho(" + n + ")", "EinheitText"));
    EXPECT_EQ(Value::String("@Pressidor.1"), Prop("Einheit(" + n + ")", "TextKey"));
    EXPECT_EQ(Value::String("@Pressidor.0"), Prop("BeschriftungGrenzwert(" + n + ")", "TextKey"));
    // The key is built from the machine's name and a number: slot 3 gives "@Pressidor.A.13".
    EXPECT_EQ(Value::String("@Pressidor.A.1" + n), Prop("Beschriftung(" + n + ")", "TextKey"));
  }
  EXPECT_EQ(Value::String("@Pressidor.A.0"), Prop("Überschrift", "TextKey"));
}

// The comparison with the machine count fails and its branch runs, so key 9 looks just as it does
// with two machines.
TEST_F(ShowTest, UnreadableMachineCountSetsKeyNine) {
  rec.variables().Remove(names::kMaschinenanzahl);
  Shown();
  EXPECT_EQ(Value::String("Standard\\Machinesymbol_A_1280.gif"), Key(9, "TasteBild"));
  EXPECT_EQ(Value::Boolean(true), Key(9, "TasteFreigabe"));
}

TEST_F(ShowTest, SingleMachineLeavesKeyNine) {
  Set(names::kMaschinenanzahl, Value::Integer(1));
  Shown();
  EXPECT_EQ(Value::String(""), Key(9, "TasteBild"));
  EXPECT_EQ(Value::Boolean(false), Key(9, "TasteFreigabe"));
}

TEST_F(ShowTest, MachineNumberBeyond317FailsTheTextNumbers) {
  // The expected numbers fit 1000 + 100 * machine + key: 1101 for key 1 of machine 1, still 32711
  // for key 11 of machine 317, but 32801 for key 1 of machine 318, beyond the 16-bit limit of
  // 32767.
  Set(names::kAktuelleMaschine, Value::Integer(318));
  Set(names::Maschinenbez(318), Value::String("A"));
  // The variables are named after the machine's number, so machine 318 needs its own set.
  for (int i = 1; i <= 8; ++i) Set(names::NegativeRangeFlag(318, i), Value::Boolean(false));
  Shown();
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(Value::Integer(0), Key(i, "TasteTextNr")) << i;
  int overflows = 0;
  // Error 6 is Visual Basic's overflow. Filtering by it keeps other reports out of the count.
  for (const auto& r : Reports()) overflows += r.number == 6;
  EXPECT_EQ(12, overflows) << DumpReports();  // ten keys in Show, keys 10 and 11 in the footer reset
}

// Adds nothing; it gives the lock tests a name of their own with the same setup.
struct FooterLockTest : ShowTest {};

TEST_F(FooterLockTest, LockAndUnlockRestoreColoursButKeyElevenStaysGrey) {
  Pressidor& c = Shown();
  auto& footer = Child("Fußzeile");
  // A different colour for each key, 0x100 up to 0xB00, so that a colour restored to the wrong key
  // would be noticed.
  for (int i = 1; i <= 11; ++i) footer.SetKeyProperty(i, "TasteFarbe", Value::Long(0x100 * i));
  // Locking saves each key's colour in KeyColours before painting it grey; unlocking puts the
  // saved colours back on keys 1 to 10.
  c.FußzeileFreigabe(false);
  for (int i = 1; i <= 11; ++i) {
    EXPECT_EQ(Value::Boolean(false), Key(i, "TasteFreigabe")) << i;
    EXPECT_EQ(Value::Long(kPageGrey), Key(i, "TasteFarbe")) << i;
    EXPECT_EQ(0x100 * i, c.state().KeyColours[static_cast<std::size_t>(i - 1)]);
  }
  c.FußzeileFreigabe(true);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Value::Long(0x100 * i), Key(i, "TasteFarbe")) << i;
  EXPECT_EQ(Value::Long(kPageGrey), Key(11, "TasteFarbe"));
  EXPECT_EQ(Value::Boolean(true), Key(11, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(true), Key(1, "TasteFreigabe"));   // in use
  EXPECT_EQ(Value::Boolean(false), Key(2, "TasteFreigabe"));  // not in use
  EXPECT_EQ(Value::Boolean(false), Key(4, "TasteFreigabe"));  // level 2
  EXPECT_EQ(Value::Boolean(false), Key(5, "TasteFreigabe"));  // page 1
  EXPECT_EQ(Value::Boolean(true), Key(6, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(true), Key(9, "TasteFreigabe"));  // two machines
}

// Unlocking works out the paging keys from the current page: on page 2 the way back is open and
// the way forward closed, the reverse of page 1.
TEST_F(FooterLockTest, PagingKeysFollowThePage) {
  Pressidor& c = Shown();
  c.Fußzeile_TasteClick(6);
  c.FußzeileFreigabe(false);
  c.FußzeileFreigabe(true);
  EXPECT_EQ(Value::Boolean(true), Key(5, "TasteFreigabe"));
  EXPECT_EQ(Value::Boolean(false), Key(6, "TasteFreigabe"));
}

TEST_F(FooterLockTest, FailedColourReadKeepsTheOthers) {
  Pressidor& c = Shown();
  // The number in brackets limits the failure to key 3. Key 2 gets a new colour to show that its
  // read still counts, and key 3 is locked all the same, with its old saved colour.
  rec.recorder().Fail("Fußzeile.TasteFarbeLesen(3)");
  Child("Fußzeile").SetKeyProperty(2, "TasteFarbe", Value::Long(0x00FF00));
  c.FußzeileFreigabe(false);
  EXPECT_EQ(0x00FF00, c.state().KeyColours[1]);
  EXPECT_EQ(kPageGrey, c.state().KeyColours[2]);  // kept from before
  EXPECT_EQ(Value::Boolean(false), Key(3, "TasteFreigabe"));
  ASSERT_EQ(1u, Reports().size()) << DumpReports();
  EXPECT_EQ("FußzeileFreigabe", Reports()[0].procedure);
}

TEST_F(FooterLockTest, RahmenComputesTheBottomEdgeIn16Bits) {
  // Created but not shown, since showing the page would add the frame's own six shapes to the
  // drawing.
  Pressidor& c = Create();
  // -32760 - 15 is -32775, below the 16-bit minimum of -32768. Each shape fails by itself and
  // gives its own report, so the remaining ones still appear.
  c.Rahmen(Value::Integer(0), Value::Integer(0), Value::Integer(100), -32760);
  // y2 - 15 overflows: the two shapes that use it fail, the other four are drawn.
  EXPECT_EQ(4u, rec.container().Drawing().size());
  EXPECT_EQ(2u, Reports().size()) << DumpReports();
  c.Rahmen(Value::String("x"), Value::Integer(0), Value::Integer(100), 50);
  EXPECT_EQ(4u + 2u, rec.container().Drawing().size());  // only the two shapes without x1
}

}  // namespace
}  // namespace pressidor
