// What the host's actions decide, on real page instances of the recording platform with the project on disk:
// the one table of actions, the login and machine keys, the help page, the print line and folder, and the
// preset rows the information shows.

#include "host/host_actions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <set>

#include "tests/host/host_fixture.h"
#include "tests/support/decimal_comma.h"

namespace pressidor::host {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks the answers that the host's key and print functions return, so what a key press leads to
// is tested without showing a dialog. Tests that need a page, users or a database run on
// HostActionsTest, whose SetUp starts the session first, because Page() throws until a page has
// been built. They set up edits, variables and injected failures through the fixture, call one
// function and compare its answer. The action table, print folder and trend key tests depend on
// their arguments alone and use no fixture.
TEST(HostActionTable, EveryActionHasOneRowAndOnlyDialogsOpenAtStart) {
  std::set<HostAction> actions;
  std::set<std::string> names;
  for (const HostActionRow& row : kHostActions) {
    SCOPED_TRACE(row.name);
    // insert reports false for a value already in the set, so a repeated action or name fails at
    // its second row.
    EXPECT_TRUE(actions.insert(row.action).second);
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_EQ(ActionNamed(row.name), row.action);
    EXPECT_STREQ(ActionName(row.action), row.name);
    EXPECT_EQ(DialogNamed(row.name).has_value(), row.dialog);
  }
  // print is a row of the table but no dialog, so the lookup for dialogs must not find it, while
  // settings is in no row at all.
  EXPECT_EQ(DialogNamed("print"), std::nullopt);
  EXPECT_EQ(ActionNamed("settings"), std::nullopt);
  // With true the list holds the dialogs alone, which leaves out print and leave; the second
  // argument is the word put before the last name.
  EXPECT_EQ(ActionNames(true, "or"), "help, info, alarms, login, machine or trend");
  EXPECT_EQ(ActionNames(false, "and"), "help, info, alarms, login, machine, trend, print and leave");
}

// The base's users, variables, pages and writer are built before session and machines and
// destroyed after them. The clock reads steady at each call, so moving steady moves the session's
// time too.
struct HostActionsTest : HostFixture {
  Session session{users, variables, pages, writer, SessionSettings{0, 10min, {}}, [this] { return steady; }};
  MachineChange machines{variables, pages, writer};
  void SetUp() override { session.Start(); }
};

struct LoginKeyCase {
  const char* name;
  const char* user;  // logged in first; nullptr for nobody
  bool edit;         // a setpoint edit waits
  const char* fail;  // an injected failure, or nullptr
  bool no_users;
  LoginKeyStep step;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const LoginKeyCase& c, std::ostream* os) { *os << c.name; }

// One waiting edit leads to two steps: EditPending when nobody is logged in, LogoutRefused when
// the operator is.
const LoginKeyCase kLoginKeyCases[] = {
    {"OffersTheUsers", nullptr, false, nullptr, false, LoginKeyStep::ChooseUser},
    {"UsersThatCannotBeRead", nullptr, false, "UserDirectory.Users", false, LoginKeyStep::UsersUnavailable},
    {"NoUsers", nullptr, false, nullptr, true, LoginKeyStep::NoUsers},
    {"AnEditWaits", nullptr, true, nullptr, false, LoginKeyStep::EditPending},
    {"LogsOut", "operator", false, nullptr, false, LoginKeyStep::LoggedOut},
    {"NoLogoutWhileAnEditWaits", "operator", true, nullptr, false, LoginKeyStep::LogoutRefused},
};

struct LoginKeyTest : HostActionsTest, ::testing::WithParamInterface<LoginKeyCase> {};

TEST_P(LoginKeyTest, AnswersAsTheSessionStands) {
  const LoginKeyCase& row = GetParam();
  if (row.user) {
    // The login comes before the edit and the injected failure, so neither can disturb it.
    ASSERT_EQ(session.Login(row.user, "2222").outcome, LoginOutcome::LoggedIn);
  }
  if (row.edit) Edit(1, 123);
  if (row.fail) rec.recorder().Fail(row.fail);
  // A list that was read and is empty gives NoUsers, a list that could not be read gives
  // UsersUnavailable; hence the users are removed here instead of making the read fail.
  if (row.no_users) {
    users.Remove("operator");
    users.Remove("technician");
  }
  const LoginKeyAnswer answer = PressLoginKey(session, pages);
  EXPECT_EQ(answer.step, row.step);
  if (row.step == LoginKeyStep::ChooseUser) {
    ASSERT_EQ(answer.users.size(), 2u);
    EXPECT_EQ(answer.users[0].name, "operator");
  }
  if (row.step == LoginKeyStep::UsersUnavailable) {
    EXPECT_NE(answer.problem, "");
  }
  // The key press itself logs the operator out, so a user remains only where the logout was
  // refused; in the other rows nobody had logged in.
  EXPECT_EQ(session.LoggedIn(), row.step == LoginKeyStep::LogoutRefused);
}

// The row names become part of the test names, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(HostActions, LoginKeyTest, ::testing::ValuesIn(kLoginKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostActionsTest, TheMachineKey) {
  MachineKeyAnswer answer = PressMachineKey(machines, pages);
  ASSERT_EQ(answer.step, MachineKeyStep::Choose);
  ASSERT_EQ(answer.machines.size(), 2u);
  EXPECT_EQ(answer.machines[1].designation, "B");
  // current is the machine's number, counted from 1, not an index: A is number 1 but stands at
  // machines[0].
  EXPECT_EQ(answer.current, 1);

  Edit(1, 123);
  EXPECT_EQ(PressMachineKey(machines, pages).step, MachineKeyStep::EditPending);
  // Discards the edit with the same click DiscardPendingEdit uses, so that the next press is not
  // answered by the edit still waiting.
  Page().Fußzeile_TasteClick(11);

  // With a single machine there is nothing to choose from.
  Set(names::kMaschinenanzahl, Value::Integer(1));
  EXPECT_EQ(PressMachineKey(machines, pages).step, MachineKeyStep::NoChoice);
}

TEST_F(HostActionsTest, TheHelpPageOfTheLanguageElseEnglish) {
  const struct {
    const char* name;
    std::vector<std::string> files;  // beneath help/
    const char* language;
    const char* found;  // beneath help/, or nullptr for none
  } rows[] = {
      {"TheLanguagesOwn", {"de.html", "en.html"}, "de", "de.html"},
      {"EnglishWithoutIt", {"en.html"}, "ar", "en.html"},
      {"NoHelp", {}, "de", nullptr},
      {"AFolderIsNoPage", {"de.html/", "en.html"}, "de", "en.html"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty help folder, or a page from the row before could be found.
    fs::remove_all(project / "help");
    fs::create_directories(project / "help");
    for (const std::string& f : row.files) {
      // A trailing slash asks for a folder of that name: in the last row de.html exists but is a
      // folder, so the English page is expected.
      if (f.back() == '/')
        fs::create_directories(project / "help" / f);
      else
        std::ofstream(project / "help" / f) << "<p>help</p>";
    }
    const auto file = HelpFile(rec.project(), rec.files(), row.language);
    if (row.found) {
      EXPECT_EQ(file, (project / "help" / row.found).string());
    } else {
      EXPECT_EQ(file, std::nullopt);
    }
  }
  // A help page that leads out of the project is none.
  fs::remove_all(project / "help");
  fs::create_directory_symlink("/etc", project / "help");
  // This page lies beside help, not beneath it, so it must not be taken for the English page.
  std::ofstream(project / "en.html") << "x";
  EXPECT_EQ(HelpFile(rec.project(), rec.files(), "de"), std::nullopt);
}

// An empty print_dir counts as no setting and gives a Pressidor folder beneath the documents. A
// relative one is joined to the project folder, an absolute one is kept as it is.
TEST(PrintFolder, TheProjectsSettingElseTheDocuments) {
  const struct {
    const char* name;
    const char* print_dir;
    const char* folder;
  } rows[] = {
      {"NoSetting", "", "/home/op/Documents/Pressidor"},
      {"RelativeToTheProject", "prints", "/project/prints"},
      {"Absolute", "/srv/prints", "/srv/prints"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HostSettings s;
    s.print_dir = row.print_dir;
    EXPECT_EQ(PrintFolder(s, "/project", "/home/op/Documents"), fs::path(row.folder));
  }
}

TEST_F(HostActionsTest, ThePrintLineNamesMachineUserLevelTimeAndPanel) {
  const PrintWords words{"Maschine", "niemand angemeldet", "Stufe"};
  // The level is printed even when nobody is logged in: 0 here, then the operator's 2 below. The
  // time is a ready text and passes through unchanged, as the plain t shows.
  EXPECT_EQ(PrintLine(Facts(session, machines, writer), words, "2024-05-01 08:30:05"),
            "Maschine A  ·  niemand angemeldet (Stufe 0)  ·  2024-05-01 08:30:05  ·  panel-1");
  ASSERT_EQ(session.Login("operator", "2222").outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(PrintLine(Facts(session, machines, writer), words, "t"),
            "Maschine A  ·  operator (Stufe 2)  ·  t  ·  panel-1");
}

// A print holds all eight gauges, the other page's too, each with what the page last read and the bounds it holds.
TEST_F(HostActionsTest, APrintTableHoldsEveryGaugeOfTheMachine) {
  // This is a copy, so the changes to the gauge definitions below do not reach the real page.
  State page = Page().state();
  // Offset 0 means the page shows gauges 1 to 4, so the rows of gauges 5 to 8 prove that the table
  // does not stop at the visible page.
  ASSERT_EQ(page.PageOffset, 0);
  page.GaugeDefs[0].Min = 100.5;
  page.GaugeDefs[0].Max = 900;
  page.GaugeDefs[0].Pass = 2;
  page.GaugeDefs[0].Loaded = true;
  page.GaugeDefs[6].Loaded = false;  // no preset: no bounds to print
  auto array = [](std::vector<Value> v) { return Value::Array(std::move(v)); };
  std::vector<Value> actual, setpoints;
  for (int g = 0; g < 8; ++g) {
    // Each gauge gets its own value, so a shifted row would show: index 5 holds 100 * 5 + 1 = 501
    // and the setpoint 50.5 * 5 = 252.5.
    actual.push_back(Value::Integer(static_cast<std::int16_t>(100 * g + 1)));
    setpoints.push_back(Value::Double(50.5 * g));
  }
  setpoints[2] = Value::String("x");
  const GaugeTableWords words{
      "All gauges of machine A, in bar", false, "Gauge", "Actual", "Setpoint", "Limit", "Min", "Max", "Level", "-"};
  // The limits are passed as nullopt, which puts the dash in the limit column. The name callback
  // gets the gauge number from 1, so the name for 5 appears in rows[4].
  const PrintTable table = GaugeTable(
      page, array(actual), array(setpoints), std::nullopt,
      [](int gauge) { return gauge == 5 ? std::string("Auswerfer") : std::string(); }, words);
  EXPECT_EQ(table.title, "All gauges of machine A, in bar");
  EXPECT_EQ(table.headings, (std::vector<std::string>{"Gauge", "Actual", "Setpoint", "Limit", "Min", "Max", "Level"}));
  ASSERT_EQ(table.rows.size(), 8u);
  EXPECT_EQ(table.rows[0], (std::vector<std::string>{"1", "1", "0", "-", "100.5", "900", "2"}));
  EXPECT_EQ(table.rows[2][2], "-");  // a text is no setpoint
  EXPECT_EQ(table.rows[4][0], "5  Auswerfer");
  EXPECT_EQ(table.rows[5][1], "501");  // page 2's gauges are there too
  EXPECT_EQ(table.rows[5][2], "252.5");
  // Columns 4 to 6 are Min, Max and Level; gauge 7, at index 6, has no loaded preset and shows a
  // dash in each.
  EXPECT_EQ((std::vector<std::string>(table.rows[6].begin() + 4, table.rows[6].end())),
            (std::vector<std::string>{"-", "-", "-"}));
}

// Under the user's locale, which Qt sets and whose decimal point may be a comma, the print reads as the page.
TEST_F(HostActionsTest, APrintTableKeepsItsPointInALocaleWithADecimalComma) {
  const testing_support::DecimalComma german;
  if (!german.Made()) GTEST_SKIP() << "no German locale can be made here (Debian: locales)";
  // From here on printf and its relatives would write 252,5, so the expected points hold only if
  // the table's formatting does not follow the locale.
  ASSERT_NE(::setlocale(LC_NUMERIC, german.kLocale), nullptr);
  State page = Page().state();
  page.GaugeDefs[0].Min = 100.5;
  page.GaugeDefs[0].Loaded = true;
  std::vector<Value> setpoints(8, Value::Double(252.5));
  const GaugeTableWords words{"", false, "Gauge", "Actual", "Setpoint", "Limit", "Min", "Max", "Level", "-"};
  const PrintTable table = GaugeTable(
      page, std::nullopt, Value::Array(setpoints), std::nullopt, [](int) { return std::string(); }, words);
  ASSERT_EQ(table.rows.size(), 8u);
  EXPECT_EQ(table.rows[0][2], "252.5");
  EXPECT_EQ(table.rows[0][4], "100.5");
}

TEST_F(HostActionsTest, ThePresetRowsAreCountedByTheEngineOpenedOnlyToRead) {
  rec.recorder().ClearCalls();  // the page's own load
  const PresetRowCount count = CountPresetRows(database, DbPath());
  // The fixture stores eight gauges for each of two machines, 2 * 8 = 16 rows.
  EXPECT_EQ(count.rows, 16);
  EXPECT_EQ(count.problem, "");
  EXPECT_EQ(rec.recorder().CallsOf("DatabaseEngine", "OpenForReading").size(), 1u);
  // Counting must neither open the database for writing nor leave an entry in the audit trail.
  EXPECT_TRUE(rec.recorder().CallsOf("DatabaseEngine", "OpenDatabase").empty());
  EXPECT_TRUE(trail.Entries().empty());

  fs::remove(DbPath());
  const PresetRowCount missing = CountPresetRows(database, DbPath());
  // A file that is not there gives no count instead of 0, so it cannot be mistaken for an empty
  // table.
  EXPECT_EQ(missing.rows, std::nullopt);
  EXPECT_NE(missing.problem.find("Pressidor.mdb"), std::string::npos) << missing.problem;
}

// The gauge is slot plus offset, so slot 4 at offset 4 gives 8. No slot, or one outside 1 to 4,
// gives 0 for all eight; slot 0 at offset 4 must therefore not become gauge 4.
TEST(TrendKey, OpensTheGaugeTheKeyboardIsOnElseAllEight) {
  const struct {
    const char* name;
    std::optional<int> slot;
    int offset, gauge;
  } rows[] = {
      {"NoField", std::nullopt, 0, 0}, {"Slot2Page1", 2, 0, 2}, {"Slot1Page2", 1, 4, 5},
      {"Slot4Page2", 4, 4, 8},         {"NoSuchSlot", 5, 0, 0}, {"SlotZero", 0, 4, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TrendKeyGauge(row.slot, row.offset), row.gauge);
  }
}

}  // namespace
}  // namespace pressidor::host
