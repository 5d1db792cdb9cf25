// Readying a project directory for the panel: what a fresh clone needs, and the clear refusal of a broken one.

#include "apps/panel/project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "apps/presets/preset_tool.h"
#include "platform/sqlite/sqlite_audit_trail.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"
#include "tests/panel/demo_copy.h"

namespace pressidor::panel {
namespace {

namespace fs = std::filesystem;

// Counts by stepping the preset cursor to its end, so an expected number also proves that the file
// opens as a preset database and holds rows for that machine type. A type without rows gives 0.
int PresetRows(const fs::path& database, const std::string& machine_type) {
  auto db = sqlite::OpenForReading(database.string());
  auto rows = db->OpenPresets(machine_type);
  int n = 0;
  for (; !rows->EOF_(); rows->MoveNext()) ++n;
  return n;
}

// One way to spoil a good project. prepare gets a fresh copy of the demo and options that already
// point at it, and may damage files, change options or do both.
struct BrokenCase {
  const char* name;
  std::function<void(const DemoCopy&, PanelOptions&)> prepare;
  const char* error;  // a part of the message
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BrokenCase. Failures then show the row's name instead of the bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Each row breaks one thing and leaves the rest of the demo usable, so the expected text can only
// come from that fault. The demo copy arrives without a preset database, which is why
// NeitherDatabaseNorCsv removes the CSV alone.
const BrokenCase kBroken[] = {
    {"MissingDirectory", [](const DemoCopy& d, PanelOptions& o) { o.project = d / "elsewhere"; }, "does not exist"},
    {"ProjectIsAFile", [](const DemoCopy& d, PanelOptions& o) { o.project = d / "variables.json"; },
     "is not a directory"},
    {"NoVariables", [](const DemoCopy& d, PanelOptions&) { fs::remove(d / "variables.json"); },
     "has no variables.json"},
    {"VariablesNotJson", [](const DemoCopy& d, PanelOptions&) { d.Write("variables.json", "{ \"a\": "); },
     "variables.json cannot be used"},
    {"SettingsNotAnObject", [](const DemoCopy& d, PanelOptions&) { d.Write("project.json", "[true]"); },
     "project.json cannot be used"},
    {"NoTextsForTheLanguage",
     [](const DemoCopy& d, PanelOptions& o) {
       // The default language is "de", so the row also has to ask for the language whose texts it
       // removed.
       fs::remove(d / "texts/en.json");
       o.language = "en";
     },
     "texts for the language 'en'"},
    {"TextThatIsNoString", [](const DemoCopy& d, PanelOptions&) { d.Write("texts/de.json", "{\"15000\": 1}"); },
     "texts for the language 'de' cannot be used"},
    {"NoIniFile", [](const DemoCopy& d, PanelOptions&) { fs::remove(d / "Pressidor/Pressidor.ini"); },
     "no footer configuration"},
    {"NeitherDatabaseNorCsv", [](const DemoCopy& d, PanelOptions&) { fs::remove(d / "Pressidor/presets.csv"); },
     "no preset database"},
    {"CsvWithABadNumber",
     [](const DemoCopy& d, PanelOptions&) {
       // The columns are well formed and only the Pass value "many" is no number. The CSV is read
       // here because the copy has no database yet; an existing one would be kept, as
       // KeepsADatabaseThatExists shows.
       d.Write("Pressidor/presets.csv", "machine_type,var_name,Pass\nA,x,many\n");
     },
     "cannot be created"},
    {"DatabaseThatIsNoDatabase",
     [](const DemoCopy& d, PanelOptions&) { d.Write("Pressidor/Pressidor.mdb", "Standard Jet DB, honestly"); },
     "preset database"},
    {"AccessFileUnderTheDatabaseName",
     [](const DemoCopy& d, PanelOptions&) {
       // The length 20 is given because the literal holds NUL bytes, and a string built from the
       // bare pointer would end at the first one. The words "Standard Jet DB" start at offset 4,
       // and 20 + 4076 bytes make a file of 4096.
       d.Write("Pressidor/Pressidor.mdb", std::string("\0\x01\0\0Standard Jet DB\0", 20) + std::string(4076, '\0'));
     },
     "is a Microsoft Access database (Standard Jet DB), not an SQLite preset database: move it aside and convert it "
     "with 'pressidor-presets import-mdb OLD.mdb "},
    {"MachineWithoutDesignation", [](const DemoCopy&, PanelOptions& o) { o.machine = 7; },
     "machine 7 is not in the project"},
    // The project's own files are found as every project name: a symlink out of the project is refused.
    {"VariablesLeadOutside",
     [](const DemoCopy& d, PanelOptions&) {
       // The real file has to go first, because create_symlink throws when the name is taken. The
       // target is a file that exists on a usual Linux system, so the refusal is about where the
       // link leads and not about a missing file.
       fs::remove(d / "variables.json");
       fs::create_symlink("/etc/passwd", d / "variables.json");
     },
     "variables.json cannot be used: Project file name 'variables.json' leads outside the project directory"},
    {"SettingsLeadOutside",
     [](const DemoCopy& d, PanelOptions&) {
       fs::remove(d / "project.json");
       fs::create_symlink("/etc/passwd", d / "project.json");
     },
     "project.json cannot be used: Project file name 'project.json' leads outside the project directory"},
    {"DatabaseLeadsOutside",
     [](const DemoCopy& d, PanelOptions&) {
       // Does nothing on a fresh copy, which has no database yet: fs::remove returns false for a
       // missing file and does not throw. The expected message gives the name with a backslash, as
       // the project spells it.
       fs::remove(d / "Pressidor/Pressidor.mdb");
       fs::create_symlink("/etc/passwd", d / "Pressidor/Pressidor.mdb");
     },
     "the project's preset database cannot be used: Project file name 'Pressidor\\Pressidor.mdb' leads outside the "
     "project directory"},
    {"DatabaseThatIsADirectory",
     [](const DemoCopy& d, PanelOptions&) {
       fs::remove(d / "Pressidor/Pressidor.mdb");
       // The path exists, so a check for existence alone would take the directory for a database
       // to keep.
       fs::create_directory(d / "Pressidor/Pressidor.mdb");
     },
     "Pressidor.mdb' is a directory, not a file"},
    {"TextsLeadOutside",
     [](const DemoCopy& d, PanelOptions&) {
       // remove_all is needed because fs::remove throws on a directory that still has files in it.
       // Here the link is the directory above the text file and not the file itself, so a check of
       // the last path component alone would miss it.
       fs::remove_all(d / "texts");
       fs::create_directory_symlink("/etc", d / "texts");
     },
     "texts for the language 'de' cannot be used: Project file name 'texts\\de.json' leads outside the project "
     "directory"},
};

// Holds no state of its own; it ties the TEST_P below to the rows that INSTANTIATE_TEST_SUITE_P
// feeds it.
class BrokenProjectTest : public ::testing::TestWithParam<BrokenCase> {};

// A project that starts by mistake fails here too: PrepareStartUp then returns "", in which no
// expected text can be found.
TEST_P(BrokenProjectTest, IsRefusedWithAMessage) {
  DemoCopy demo;
  PanelOptions options;
  options.project = demo.Root();
  // Runs after options.project is set, since MissingDirectory and ProjectIsAFile replace that path
  // with their own.
  GetParam().prepare(demo, options);
  StartUp s;
  const std::string error = PrepareStartUp(options, demo.Root(), &s);
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The lambda turns the row's name into the last part of the test's name. GoogleTest accepts only
// letters, digits and underscores there, and each name only once in the suite.
INSTANTIATE_TEST_SUITE_P(Project, BrokenProjectTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

// With empty options the project is taken from the second argument, and the language and width
// class fall back to "de" and 1280.
TEST(PrepareStartUp, FreshCloneGetsItsDatabaseFromTheCsv) {
  DemoCopy demo;
  StartUp s;
  ASSERT_EQ(PrepareStartUp({}, demo.Root(), &s), "");
  EXPECT_EQ(s.project, fs::canonical(demo.Root()));
  // fs::canonical throws for a path that does not exist, so this line also proves that the
  // database was made. Resolving both sides keeps a symlink in the temporary directory's own path
  // from mattering.
  EXPECT_EQ(s.database, fs::canonical(demo / "Pressidor/Pressidor.mdb"));
  EXPECT_EQ(PresetRows(s.database, "A"), 8);
  EXPECT_EQ(PresetRows(s.database, "B"), 8);
  EXPECT_EQ(s.language, "de");
  EXPECT_EQ(s.width_class, 1280);
}

// The database made here has one row for type A, while the demo's CSV would give eight. Counting 1
// after the start shows that the file was neither replaced nor added to.
TEST(PrepareStartUp, KeepsADatabaseThatExists) {
  DemoCopy demo;
  CreatePresetDatabase((demo / "Pressidor/Pressidor.mdb").string(),
                       "machine_type,var_name,offset_or_bitno,Min,Max,Pass\nA,v,0,1,2,0\n");
  StartUp s;
  ASSERT_EQ(PrepareStartUp({}, demo.Root(), &s), "");
  EXPECT_EQ(PresetRows(s.database, "A"), 1);
}

TEST(PrepareStartUp, OverridesTheProjectsVariables) {
  DemoCopy demo;
  std::filesystem::remove(demo / "users.json");  // --level is for projects without users
  // States outright that the project may run without users; with "require_login" true the start
  // would be refused once users.json is gone.
  demo.Write("project.json", R"({"entry_permitted": true, "require_login": false})");
  PanelOptions o;
  o.machine = 2;
  o.level = 3;
  o.width = 800;
  o.language = "ar";
  StartUp s;
  ASSERT_EQ(PrepareStartUp(o, demo.Root(), &s), "");
  // The options reach the page as project variables, so each is checked under its variable's name.
  // The language shows up twice: "ar" sets the Arabic layout flag and is also kept as s.language.
  EXPECT_EQ(s.variables.at(names::kAktuelleMaschine), Value::Integer(2));
  EXPECT_EQ(s.variables.at(names::kPasswort), Value::Integer(3));
  EXPECT_EQ(s.variables.at(names::kAufloesung), Value::Integer(800));
  EXPECT_EQ(s.variables.at(names::kArabisch), Value::Boolean(true));
  EXPECT_EQ(s.language, "ar");
  EXPECT_EQ(s.width_class, 800);
}

// Where the level without a login comes from, and when --level is refused.
TEST(PrepareStartUp, TheLevelWithoutALogin) {
  // The rows fix an order of precedence. Without users, --level 3 beats "default_level" 1, which
  // beats the 5 in variables.json. With users, the level is "default_level" or else 0, the 5 is
  // not used, and --level is refused.
  const struct {
    const char* name;
    bool users;
    const char* project_json;
    std::optional<int> option;
    int level;  // -1: refused
    // Compared only in rows that are refused; rows that start leave it empty.
    const char* says;
  } rows[] = {
      {"UsersDefault", true, R"({"entry_permitted": true})", std::nullopt, 0, ""},
      {"UsersProjectDefault", true, R"({"default_level": 1})", std::nullopt, 1, ""},
      {"UsersRefuseLevel", true, "{}", 5, -1, "--level is refused: the project has users"},
      {"NoUsersOption", false, R"({"default_level": 1})", 3, 3, ""},
      {"NoUsersProjectDefault", false, R"({"default_level": 1})", std::nullopt, 1, ""},
      {"NoUsersVariables", false, "{}", std::nullopt, 5, ""},  // the demo's variables.json holds 5
      {"BadDefault", false, R"({"default_level": 9})", std::nullopt, -1, "\"default_level\" must be"},
      {"BadKeys", false, R"({"keys": {"4": "help"}})", std::nullopt, -1, "key 4 is the page's own"},
      // A project that has had users fails closed when its users file goes.
      {"NoUsersButRequired", false, R"({"require_login": true})", std::nullopt, -1,
       "but its project.json sets \"require_login\": it does not start without its users"},
      {"NoUsersNotRequired", false, R"({"require_login": false})", std::nullopt, 5, ""},
      {"BadRequireLogin", false, R"({"require_login": "yes"})", std::nullopt, -1, "\"require_login\" must be"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DemoCopy demo;
    if (!row.users) std::filesystem::remove(demo / "users.json");
    demo.Write("project.json", row.project_json);
    // Written afresh so that the 5 in the rows does not depend on the demo's own file. Machine 1
    // keeps a designation, because a machine without one is refused before the level could be
    // looked at.
    demo.Write("variables.json", R"({"Ch-1.intern<.aktuelle_maschine>": 1, "parameter<.maschinenbez_1>": "A",
                                     "Ch-1.intern<.passwort>": 5})");
    PanelOptions o;
    o.level = row.option;
    StartUp s;
    const std::string error = PrepareStartUp(o, demo.Root(), &s);
    if (row.level < 0) {
      EXPECT_NE(error.find(row.says), std::string::npos) << error;
      continue;
    }
    // Fatal, because the checks below read a StartUp that a refused start need not have filled. It
    // leaves the whole test, so later rows do not run after an unexpected refusal.
    ASSERT_EQ(error, "");
    EXPECT_EQ(s.level, row.level);
    // The level has to replace the value from the file: UsersDefault expects 0 here although
    // variables.json says 5.
    EXPECT_EQ(s.variables.at(names::kPasswort), Value::Integer(static_cast<std::int16_t>(row.level)));
    EXPECT_EQ(s.users.empty(), !row.users);
    EXPECT_EQ(s.audit_trail, demo / "Pressidor/audit.db");
  }
}

// Without a word in project.json, a trail that holds a login is what says the project has had users.
TEST(PrepareStartUp, AProjectWhoseTrailHoldsLoginsDoesNotStartWithoutItsUsers) {
  DemoCopy demo;
  // Leaves "require_login" out, so the audit trail is what decides.
  demo.Write("project.json", R"({"entry_permitted": true})");
  std::filesystem::remove(demo / "users.json");
  StartUp s;
  // The control: with no login recorded yet, the missing users.json alone does not stop the start.
  // The refusal further down therefore comes from the appended entry.
  ASSERT_EQ(PrepareStartUp({}, demo.Root(), &s), "");
  {
    // The inner scope destroys the trail before PrepareStartUp looks at the same file again.
    sqlite::SqliteAuditTrail trail((demo / "Pressidor/audit.db").string());
    AuditEntry login;
    login.kind = kAuditLogin;
    login.user = "technician";
    login.phase = kAuditDone;
    trail.Append(login);
  }
  const std::string error = PrepareStartUp({}, demo.Root(), &s);
  EXPECT_NE(error.find("but its audit trail holds logins"), std::string::npos) << error;
  // An explicit false outweighs the logins in the trail, which is how a project gives up its users
  // on purpose.
  demo.Write("project.json", R"({"entry_permitted": true, "require_login": false})");
  EXPECT_EQ(PrepareStartUp({}, demo.Root(), &s), "");
}

// Each users.json that once hung the panel, froze it or let a cheap hash pass without a word: the start is
// refused at once (or, for the cheap hash, warned of), never hung on.
TEST(PrepareStartUp, AUsersFileThatWouldHangOrFreezeThePanelIsRefused) {
  // Its cost, 65536 KiB (64 MiB) and 2 passes, is accepted, so the DirectionOverride row can fail
  // only for its user name.
  const std::string hash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaGhhc2g";
  const auto user = [](const std::string& name, const std::string& secret) {
    return R"({"users": [{"name": ")" + name + R"(", "level": 5, "secret": ")" + secret + R"("}]})";
  };
  // The bounds are tested by wide margins: 300 MiB against 1024 KiB, a billion passes, and
  // m=4194304, which Argon2 counts in KiB and so means 4 GiB. Nothing ever writes to the FIFO, so
  // a plain blocking open for reading would wait forever.
  const struct {
    const char* name;
    std::function<void(DemoCopy&)> make;
    const char* refused;  // part of the refusal; "" when the project starts
    const char* warned;   // part of the warning; "" for none
  } rows[] = {
      {"Fifo",
       [](DemoCopy& d) { std::filesystem::remove(d / "users.json"), ::mkfifo((d / "users.json").c_str(), 0600); },
       "no regular file", ""},
      {"ThreeHundredMegabytes", [](DemoCopy& d) { std::filesystem::resize_file(d / "users.json", 300ull << 20); },
       "larger than 1024 KiB", ""},
      {"AbsurdPasses",
       [&](DemoCopy& d) { d.Write("users.json", user("a", "$argon2id$v=19$m=65536,t=1000000000,p=1$c2FsdA$aGFzaA")); },
       "costs more than a login may take", ""},
      {"FourGigabytes",
       [&](DemoCopy& d) { d.Write("users.json", user("a", "$argon2id$v=19$m=4194304,t=2,p=1$c2FsdA$aGFzaA")); },
       "costs more than a login may take", ""},
      {"CheapHash",
       [&](DemoCopy& d) { d.Write("users.json", user("a", "$argon2id$v=19$m=65536,t=1,p=1$c2FsdA$aGFzaA")); }, "",
       "hashed more cheaply than pressidor-users does"},
      {"DirectionOverride", [&](DemoCopy& d) { d.Write("users.json", user("x\\u202Enaicinhcet", hash)); },
       "writing direction", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DemoCopy demo;
    row.make(demo);
    StartUp s;
    const std::string error = PrepareStartUp({}, demo.Root(), &s);
    // Tests the first character, so it is true for a text that is not empty.
    if (*row.refused) {
      EXPECT_NE(error.find(row.refused), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(error, "");
    // Leaves access to the owner alone, so that a warning about the file's mode cannot stand in
    // for the one about the hash. The mode may change after the start because UsersFileWarning
    // looks at the file when it is called.
    std::filesystem::permissions(demo / "users.json",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(UsersFileWarning(s).find(row.warned), std::string::npos) << UsersFileWarning(s);
  }
}

TEST(PrepareStartUp, AUsersFileWithASecretInTheClearIsRefused) {
  DemoCopy demo;
  demo.Write("users.json", R"({"users": [{"name": "operator", "level": 2, "secret": "2222"}]})");
  StartUp s;
  const std::string error = PrepareStartUp({}, demo.Root(), &s);
  EXPECT_NE(error.find("no Argon2id hash"), std::string::npos) << error;
  // The refusal must not quote the secret it found, since the message is printed for whoever
  // starts the panel.
  EXPECT_EQ(error.find("2222"), std::string::npos) << error;
}

struct UsersModeCase {
  const char* name;
  fs::perms mode;
  const char* warning;  // a part of it; "" for none
};

// One start serves all rows, as the warning follows the file's mode at the time of the call. In
// octal the modes are 0600, 0644, 0640, 0620 and 0402, so a single bit for the group or for others
// is enough to be warned of.
TEST(UsersFileWarning, NamesWhatOtherAccountsCanDoWithTheFile) {
  using P = fs::perms;
  const UsersModeCase cases[] = {
      {"TheOwnersAlone", P::owner_read | P::owner_write, ""},
      {"ReadableByAll", P::owner_read | P::owner_write | P::group_read | P::others_read, "is readable by other"},
      {"ReadableByTheGroup", P::owner_read | P::owner_write | P::group_read, "is readable by other"},
      {"WritableByTheGroup", P::owner_read | P::owner_write | P::group_write, "can be changed by other"},
      {"WritableByAll", P::owner_read | P::others_write, "can be changed by other"},
  };
  DemoCopy demo;
  StartUp s;
  ASSERT_EQ(PrepareStartUp({}, demo.Root(), &s), "");
  for (const UsersModeCase& row : cases) {
    SCOPED_TRACE(row.name);
    // fs::permissions replaces the whole mode by default, so no bit of the previous row lingers.
    fs::permissions(s.users, row.mode);
    const std::string warning = UsersFileWarning(s);
    // No warning needs an exact comparison, because a search for "" succeeds in any string.
    if (*row.warning)
      EXPECT_NE(warning.find(row.warning), std::string::npos) << warning;
    else
      EXPECT_EQ(warning, "");
  }
}

// The file switches the Arabic layout on and the option asks for English. The flag has to be set
// to false, not merely left alone, or English texts would appear in an Arabic layout.
TEST(PrepareStartUp, ALanguageOtherThanArabicSwitchesArabicLayoutOff) {
  DemoCopy demo;
  demo.Write("variables.json", R"({"Ch-1.intern<.aktuelle_maschine>": 1, "parameter<.maschinenbez_1>": "A",
                                   "Ch-1.param_client<.arabisch>": true})");
  PanelOptions o;
  o.language = "en";
  StartUp s;
  ASSERT_EQ(PrepareStartUp(o, demo.Root(), &s), "");
  EXPECT_EQ(s.variables.at(names::kArabisch), Value::Boolean(false));
}

// The variables are handed straight to the two functions, so these cases need no project
// directory.
struct ProjectDefaultCase {
  const char* name;
  std::map<std::string, Value> variables;
  std::string language;
  int width_class;
};
void PrintTo(const ProjectDefaultCase& c, std::ostream* os) { *os << c.name; }

// Only an exact class counts as a width: 1152 lies between 1024 and 1280 and gives 1280, not the
// nearer smaller class, and 1600 gives 1280 as well. The text "800" is still read as a number, and
// a Null flag counts as not set instead of failing.
const ProjectDefaultCase kDefaults[] = {
    {"NothingSet", {}, "de", 1280},
    {"ArabicLayoutAsksForArabic", {{names::kArabisch, Value::Boolean(true)}}, "ar", 1280},
    {"UnreadableArabicFlagStaysGerman", {{names::kArabisch, Value::Null()}}, "de", 1280},
    {"WidthClass1024", {{names::kAufloesung, Value::Integer(1024)}}, "de", 1024},
    {"WidthBeyondTheDesignFallsBack", {{names::kAufloesung, Value::Integer(1600)}}, "de", 1280},
    {"WidthBetweenClassesFallsBack", {{names::kAufloesung, Value::Integer(1152)}}, "de", 1280},
    {"WidthAsText", {{names::kAufloesung, Value::String("800")}}, "de", 800},
};

class ProjectDefaultTest : public ::testing::TestWithParam<ProjectDefaultCase> {};

// The empty first argument leaves the choice of language to the variables. Both functions run on
// each row, so a width row also shows that the width does not touch the language.
TEST_P(ProjectDefaultTest, FollowsTheVariables) {
  EXPECT_EQ(LanguageFor({}, GetParam().variables), GetParam().language);
  EXPECT_EQ(WidthClassFor(GetParam().variables), GetParam().width_class);
}

INSTANTIATE_TEST_SUITE_P(Project, ProjectDefaultTest, ::testing::ValuesIn(kDefaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pressidor::panel
