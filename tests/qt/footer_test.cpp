// The footer bar: pictures through the project, texts, colours, clicks.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "platform/files/project_directory.h"
#include "platform/qt/footer_key.h"
#include "platform/qt/qt_fusszeile.h"
#include "tests/qt/child_fixture.h"
#include "tests/qt/page_fixture.h"

namespace pressidor::qt {
namespace {

using namespace fixtures;

// Drives the footer bar against a project directory made for each test, with pictures Qt can read,
// files it cannot, and one text in the catalogue. SetUp writes the files and then builds the bar,
// which finds pictures by name through the project and captions by number through the catalogue.
// Results are read from the single keys, as picture, caption, colour or geometry, or from the
// click events raised. The last test uses the picture loader by itself, without the fixture.
struct FooterTest : ::testing::Test {
  QTemporaryDir dir;
  // The order of these members counts, as each builds on the one before: the temporary directory,
  // its path, then the project on that path.
  std::filesystem::path root{dir.path().toStdString()};
  files::ProjectDirectory project{root};
  TextCatalogue texts;
  Surface surface;
  Events events;
  // The last member and so the first destroyed, while the page, catalogue, project and event list
  // it was built with still exist.
  std::unique_ptr<QtFußzeile> footer;

  void SetUp() override {
    WritePicture(root / "Standard" / "F_Exit_1024.gif.png", Qt::red);  // not the fallback of F_Exit_1024.gif
    WritePicture(root / "Standard" / "OK.png", Qt::green);
    WritePicture(root / "Standard" / "F_Home_1024.png", Qt::blue);
    WriteFile(root / "Standard" / "ESC.wmf", "not a picture Qt reads");
    WriteFile(root / "Standard" / "Broken.gif", "GIF89a but nothing more");
    texts.Set("1101", "Start");
    footer = std::make_unique<QtFußzeile>(Row(ChildKind::Fußzeile, "Fußzeile", 0, "Fußzeile", 0, 13740, 19200, 1620),
                                          TwipsScale{}, events.Sink(), texts, project, &surface.page);
  }
};

TEST_F(FooterTest, PictureFallsBackToAReadableFileOfTheSameName) {
  // The fallback exchanges the extension and does not append one: OK.wmf leads to OK.png, whereas
  // F_Exit_1024.gif would need F_Exit_1024.png.
  struct Case {
    const char* name;
    bool picture;
    QColor colour;
  } cases[] = {
      {"Standard\\OK.wmf", true, Qt::green},  // .wmf missing, .png beside it
      {"standard\\ok.wmf", true, Qt::green},  // letter case as the project resolves it
      {"Standard\\F_Home_1024.gif", true, Qt::blue},
      {"Standard\\ESC.wmf", false, {}},  // unreadable and nothing beside it: the text shows
      {"Standard\\Broken.gif", false, {}},
      {"Standard\\F_Exit_1024.gif", false, {}},
      {"", false, {}},
      {"..\\outside.gif", false, {}},  // refused by the project: no picture, no failure
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One key takes all the rows in turn, so a row without a picture also shows that the one
    // before is gone: ESC.wmf comes right after the blue picture.
    footer->SetTasteBild(10, c.name);
    const QImage& img = footer->Key(10).Picture();
    EXPECT_EQ(!img.isNull(), c.picture) << ": " << footer->PictureSource(10);
    if (c.picture) {
      EXPECT_EQ(img.pixelColor(0, 0), c.colour);
    }
  }
}

TEST_F(FooterTest, KeyWithoutPictureShowsItsText) {
  footer->SetTasteTextNr(1, 1101);
  footer->SetTasteBild(1, "Standard\\ESC.wmf");
  EXPECT_EQ(footer->Key(1).Caption(), "Start");
  EXPECT_TRUE(footer->Key(1).Picture().isNull());
  // Unlike a language label, which falls back to its key, a footer key does not show the number of
  // a missing text. Its caption is empty until Retranslate finds one.
  footer->SetTasteTextNr(2, 1102);  // no text in the catalogue
  EXPECT_EQ(footer->Key(2).Caption(), "");
  texts.Set("1102", "Druck");
  footer->Retranslate();
  EXPECT_EQ(footer->Key(2).Caption(), "Druck");
}

// The rows in which a key's caption is drawn: the dark pixels inside its edge.
std::pair<int, int> CaptionRows(FooterKey& key) {
  const QImage shown = key.grab().toImage();
  // These starting values, the height and -1, remain when no dark pixel is found.
  int top = shown.height(), bottom = -1;
  // The largest colour channel decides, not the grey value: the pure blue of the picture has a
  // grey value of 255 * 5 / 32 = 39 and would pass as dark, but its largest channel is 255.
  for (int y = 4; y < shown.height() - 4; ++y)
    for (int x = 4; x < shown.width() - 4; ++x)
      if (const QColor c = shown.pixelColor(x, y); std::max({c.red(), c.green(), c.blue()}) < 60) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return {top, bottom};
}

TEST_F(FooterTest, CaptionsSitAtTheBottomWithOrWithoutAPicture) {
  // The same word as under 1101, so that equal letters must give equal rows on both keys.
  texts.Set("1102", "Start");
  footer->SetTasteTextNr(1, 1101);
  footer->SetTasteBild(1, "Standard\\F_Home_1024.gif");
  footer->SetTasteTextNr(2, 1102);
  footer->SetTasteBild(2, "Standard\\ESC.wmf");  // no picture
  ASSERT_TRUE(footer->Key(2).Picture().isNull());
  footer->SetTasteFreigabe(1, true);
  footer->SetTasteFreigabe(2, true);
  const auto with = CaptionRows(footer->Key(1)), without = CaptionRows(footer->Key(2));
  // Two keys without any caption would both give the height and -1, and would pass the comparison
  // that follows.
  ASSERT_GE(with.second, 0) << "no caption drawn";
  EXPECT_EQ(without, with);
  EXPECT_GT(without.first, footer->Key(2).height() * 3 / 4 - 4);
}

TEST_F(FooterTest, ColoursAreBgrAndReadBack) {
  footer->SetTasteFarbe(4, kServiceGreen);
  EXPECT_EQ(footer->TasteFarbeLesen(4), kServiceGreen);
  EXPECT_EQ(footer->Key(4).Colour(), QColor(0, 255, 0));
  // The low byte is red, so 0x0000FF becomes QColor(255, 0, 0). Pure green reads the same in
  // either byte order, so it is this value that settles the order.
  footer->SetTasteFarbe(5, 0x0000FF);
  EXPECT_EQ(footer->Key(5).Colour(), QColor(255, 0, 0));
  EXPECT_EQ(footer->TasteFarbeLesen(6), kPageGrey);
}

TEST_F(FooterTest, KeyNumbersOutsideOneToElevenFail) {
  // 0 and 12 are the direct neighbours of the valid range. Both the setter and the reader must
  // refuse them.
  for (std::int16_t key : {0, 12, -1}) {
    try {
      footer->SetTasteFreigabe(key, true);
      ADD_FAILURE() << key;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, 9) << key;
    }
    EXPECT_THROW(footer->TasteFarbeLesen(key), Failure);
  }
}

TEST_F(FooterTest, OnlyEnabledKeysRaiseTasteClick) {
  footer->SetTasteFreigabe(11, true);
  // Key 3 was not enabled by the test, so keys start out disabled: this click leaves no event, and
  // the one counted belongs to key 11.
  QTest::mouseClick(&footer->Key(3), Qt::LeftButton);
  QTest::mouseClick(&footer->Key(11), Qt::LeftButton);
  ASSERT_EQ(events.Count(EventKind::Fußzeile_TasteClick), 1);
  EXPECT_EQ(events.raised[0].key, 11);
  footer->SetTasteFreigabe(11, false);
  // Calls the bar directly, past the key's own mouse handling, so Click itself has to refuse a
  // disabled key.
  footer->Click(11);
  EXPECT_EQ(events.Count(EventKind::Fußzeile_TasteClick), 1);
}

TEST_F(FooterTest, ElevenKeysFillTheBar) {
  EXPECT_EQ(footer->geometry(), QRect(0, 916, 1280, 108));
  const QRect first = footer->Key(1).geometry(), last = footer->Key(11).geometry();
  // QRect::right() is left + width - 1, so the bar's last column is 1279. The two bounds allow at
  // most 4 free pixels at each end.
  EXPECT_LE(first.left(), 4);
  EXPECT_GE(last.right(), 1275);
  for (int k = 1; k < 11; ++k) EXPECT_LT(footer->Key(k).geometry().right(), footer->Key(k + 1).geometry().left());
}

TEST(QtPictureLoaderTest, LoadsWhatQtReadsAndNamesWhatItCannot) {
  QTemporaryDir dir;
  const std::filesystem::path root{dir.path().toStdString()};
  QImage bmp(8, 4, QImage::Format_RGB32);
  bmp.fill(Qt::yellow);
  bmp.save(QString::fromStdString((root / "service_1280.bmp").string()), "BMP");
  WriteFile(root / "broken.bmp", "BM but nothing more");
  QtPictureLoader loader;
  const PicturePtr p = loader.Load((root / "service_1280.bmp").string());
  EXPECT_EQ(ImageOf(p).size(), QSize(8, 4));
  EXPECT_EQ(p->Path(), (root / "service_1280.bmp").string());
  // The number tells the reasons apart: 53 when the path names no file, which includes a
  // directory, and 481 when the file is there but does not decode as a picture.
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::int32_t number;
  } cases[] = {{"Missing", root / "missing.bmp", 53}, {"Broken", root / "broken.bmp", 481}, {"Directory", root, 53}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      loader.Load(c.path.string());
      ADD_FAILURE() << "loaded";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, c.number);
    }
  }
}

}  // namespace
}  // namespace pressidor::qt
