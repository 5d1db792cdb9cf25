// Failure injection by name and count, and the shared call log.

#include <gtest/gtest.h>

#include <functional>

#include "designs.h"
#include "platform/recording/recording_platform.h"

namespace pressidor {
namespace {

using testing::FooterDesign;
using testing::SollwertDesign;
using testing::TachoDesign;

// A recording platform with a few children and files, as the injection cases need them.
struct Fixture {
  // Must stay the first member: members are built in declaration order and destroyed in reverse,
  // so the platform exists before its factory is used and outlives the children made from it.
  RecordingPlatform rec;
  std::unique_ptr<Tacho> tacho1 = rec.factory().CreateTacho(TachoDesign(1));
  std::unique_ptr<Tacho> tacho2 = rec.factory().CreateTacho(TachoDesign(2));
  std::unique_ptr<Sollwert> sollwert1 = rec.factory().CreateSollwert(SollwertDesign(1));
  std::unique_ptr<Fußzeile> footer = rec.factory().CreateFußzeile(FooterDesign());

  Fixture() {
    rec.variables().Set("parameter<.aufloesung>", Value::Integer(1024));
    rec.variables().Set("Ch-1.intern<.passwort>", Value::Integer(5));
    rec.files().AddFile("/project/Pressidor/Pressidor.ini", "[Footer]\r\nF1=x\r\n");
    // Its path ends with the same text as the file above. It shows that a file rule for
    // Pressidor\Pressidor.ini matches whole path components and not just a suffix.
    rec.files().AddFile("/project/XPressidor/Pressidor.ini", "");
    rec.files().AddFile("/project/Standard/F_Exit_1024.gif", "GIF89a");
  }
};

// Whether the access threw a Failure; its number and source go to the out parameters.
bool Throws(const std::function<void()>& access, Failure* out = nullptr) {
  try {
    access();
  } catch (const Failure& f) {
    // Copies the failure before the handler ends. When nothing is thrown, the caller's object
    // keeps what it held.
    if (out) *out = f;
    return true;
  }
  return false;
}

using Access = std::function<void(Fixture&)>;

// One injection rule with its expected reach: what is the name given to the recorder, and number
// and source are what the resulting Failure must carry.
struct InjectionCase {
  const char* name;
  const char* what;
  Access fails;                // an access the name stands for
  std::vector<Access> passes;  // neighbouring accesses it must leave alone
  std::int32_t number;
  const char* source;
};
// Prints the rule name when a case fails, which tells more than the bytes of the struct and its
// function objects.
void PrintTo(const InjectionCase& c, std::ostream* os) { *os << c.what; }

class Injection : public ::testing::TestWithParam<InjectionCase> {};

// Each case gets a fresh Fixture, so no rule or count carries over. The neighbouring accesses run
// while the rule is still in force, which proves that it is narrow and not merely used up.
TEST_P(Injection, FailsOnlyTheNamedAccess) {
  const InjectionCase& c = GetParam();
  Fixture f;
  // A refused name would leave no rule behind and make the remaining checks meaningless, so the
  // test stops here.
  ASSERT_TRUE(f.rec.recorder().Fail(c.what)) << c.what;
  Failure failure;
  EXPECT_TRUE(Throws([&] { c.fails(f); }, &failure)) << c.what;
  EXPECT_EQ(failure.number, c.number);
  EXPECT_EQ(failure.source, c.source);
  // The description must quote the rule, so that an injected failure can be told from a genuine
  // one in a report.
  EXPECT_NE(failure.description.find(c.what), std::string::npos) << failure.description;
  for (std::size_t i = 0; i < c.passes.size(); ++i)
    EXPECT_FALSE(Throws([&] { c.passes[i](f); })) << c.what << " #" << i;
}

// A name without an index, such as Tacho.Istwert, also reaches Tacho(1), and the failure's source
// still names the child that was hit. The suffixes :get and :put limit a rule to one direction,
// and a number in parentheses after the member limits it to one key. Rules starting with file:
// fail with 75, the others with 440. They accept a project-relative name with backslashes or an
// absolute path, and take effect on opening or loading, not when ProjectFilePath merely maps the
// name.
INSTANTIATE_TEST_SUITE_P(
    Names, Injection,
    ::testing::Values(
        InjectionCase{"ElementOfAnArray",
                      "Tacho(2).Istwert",
                      [](Fixture& f) { f.tacho2->SetIstwert(5); },
                      {[](Fixture& f) { f.tacho1->SetIstwert(5); }, [](Fixture& f) { f.tacho2->SetGrenzwert(5); }},
                      440,
                      "Tacho(2)"},
        InjectionCase{"ArrayWithoutIndex",
                      "Tacho.Istwert",
                      [](Fixture& f) { f.tacho1->SetIstwert(5); },
                      {[](Fixture& f) { f.tacho1->SetSollMarke(5); }},
                      440,
                      "Tacho(1)"},
        InjectionCase{"PropertyRead",
                      "Sollwert(1).Enabled:get",
                      [](Fixture& f) { (void)f.sollwert1->Enabled(); },
                      {[](Fixture& f) { f.sollwert1->SetEnabled(false); }},
                      440,
                      "Sollwert(1)"},
        InjectionCase{"PropertyWrite",
                      "Sollwert(1).Enabled:put",
                      [](Fixture& f) { f.sollwert1->SetEnabled(false); },
                      {[](Fixture& f) { (void)f.sollwert1->Enabled(); }},
                      440,
                      "Sollwert(1)"},
        InjectionCase{"KeyedMember",
                      "Fußzeile.TasteFarbeLesen(3)",
                      [](Fixture& f) { (void)f.footer->TasteFarbeLesen(3); },
                      {[](Fixture& f) { (void)f.footer->TasteFarbeLesen(4); },
                       [](Fixture& f) { f.footer->SetTasteFarbe(3, kWhite); }},
                      440,
                      "Fußzeile"},
        InjectionCase{"KeyedPropertyWrite",
                      "Fußzeile.TasteFreigabe(11):put",
                      [](Fixture& f) { f.footer->SetTasteFreigabe(11, true); },
                      {[](Fixture& f) { f.footer->SetTasteFreigabe(10, true); }},
                      440,
                      "Fußzeile"},
        InjectionCase{"VariableRead",
                      "read:parameter<.aufloesung>",
                      [](Fixture& f) { (void)f.rec.variables().Read("parameter<.aufloesung>"); },
                      {[](Fixture& f) {
                         // Write needs somewhere to put its status. The write itself must pass,
                         // because a read: rule leaves writes to the same variable alone.
                         std::int16_t status = 0;
                         f.rec.variables().Write("parameter<.aufloesung>", Value::Integer(800), status);
                       },
                       [](Fixture& f) { (void)f.rec.variables().Read("Ch-1.intern<.passwort>"); }},
                      440,
                      "HmiVariables"},
        InjectionCase{"VariableWrite",
                      "write:Ch-1.intern<.passwort>",
                      [](Fixture& f) {
                        std::int16_t status = 0;
                        f.rec.variables().Write("Ch-1.intern<.passwort>", Value::Integer(1), status);
                      },
                      {[](Fixture& f) { (void)f.rec.variables().Read("Ch-1.intern<.passwort>"); }},
                      440,
                      "HmiVariables"},
        InjectionCase{"ProjectFile",
                      "file:Pressidor\\Pressidor.ini",
                      [](Fixture& f) { (void)f.rec.files().OpenText("/project/Pressidor/Pressidor.ini"); },
                      {[](Fixture& f) { (void)f.rec.files().OpenText("/project/XPressidor/Pressidor.ini"); },
                       [](Fixture& f) { (void)f.rec.project().ProjectFilePath("Pressidor\\Pressidor.ini"); }},
                      75,
                      "FileSystem"},
        InjectionCase{"PictureFile",
                      "file:/project/Standard/F_Exit_1024.gif",
                      [](Fixture& f) { (void)f.rec.pictures().Load("/project/Standard/F_Exit_1024.gif"); },
                      {[](Fixture& f) { (void)f.rec.files().OpenText("/project/Pressidor/Pressidor.ini"); }},
                      75,
                      "PictureLoader"},
        InjectionCase{"ContainerProperty",
                      "Container.Width:put",
                      [](Fixture& f) { f.rec.container().SetWidth(1); },
                      {[](Fixture& f) { (void)f.rec.container().Width(); }},
                      440,
                      "Container"},
        InjectionCase{"ServiceMember",
                      "ErrorReporterFactory.Create",
                      [](Fixture& f) { (void)f.rec.reporters().Create(); },
                      {},
                      440,
                      "ErrorReporterFactory"}),
    [](const auto& info) { return std::string(info.param.name); });

// With FailNth and 3 only the third access fails, and the fourth works again. With FailAfter and 2
// two accesses pass, and the third and all later ones fail.
TEST(InjectionCount, NthFailsOnceAndAfterFailsFromThenOn) {
  Fixture f;
  Recorder& r = f.rec.recorder();
  ASSERT_TRUE(r.FailNth("Tacho(1).Istwert", 3));
  ASSERT_TRUE(r.FailAfter("Tacho(2).Istwert", 2));
  std::vector<bool> first, second;
  for (int i = 0; i < 5; ++i) {
    // The two gauges are accessed in turn, so the expected patterns come out only if each rule
    // counts its own matches and not all calls together.
    first.push_back(Throws([&] { f.tacho1->SetIstwert(1); }));
    second.push_back(Throws([&] { f.tacho2->SetIstwert(1); }));
  }
  EXPECT_EQ(first, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(second, (std::vector<bool>{false, false, true, true, true}));
}

TEST(InjectionCount, CountingStartsWhenTheRuleIsSet) {
  Fixture f;
  f.tacho1->SetIstwert(1);
  f.tacho1->SetIstwert(1);
  // The two accesses above happened before the rule existed. If they counted, the first match
  // would already be past and the next access would not fail.
  f.rec.recorder().FailNth("Tacho(1).Istwert", 1);
  EXPECT_TRUE(Throws([&] { f.tacho1->SetIstwert(1); }));
}

TEST(InjectionCount, HealStopsTheFailureAndAnOwnNumberIsKept) {
  Fixture f;
  // A number passed with the rule replaces the default 440 in the Failure.
  f.rec.recorder().Fail("Tacho(1).Aktiv", -2147221504);
  Failure failure;
  EXPECT_TRUE(Throws([&] { f.tacho1->SetAktiv(true); }, &failure));
  EXPECT_EQ(failure.number, -2147221504);
  // Heal takes the same name that set the rule; the same access then succeeds on the same child.
  f.rec.recorder().Heal("Tacho(1).Aktiv");
  EXPECT_FALSE(Throws([&] { f.tacho1->SetAktiv(true); }));
}

TEST(InjectionNames, MalformedNamesAreRefusedWithAReason) {
  // In turn these lack a member, use an unknown direction, name nothing after read: and file:,
  // give a key and an index that are not numbers, and lack an object.
  for (const char* bad : {"Tacho", "Tacho(2).Istwert:sideways", "read:", "file:", "Fußzeile.TasteFarbe(x)",
                          "Tacho(a).Istwert", ".Istwert"}) {
    // CheckName returns the reason for a refusal, or no value if the name is well formed. Fail
    // must agree with it and return false.
    EXPECT_TRUE(Recorder::CheckName(bad).has_value()) << bad;
    Recorder r;
    EXPECT_FALSE(r.Fail(bad)) << bad;
  }
  // The counterpart: a well-formed name with a non-ASCII letter and a numeric key yields no
  // reason, so the check does not simply refuse everything.
  EXPECT_FALSE(Recorder::CheckName("Fußzeile.TasteFarbeLesen(3)").has_value());
}

TEST(CallLog, RecordsEveryAccessInOrderWithItsValue) {
  Fixture f;
  // Drops whatever building the Fixture logged, so the log starts with the first access below.
  f.rec.recorder().ClearCalls();
  f.tacho1->SetIstwert(412);
  (void)f.footer->TasteFarbeLesen(7);
  (void)f.rec.variables().Read("Ch-1.intern<.passwort>");
  // The next two accesses fail for different reasons, one through this rule and one because the
  // variable is unknown. Both must still be logged, marked as failed and with an empty value.
  f.rec.recorder().Fail("Sollwert(1).Enabled:get");
  EXPECT_TRUE(Throws([&] { (void)f.sollwert1->Enabled(); }));
  EXPECT_TRUE(Throws([&] { (void)f.rec.variables().Read("no such variable"); }));

  const auto& calls = f.rec.recorder().Calls();
  // The loop below indexes the expected rows by the log's length, so a sixth call would read past
  // the array; the test stops on any other size.
  ASSERT_EQ(calls.size(), 5u) << f.rec.recorder().Dump();
  // For a keyed member index holds the key, as in TasteFarbeLesen(7); otherwise it is 0. A child's
  // own index is part of the object name, as in Tacho(1).
  struct Expected {
    const char* object;
    const char* member;
    int index;
    Direction direction;
    Value value;
    bool failed;
  };
  const Expected expected[] = {
      {"Tacho(1)", "Istwert", 0, Direction::Put, Value::Integer(412), false},
      {"Fußzeile", "TasteFarbeLesen", 7, Direction::Get, Value::Long(kPageGrey), false},
      {"HmiVariables", "Ch-1.intern<.passwort>", 0, Direction::Get, Value::Integer(5), false},
      {"Sollwert(1)", "Enabled", 0, Direction::Get, Value(), true},
      {"HmiVariables", "no such variable", 0, Direction::Get, Value(), true},
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Adds the logged call to every failure message in this round, so a mismatch shows which entry
    // it belongs to.
    SCOPED_TRACE(calls[i].Debug());
    EXPECT_EQ(calls[i].object, expected[i].object);
    EXPECT_EQ(calls[i].member, expected[i].member);
    EXPECT_EQ(calls[i].index, expected[i].index);
    EXPECT_EQ(calls[i].direction, expected[i].direction);
    EXPECT_EQ(calls[i].value, expected[i].value);
    EXPECT_EQ(calls[i].failed, expected[i].failed);
  }
}

}  // namespace
}  // namespace pressidor
