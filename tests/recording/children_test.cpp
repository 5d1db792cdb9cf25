// What recording children hold before and after the component touches them.

#include <gtest/gtest.h>

#include "designs.h"
#include "platform/recording/recording_platform.h"

namespace pressidor {
namespace {

using testing::Design;
using testing::FooterDesign;
using testing::LabelDesign;
using testing::SollwertDesign;
using testing::TachoDesign;

// Returns 0 when the access succeeds, which the tests use as "no failure". Only Failure is caught;
// any other exception leaves the helper and fails the test.
int FailureNumber(const std::function<void()>& access) {
  try {
    access();
  } catch (const Failure& f) {
    return f.number;
  }
  return 0;
}

TEST(RecordingChildren, StartFromTheirDesignRowAndNaturalDefaults) {
  RecordingPlatform rec;
  auto tacho = rec.factory().CreateTacho(TachoDesign(3));
  auto field = rec.factory().CreateSollwert(SollwertDesign(1));
  auto label = rec.factory().CreateLabel(LabelDesign(ChildKind::Einheit, "Einheit", 2));

  EXPECT_EQ(tacho->Name(), "Tacho(3)");
  EXPECT_EQ(tacho->TypeName(), "Tacho");
  EXPECT_EQ(tacho->Left(), 100);
  EXPECT_EQ(tacho->Height(), 400);
  EXPECT_FALSE(tacho->Visible());
  EXPECT_TRUE(tacho->Enabled());
  // The registry finds a child by its full name, index included, and gives its properties by name,
  // beside the interface the component uses.
  EXPECT_EQ(rec.child("Tacho(3)")->Property("Istwert"), Value::Integer(0));

  EXPECT_EQ(field->FontSize(), 15.75);
  EXPECT_EQ(field->ForeColor(), 0);
  EXPECT_EQ(rec.child("Sollwert(1)")->Property("Variable"), Value::String("Ch-1.intern_v<.i1_01>"));

  EXPECT_EQ(label->TypeName(), "VWSIndex");
  EXPECT_EQ(label->Alignment(), 0);
  EXPECT_EQ(label->FontSize(), 18);
  EXPECT_EQ(rec.child("Einheit(2)")->Property("TextColor"), Value::Long(0x123456));
  // A property that nobody has set reads as an empty text and does not fail.
  EXPECT_EQ(rec.child("Einheit(2)")->Property("TextKey"), Value::String(""));
}

TEST(RecordingChildren, MembersAKindLacksFail438AndAreLogged) {
  RecordingPlatform rec;
  auto header = rec.factory().CreateHeader(Design(ChildKind::Header, "Header", 0, "Header"));
  auto tacho = rec.factory().CreateTacho(TachoDesign(1));
  auto label = rec.factory().CreateLabel(LabelDesign(ChildKind::Beschriftung, "Beschriftung", 1));

  EXPECT_EQ(FailureNumber([&] { (void)header->Enabled(); }), 438);
  EXPECT_EQ(FailureNumber([&] { (void)tacho->FontSize(); }), 438);  // no font in its design row
  EXPECT_EQ(FailureNumber([&] { tacho->SetFontClass("LSU18"); }), 438);
  EXPECT_EQ(FailureNumber([&] { label->SetFocus(); }), 438);  // labels take no focus
  // The same call that failed on the dial works on a label, and SetFocus below does the reverse,
  // so what is refused depends on the kind of child.
  EXPECT_EQ(FailureNumber([&] { label->SetFontClass("LSU18"); }), 0);
  EXPECT_EQ(FailureNumber([&] { tacho->SetFocus(); }), 0);

  // The refused read of Enabled above is in the log all the same, marked as failed, so a log entry
  // alone does not mean that the call worked.
  const auto calls = rec.recorder().CallsOf("Header", "Enabled");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].failed);
}

TEST(RecordingFooter, KeepsEveryKeyApartAndReadsBackTheKeyColour) {
  RecordingPlatform rec;
  auto footer = rec.factory().CreateFußzeile(FooterDesign());
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(footer->TasteFarbeLesen(static_cast<std::int16_t>(k)), kPageGrey) << k;

  // Only key 3 is changed; its neighbours 4 and 2 are read below to show that a key's colour and
  // picture do not spill over to another.
  footer->SetTasteFarbe(3, kFieldGreen);
  footer->SetTasteBild(3, "Standard\\F_login2_1024.gif");
  EXPECT_EQ(footer->TasteFarbeLesen(3), kFieldGreen);
  EXPECT_EQ(footer->TasteFarbeLesen(4), kPageGrey);
  RecordingChild& child = *rec.child("Fußzeile");
  EXPECT_EQ(child.KeyProperty(3, "TasteBild"), Value::String("Standard\\F_login2_1024.gif"));
  EXPECT_EQ(child.KeyProperty(2, "TasteBild"), Value::String(""));
  EXPECT_EQ(child.KeyProperty(3, "TasteFreigabe"), Value::Boolean(false));

  // Keys run from 1 to 11, so 12 and 0 are the nearest numbers outside. Both writing and reading
  // fail there with 9.
  EXPECT_EQ(FailureNumber([&] { footer->SetTasteFreigabe(12, true); }), 9);
  EXPECT_EQ(FailureNumber([&] { (void)footer->TasteFarbeLesen(0); }), 9);
}

TEST(RecordingDialogs, TargetFieldIsStoredByItsFullName) {
  RecordingPlatform rec;
  auto field = rec.factory().CreateSollwert(SollwertDesign(2));
  auto mask = rec.factory().CreateEingabemaske(Design(ChildKind::Eingabemaske, "Eingabemaske", 0, "Eingabemaske"));
  mask->SetZielfeld(*field);
  // The stored value is text with the index, so it tells which of several fields the dialog was
  // given.
  EXPECT_EQ(rec.child("Eingabemaske")->Property("Zielfeld"), Value::String("Sollwert(2)"));
}

TEST(RecordingChildren, OwnChangesAreNotLoggedButReadBackByTheComponent) {
  RecordingPlatform rec;
  auto field = rec.factory().CreateSollwert(SollwertDesign(1));
  // Empties the log after the field's creation, so that the check below speaks only of the two
  // SetProperty calls.
  rec.recorder().ClearCalls();
  // The result tells whether the child has such a property: true here, and false for the unknown
  // name below, which raises no failure.
  ASSERT_TRUE(rec.child("Sollwert(1)")->SetProperty("Value", Value::String("640")));
  EXPECT_FALSE(rec.child("Sollwert(1)")->SetProperty("NoSuchMember", Value::Integer(1)));
  EXPECT_TRUE(rec.recorder().Calls().empty());
  // Read only after the log was checked, because a read through the component's interface is
  // itself logged, as with Enabled above.
  EXPECT_EQ(field->Value(), Value::String("640"));
}

TEST(RecordingChildren, LeaveTheRegistryWhenDestroyedAndCreationCanFail) {
  RecordingPlatform rec;
  { auto tacho = rec.factory().CreateTacho(TachoDesign(1)); }
  // The dial lived only inside the braces above; once it is destroyed, its name leads to nothing.
  EXPECT_EQ(rec.child("Tacho(1)"), nullptr);
  // The failure is set up in advance under the child's name and "Create", before the factory is
  // asked for that child.
  rec.recorder().Fail("Tacho(2).Create");
  EXPECT_EQ(FailureNumber([&] { (void)rec.factory().CreateTacho(TachoDesign(2)); }), 440);
  // A creation that failed must not leave an entry behind in the registry.
  EXPECT_EQ(rec.child("Tacho(2)"), nullptr);
}

TEST(RecordingLanguageSelector, GivesTheTextOfAKeyAndEmptyForAnUnknownOne) {
  RecordingPlatform rec;
  rec.factory().SetText("15000", "Eingabe gesperrt");
  auto selector = rec.factory().CreateLanguageSelector(Design(ChildKind::VWLanguage, "VWLanguage", 0, "VWSLangSelect"));
  EXPECT_EQ(selector->TextByKey("15000"), "Eingabe gesperrt");
  EXPECT_EQ(selector->TextByKey("@Pressidor.1"), "");
  const auto calls = rec.recorder().CallsOf("VWLanguage", "TextByKey");
  // The unknown key gave an empty text without a failure, yet it was logged too. The calls stand
  // in the order they were made, so the first holds "15000".
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argument, Value::String("15000"));
}

}  // namespace
}  // namespace pressidor
