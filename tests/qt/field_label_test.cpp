// Setpoint field, language labels and the language selector.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/project_files.h"
#include "platform/qt/qt_label.h"
#include "platform/qt/qt_language_selector.h"
#include "platform/qt/qt_sollwert.h"
#include "tests/qt/child_fixture.h"

namespace pressidor::qt {
namespace {

using namespace fixtures;

// The limits go in as texts and come back as optional numbers. A blank before the digits is
// accepted, a text that is no number raises a Failure, and an empty text removes the limit.
TEST(SollwertTest, BoundsComeAsNumberTexts) {
  Surface s;
  QtSollwert field(Row(ChildKind::Sollwert, "Sollwert", 1, "VWSVarIn", 6870, 7275, 1125, 525), {}, {}, &s.page);
  field.SetLowerLimit("-100");
  field.SetUpperLimit(" 1000");
  EXPECT_EQ(field.LowerLimit(), -100);
  EXPECT_EQ(field.UpperLimit(), 1000);
  field.SetUpperLimit(" 2.5");
  EXPECT_EQ(field.UpperLimit(), 2.5);
  // A plain try block is used because the Failure's number is checked as well as its type.
  // ADD_FAILURE covers the path on which nothing is thrown, which would otherwise pass unnoticed.
  try {
    field.SetLowerLimit("zehn");
    ADD_FAILURE() << "a text that is no number was taken";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, 13);
  }
  EXPECT_EQ(field.LowerLimit(), -100);  // unchanged by the refused text
  // Empty is not treated like "zehn": it raises nothing and leaves the field without a lower
  // limit.
  field.SetLowerLimit("");
  EXPECT_EQ(field.LowerLimit(), std::nullopt);
}

TEST(SollwertTest, ShowsItsValue) {
  Surface s;
  QtSollwert field(Row(ChildKind::Sollwert, "Sollwert", 1, "VWSVarIn", 6870, 7275, 1125, 525), {}, {}, &s.page);
  struct Case {
    const char* name;
    Value value;
    const char* shown;
  } cases[] = {{"Integer", Value::Integer(250), "250"},
               {"Double", Value::Double(2.5), "2.5"},
               {"Long", Value::Long(-5), "-5"},
               {"Empty", Value(), ""},
               {"Null", Value::Null(), ""},
               {"Text", Value::String("x"), "x"}};
  // One field serves all cases in turn, so each value must fully replace the one before. Empty
  // follows Long, for example, and has to clear the "-5" still shown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field.SetValue(c.value);
    EXPECT_EQ(field.ShownText(), c.shown);
    // The text alone is not enough, since Empty and Null both show as blank. The field must also
    // hand back the value it was given.
    EXPECT_EQ(field.Value(), c.value);
  }
}

TEST(SollwertTest, MouseDownOnlyWhileEnabled) {
  Surface s;
  Events events;
  QtSollwert field(Row(ChildKind::Sollwert, "Sollwert", 2, "VWSVarIn", 16455, 7275, 1125, 525), {}, events.Sink(),
                   &s.page);
  // The click is given in pixels and the event reports twips, at 15 twips to the pixel: (10, 4)
  // arrives as (150, 60).
  QTest::mouseClick(&field, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 4));
  // This has to be an ASSERT, because the next line reads the first raised event and there must be
  // one.
  ASSERT_EQ(events.Count(EventKind::Sollwert_MouseDown), 1);
  const ChildEvent& e = events.raised[0];
  EXPECT_EQ(e.index, 2);
  EXPECT_EQ(e.button, 1);
  EXPECT_EQ(e.shift, 1);
  EXPECT_FLOAT_EQ(e.x, 150);  // twips
  EXPECT_FLOAT_EQ(e.y, 60);
  // Once disabled, the field must swallow the click, so the count stays at the 1 of the first
  // click.
  field.SetEnabled(false);
  QTest::mouseClick(&field, Qt::LeftButton);
  EXPECT_EQ(events.Count(EventKind::Sollwert_MouseDown), 1);
}

TEST(LanguageLabelTest, ShowsTheTextOfItsKeyOrTheKey) {
  Surface s;
  TextCatalogue texts;
  texts.Set("@Pressidor.1", "bar");
  ChildDesign d = Row(ChildKind::Einheit, "Einheit", 1, "VWSIndex", 8190, 7290, 900, 540);
  d.text = "Einheit";
  QtLanguageLabel label(d, {}, {}, texts, &s.page);
  EXPECT_EQ(label.ShownText(), "Einheit");  // the design text until a key comes
  label.SetTextKey("@Pressidor.1");
  EXPECT_EQ(label.ShownText(), "bar");
  // This key is not in the catalogue yet, so the label falls back to showing the key itself, not
  // the earlier "bar" or the design text.
  label.SetTextKey("@Pressidor.A.99");
  EXPECT_EQ(label.ShownText(), "@Pressidor.A.99");
  texts.Set("@Pressidor.A.99", "Druck 9");
  // The label still holds its key, so Retranslate takes no argument. It looks the same key up
  // again and finds the text set a line earlier.
  label.Retranslate();
  EXPECT_EQ(label.ShownText(), "Druck 9");
}

// A font class is "LSU" followed by a positive whole number and nothing else. "LSU12pt" is refused
// rather than read as 12, and SetFontClass turns such a refusal into a Failure that leaves the
// label's font size as it was.
TEST(LanguageLabelTest, FontClassIsABoldSansFontOfThatSize) {
  struct Case {
    const char* name;
    const char* font_class;
    bool taken;
    int points;
  } cases[] = {{"Eighteen", "LSU18", true, 18},     {"Ten", "LSU10", true, 10},
               {"OneDigit", "LSU7", true, 7},       {"NoSize", "LSU", false, 0},
               {"SizeNoNumber", "LSUx", false, 0},  {"OtherClass", "XYZ12", false, 0},
               {"NegativeSize", "LSU-3", false, 0}, {"TrailingUnit", "LSU12pt", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFont f;
    EXPECT_EQ(FontOfClass(c.font_class, &f), c.taken);
    // The font is examined just for accepted classes; for a refused one the return value is the
    // whole check.
    if (c.taken) {
      EXPECT_EQ(f.pointSize(), c.points);
      EXPECT_TRUE(f.bold());
    }
  }
  Surface s;
  TextCatalogue texts;
  QtLanguageLabel label(Row(ChildKind::Beschriftung, "Beschriftung", 1, "VWSIndex", 135, 2445, 9000, 540), {}, {},
                        texts, &s.page);
  EXPECT_DOUBLE_EQ(label.FontSize(), 18);
  label.SetFontClass("LSU13");
  EXPECT_DOUBLE_EQ(label.FontSize(), 13);
  EXPECT_THROW(label.SetFontClass("Arial"), Failure);
  EXPECT_DOUBLE_EQ(label.FontSize(), 13);
}

// Alignments 3 to 5 are 0 to 2 mirrored: the direction becomes right to left and the sides swap,
// so 3, the mirrored left, gives AlignRight. 6 and -1 lie just outside the range and must leave
// the stored 4 alone.
TEST(LanguageLabelTest, AlignmentsAndTheirMirroredForms) {
  struct Case {
    const char* name;
    int alignment;
    Qt::Alignment shown;
    Qt::LayoutDirection direction;
  } cases[] = {
      {"Left", 0, Qt::AlignLeft, Qt::LeftToRight},          {"Right", 1, Qt::AlignRight, Qt::LeftToRight},
      {"Centre", 2, Qt::AlignHCenter, Qt::LeftToRight},     {"LeftMirrored", 3, Qt::AlignRight, Qt::RightToLeft},
      {"RightMirrored", 4, Qt::AlignLeft, Qt::RightToLeft}, {"CentreMirrored", 5, Qt::AlignHCenter, Qt::RightToLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LabelAlignment(c.alignment), c.shown);
    EXPECT_EQ(LabelDirection(c.alignment), c.direction);
  }
  Surface s;
  TextCatalogue texts;
  QtLanguageLabel label(Row(ChildKind::Beschriftung, "Beschriftung", 1, "VWSIndex", 135, 2445, 9000, 540), {}, {},
                        texts, &s.page);
  label.SetAlignment(4);
  EXPECT_EQ(label.Alignment(), 4);
  EXPECT_THROW(label.SetAlignment(6), Failure);
  EXPECT_THROW(label.SetAlignment(-1), Failure);
  EXPECT_EQ(label.Alignment(), 4);
}

TEST(LanguageLabelTest, MirroredLeftAlignmentDrawsAtTheRightEdge) {
  Surface s;
  TextCatalogue texts;
  texts.Set("k", "Text");
  ChildDesign d = Row(ChildKind::Beschriftung, "Beschriftung", 1, "VWSIndex", 0, 0, 9000, 540);
  QtLanguageLabel label(d, {}, {}, texts, &s.page);
  label.SetTextKey("k");
  // Draws the label afresh on each call and returns the first and last pixel column holding
  // something darker than grey 60, or -1 for both if there is none. Fainter edge pixels of the
  // letters are not counted.
  auto ink_columns = [&] {
    const QImage img = label.grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
      for (int y = 0; y < img.height(); ++y)
        if (qGray(img.pixel(x, y)) < 60) {
          if (first < 0) first = x;
          last = x;
          // One dark pixel settles the column, so the rest of its rows need no look.
          break;
        }
    return std::pair{first, last};
  };
  // Measured before the alignment changes, while the label still has the one it was built with.
  const auto left = ink_columns();
  label.SetAlignment(3);
  const auto right = ink_columns();
  EXPECT_LT(left.first, 20);
  EXPECT_GT(right.second, label.width() - 20);
}

TEST(LanguageSelectorTest, MissingKeyGivesTheKey) {
  Surface s;
  TextCatalogue texts;
  texts.Set("15000", "Eingabe gesperrt");
  QtLanguageSelector selector(Row(ChildKind::VWLanguage, "VWLanguage", 0, "VWSLangSelect", 0, 0, 100, 100), {}, texts,
                              &s.page);
  EXPECT_EQ(selector.TextByKey("15000"), "Eingabe gesperrt");
  EXPECT_EQ(selector.TextByKey("15001"), "15001");
  EXPECT_FALSE(selector.isVisible());
}

TEST(TextCatalogueTest, LoadsOneLanguageFile) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  std::filesystem::create_directories(root / "texts");
  // The stream is a temporary that closes at the end of the statement, so each file is complete on
  // disk before it is loaded.
  auto write = [&](const char* name, const char* text) { std::ofstream(root / "texts" / name) << text; };
  write("de.json", R"({"1101": "Start", "@Pressidor.1": "bar"})");
  write("ar.json", R"({"1101": "\u0627\u0628\u062f\u0623"})");
  write("bad.json", R"({"1101": 5})");
  write("list.json", R"(["a"])");
  write("broken.json", R"({"1101": )");
  TextCatalogue t;
  std::string error;
  ASSERT_TRUE(t.LoadProject(root, "de", &error)) << error;
  EXPECT_EQ(t.TextOr("1101"), "Start");
  EXPECT_EQ(t.Language(), "de");
  ASSERT_TRUE(t.LoadProject(root, "ar", &error)) << error;
  EXPECT_EQ(t.TextOr("1101"), "\u0627\u0628\u062f\u0623");
  EXPECT_EQ(t.Find("@Pressidor.1"), std::nullopt);  // the texts of the old language are gone
  // Four ways to fail: a value that is no string, a top level that is no object, JSON that breaks
  // off, and a language for which no file was written.
  for (const char* bad : {"bad", "list", "broken", "fr"}) {
    // Cleared each time, so that the message checked below comes from this load and not from the
    // previous one.
    error.clear();
    EXPECT_FALSE(t.LoadProject(root, bad, &error)) << bad;
    EXPECT_NE(error, "") << bad;
    EXPECT_EQ(t.Language(), "ar") << bad;  // a failed load keeps what was there
    EXPECT_EQ(t.TextOr("1101"), "\u0627\u0628\u062f\u0623") << bad;
  }
}

// A language is a row of the table and its data: the demo has texts and help for each row, and for no other.
TEST(TextCatalogueTest, TheDemosLanguagesAreTheTablesRows) {
  for (const char* folder : {project_files::kTextsFolder, project_files::kHelpFolder}) {
    SCOPED_TRACE(folder);
    std::set<std::string> stems;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(PRESSIDOR_SOURCE_DEMO_DIR) / folder))
      stems.insert(f.path().stem().string());
    std::set<std::string> rows;
    for (const project_files::Language& l : project_files::kLanguages) rows.insert(l.code);
    // Comparing whole sets catches both directions: a row without its file and a file without its
    // row.
    EXPECT_EQ(stems, rows);
  }
  EXPECT_TRUE(project_files::RightToLeft("ar"));
  EXPECT_FALSE(project_files::RightToLeft("de"));
  EXPECT_FALSE(project_files::RightToLeft("fr"));
  EXPECT_EQ(project_files::StartLanguage(true), "ar");
  EXPECT_EQ(project_files::StartLanguage(false), "de");
}

TEST(TextCatalogueTest, TheDemoHasEveryDialogWordInEveryLanguage) {
  for (const project_files::Language& row : project_files::kLanguages) {
    const std::string language = row.code;
    TextCatalogue t;
    std::string error;
    ASSERT_TRUE(t.LoadProject(PRESSIDOR_SOURCE_DEMO_DIR, language, &error)) << error;
    for (const DialogText& word : texts::kAll) {
      const auto text = t.Find(word.key);
      // Stops here if the key is missing, because the checks below dereference the text.
      ASSERT_TRUE(text.has_value()) << language << " lacks " << word.key;
      // The numbers a text names must still have their place in every translation.
      for (const char* place : {"%1", "%2"})
        EXPECT_EQ(text->find(place) != std::string::npos, std::string(word.english).find(place) != std::string::npos)
            << language << " " << word.key << ": " << *text;
    }
  }
}

// The guide to a project's words names every key the page asks for, so a translator finds each.
TEST(TextCatalogueTest, TheGuideNamesEveryDialogWord) {
  // The docs folder is looked for beside the demo folder, hence the step up to the parent.
  std::ifstream in(std::filesystem::path(PRESSIDOR_SOURCE_DEMO_DIR).parent_path() / "docs" / "texts.md");
  const std::string guide{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that could not be opened reads as an empty string. Stopping here gives one clear
  // failure instead of one for every key.
  ASSERT_FALSE(guide.empty());
  // The search includes the backquotes and the bars of the table cell, so a key is not taken as
  // found merely because it is part of a longer key or is mentioned in running text.
  for (const DialogText& word : texts::kAll)
    EXPECT_NE(guide.find("| `" + std::string(word.key) + "` |"), std::string::npos) << word.key;
}

}  // namespace
}  // namespace pressidor::qt
