// pressidor-check on a copy of the demo project broken in one way per case: the finding it must print, and
// its exit status.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "apps/check/project_check.h"
#include "apps/check/texts_document.h"
#include "apps/presets/preset_tool.h"
#include "tests/check/broken_demo.h"
#include "tests/panel/demo_copy.h"
#include "tests/support/exec_sql.h"
#include "tests/support/file_bytes.h"

namespace pressidor::check {
namespace {

namespace fs = std::filesystem;
using panel::DemoCopy;
using testing_support::FileBytes;

// Damages a copy of the demo in one way per table row, runs the check tool on it and searches its
// output for one line of the right severity that holds all the row's fragments. The fixture builds
// the preset database before the damage, so rows can break files directly or change the database
// through SQL. Error rows must end with status 1; Warning rows with status 0 and no error line, so
// their damage may break nothing else. Tests outside the table cover the whole demo, other letter
// cases, the texts checker called directly on stored seeds, and the command line with its exit
// statuses.
void Sql(const DemoCopy& d, const std::string& sql) {
  testing_support::ExecSql((d / "Pressidor/Pressidor.mdb").string(), sql);
}

// offset_or_bitno counts from 0 while the findings count gauges from 1, so offset 4 of machine A
// is its gauge 5. The SQL rows share this condition, and the findings call the same record row 5.
const std::string kRowA5 = "machine_type = 'A' AND offset_or_bitno = 4";

using Case = BrokenDemoCase;

const Case kCases[] = {
    // Pictures.
    {"FooterPictureMissing",
     [](const DemoCopy& d) { fs::remove(d / "Standard/F_Help_1280.gif"); },
     Severity::Error,
     {"Standard/F_Help_1280.gif: footer key F1 of machine 1 (A) at width 800 and ", "missing",
      "name another in Pressidor/Pressidor.ini"}},
    {"PictureOnlyInAnotherLetterCase",
     [](const DemoCopy& d) { fs::rename(d / "Standard/F_Info_1280.gif", d / "Standard/f_info_1280.GIF"); },
     Severity::Warning,
     {"Standard/f_info_1280.GIF", "letter case", "Standard/F_Info_1280.gif"}},
    {"LevelPictureMissing",
     [](const DemoCopy& d) { fs::remove(d / "Standard/F_login3_1024.gif"); },
     Severity::Error,
     {"Standard/F_login3_1024.gif: key F3 at access level 3 of machine 1 (A) at width 1024", "missing"}},
    {"PagingPictureMissing",
     [](const DemoCopy& d) { fs::remove(d / "Standard/F_PageDown_800.gif"); },
     Severity::Error,
     {"standard/F_PageDown_800.gif: paging key F6 at width 800", "missing", "add the picture under this name"}},
    {"MachineSymbolMissing",
     [](const DemoCopy& d) { fs::remove(d / "Standard/Machinesymbol_B_1280.gif"); },
     Severity::Error,
     {"Standard/Machinesymbol_B_1280.gif: machine key F9 of machine 2 (B) at width 1280"}},
    {"OkPictureWithoutAReadableStandIn",
     [](const DemoCopy& d) { fs::remove(d / "Standard/OK.png"); },
     Severity::Error,
     {"Standard/OK.wmf: accept key during entry", "cannot be read as a picture", ".png"}},
    {"UnreadablePicture",
     [](const DemoCopy& d) { d.Write("Standard/F_Exit_800.gif", "GIF89a, or so it says"); },
     Severity::Error,
     {"Standard/F_Exit_800.gif: exit key at width 800", "cannot be read"}},
    {"BackgroundMissingWhileUnused",
     [](const DemoCopy& d) {
       // Two steps make this a warning: the picture goes, and the flag that shows the background
       // is turned off. The next row removes the same picture with the flag left on and expects an
       // error, so the pair pins down that the flag decides the severity.
       fs::remove(d / "Standard/service_1024.bmp");
       Replace(d, "variables.json", "\"Ch-1.param_client<.hintergrundgrafik>\": true",
               "\"Ch-1.param_client<.hintergrundgrafik>\": false");
     },
     Severity::Warning,
     {"Standard/service_1024.bmp: background at width 1024", "missing"}},
    {"BackgroundMissingWhileShown",  // the demo shows its background
     [](const DemoCopy& d) { fs::remove(d / "Standard/service_1024.bmp"); },
     Severity::Error,
     {"Standard/service_1024.bmp: background at width 1024", "missing"}},
    // Texts.
    {"GaugeCaptionMissing",
     [](const DemoCopy& d) { Replace(d, "texts/en.json", "\"@Pressidor.B.15\"", "\"x\""); },
     Severity::Error,
     {"texts/en.json: \"@Pressidor.B.15\": missing", "gauge 5 of machine 2 (B)", "the key itself"}},
    {"FooterCaptionMissing",
     [](const DemoCopy& d) { Replace(d, "texts/de.json", "\"1107\"", "\"x\""); },
     Severity::Error,
     {"texts/de.json: \"1107\": missing", "footer key F7 of machine 1 (A)"}},
    {"TextThatIsNoString",
     [](const DemoCopy& d) { Replace(d, "texts/ar.json", "\"@Pressidor.1\": ", "\"n\": 1, \"@Pressidor.1\": "); },
     Severity::Error,
     {"texts/ar.json: \"n\"", "not a string"}},
    {"TextsLeadOutside",  // the panel refuses such a folder, so the check must not read it
     [](const DemoCopy& d) {
       // A symlink needs a free name, and the folder has contents, so it is removed with
       // everything in it.
       fs::remove_all(d / "texts");
       // The link leads to the complete texts of the source demo. A check that followed it would
       // find de.json and report nothing missing, so the expected finding can only come from
       // refusing the link.
       fs::create_symlink(fs::path(PRESSIDOR_SOURCE_DEMO_DIR) / "texts", d / "texts");  // whole, but elsewhere
     },
     Severity::Error,
     {"texts/de.json: missing", "starts in this language"}},
    {"StartLanguageMissing",
     [](const DemoCopy& d) { fs::remove(d / "texts/de.json"); },
     Severity::Error,
     {"texts/de.json: missing", "starts in this language"}},
    // The INI file.
    {"HeaderWithATrailingBlank",
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "[Footer]", "[Footer] "); },
     Severity::Error,
     {"Pressidor/Pressidor.ini:3: [Footer] ", "write it as [Footer]"}},
    {"LevelPictureBaseMissing",
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "F3=Standard\\F_login\r\n", ""); },
     Severity::Error,
     {"Pressidor/Pressidor.ini:3: [Footer] F3: missing", "message box"}},
    {"BlankBeforeTheEqualsSign",
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "F7=TRUE", "F7 =TRUE"); },
     Severity::Warning,
     {"Pressidor/Pressidor.ini:22: [Machine1] F7", "not F7"}},
    {"TrueWithATrailingBlank",
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "F7=TRUE", "F7=TRUE "); },
     Severity::Warning,
     {"Pressidor/Pressidor.ini:22: [Machine1] F7", "\"TRUE \" counts as FALSE", "blank"}},
    {"KeyWithALeadingZero",  // the page looks for "F7=", which "F07=" does not begin with
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "F7=TRUE", "F07=TRUE"); },
     Severity::Warning,
     {"Pressidor/Pressidor.ini:22: [Machine1] F07", "the page reads F1 to F10 only"}},
    {"KeyInUseWithoutPicture",
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "F8=Standard\\F_Alarm_1280.gif\r\n", ""); },
     Severity::Error,
     {"Pressidor/Pressidor.ini:", "[Machine2] F8", "[Footer] has no F8"}},
    {"SectionTwice",
     [](const DemoCopy& d) {
       d.Write("Pressidor/Pressidor.ini", FileBytes(d / "Pressidor/Pressidor.ini") + "\n[machine1]\nF8=TRUE\n");
     },
     Severity::Warning,
     {"[machine1]", "reads only the first, on line 15"}},
    {"SectionForAnUnknownMachine",
     [](const DemoCopy& d) {
       // The demo's variables.json counts two machines, so section 3 belongs to none.
       d.Write("Pressidor/Pressidor.ini", FileBytes(d / "Pressidor/Pressidor.ini") + "\n[Machine3]\nF1=TRUE\n");
     },
     Severity::Warning,
     {"[Machine3]", "no machine of variables.json"}},
    {"MachineWithoutSection",
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "[Machine2]", "[Maschine2]"); },
     Severity::Warning,
     {"[Machine2]: no section for machine 2 (B)"}},
    {"StrayBracketLine",
     [](const DemoCopy& d) { d.Write("Pressidor/Pressidor.ini", FileBytes(d / "Pressidor/Pressidor.ini") + "[x\r\n"); },
     Severity::Warning,
     {"Pressidor/Pressidor.ini:38: [x", "never read"}},
    {"LoneCarriageReturn",
     [](const DemoCopy& d) { Replace(d, "Pressidor/Pressidor.ini", "Keys 5 and 6", "Keys 5\rand 6"); },
     Severity::Warning,
     {"Pressidor/Pressidor.ini:1", "lone CR"}},
    {"TooManyLines",
     [](const DemoCopy& d) {
       // The file has 37 lines, as the stray bracket row shows by finding its appended line at 38.
       // The 32000 empty ones bring it to 32037, and the finding names 32001, the first line
       // beyond the limit.
       d.Write("Pressidor/Pressidor.ini", FileBytes(d / "Pressidor/Pressidor.ini") + std::string(32000, '\n'));
     },
     Severity::Error,
     {"Pressidor/Pressidor.ini:32001", "at most 32000"}},
    {"Utf16",
     [](const DemoCopy& d) { d.Write("Pressidor/Pressidor.ini", std::string("\xFF\xFE[\0F\0", 6)); },
     Severity::Error,
     {"Pressidor/Pressidor.ini: the file is UTF-16"}},
    {"MixedEncodings",
     [](const DemoCopy& d) {
       // The bytes C3 BC form a valid UTF-8 pair, while DF followed by a plain e does not, so one
       // line holds both encodings. The literal is split after \xDF because a hex escape takes in
       // all hex digits that follow, and the e would become part of it.
       Replace(d, "Pressidor/Pressidor.ini", "; Footer",
               "; Gr\xC3\xBC\xDF"
               "e\r\n; Footer");
     },
     Severity::Warning,
     {"Pressidor/Pressidor.ini: the file mixes UTF-8", "Windows-1252"}},
    // The preset database.
    {"NoTable",
     [](const DemoCopy& d) { Sql(d, "DROP TABLE PRESET_DEFS"); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb", "PRESET_DEFS"}},
    {"ColumnMissing",
     [](const DemoCopy& d) { Sql(d, "ALTER TABLE PRESET_DEFS DROP COLUMN Pass"); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb", "Pass"}},
    {"GaugeWithoutRow",
     [](const DemoCopy& d) { Sql(d, "DELETE FROM PRESET_DEFS WHERE " + kRowA5); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb: gauge 5 of machine 1 (A): no row", "offset_or_bitno 4"}},
    {"MinAboveMax",
     [](const DemoCopy& d) { Sql(d, "UPDATE PRESET_DEFS SET Min = 990, Max = 980 WHERE " + kRowA5); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb: row 5 (gauge 5 of machine 1 (A))", "Min 990 is above Max 980"}},
    {"MaxAboveAbsoluteMax",
     [](const DemoCopy& d) { Sql(d, "UPDATE PRESET_DEFS SET abs_max = 500 WHERE " + kRowA5); },
     Severity::Error,
     {"row 5 (gauge 5 of machine 1 (A))", "lies above abs_max 500"}},
    {"BoundsOutsideTheGaugesKind",
     [](const DemoCopy& d) {
       // Offset 6 is gauge 7. Both columns are set to 50, so Max does not lie above abs_max and
       // that other finding stays out of the way; what remains is that 50 falls outside -100 to 0.
       Sql(d, "UPDATE PRESET_DEFS SET Max = 50, abs_max = 50 WHERE machine_type = 'A' AND offset_or_bitno = 6");
     },
     Severity::Error,
     {"(gauge 7 of machine 1 (A))", "outside the negative range of the gauge (-100 to 0)"}},
    {"AbsoluteRangeOutsideTheGaugesKind",
     [](const DemoCopy& d) { Sql(d, "UPDATE PRESET_DEFS SET abs_max = 2000 WHERE " + kRowA5); },
     Severity::Warning,
     {"(gauge 5 of machine 1 (A))", "absolute range", "positive range"}},
    {"PassBeyondTheTopLevel",
     [](const DemoCopy& d) { Sql(d, "UPDATE PRESET_DEFS SET Pass = 7 WHERE " + kRowA5); },
     Severity::Error,
     {"row 5 (gauge 5 of machine 1 (A))", "Pass 7 is no access level"}},
    {"NullBound",
     [](const DemoCopy& d) { Sql(d, "UPDATE PRESET_DEFS SET Min = NULL WHERE " + kRowA5); },
     Severity::Error,
     {"row 5 (gauge 5 of machine 1 (A))", "Min is Null"}},
    {"TwoRowsForOneGauge",
     [](const DemoCopy& d) {
       // The SELECT copies the record with its machine, name and offset, so two records claim
       // gauge 5. Two machines of eight gauges fill rows 1 to 16, which makes the copy row 17. The
       // finding has to name both, as the page loads neither.
       Sql(d,
           "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno, abs_max, "
           "abs_min, Max, Min, Pass) SELECT machine_type, var_name, offset_or_bitno, abs_max, "
           "abs_min, Max, Min, Pass FROM PRESET_DEFS WHERE " +
               kRowA5);
     },
     Severity::Error,
     {"row 17 (gauge 5 of machine 1 (A))", "row 5 is for the same gauge, so the page loads neither"}},
    {"BoundThatIsNoFiniteNumber",
     [](const DemoCopy& d) { Sql(d, "UPDATE PRESET_DEFS SET Max = 1e999 WHERE " + kRowA5); },
     Severity::Error,
     {"row 5 (gauge 5 of machine 1 (A))", "Max is Inf, no finite number"}},
    {"TriggerInTheFile",
     [](const DemoCopy& d) {
       // Creating the trigger only stores it; no update follows, so it does not fire here. The
       // check has to report it because it is in the file, with no changed value to give it away.
       Sql(d, "CREATE TRIGGER lower AFTER UPDATE ON PRESET_DEFS BEGIN UPDATE PRESET_DEFS SET Pass = 0; END");
     },
     Severity::Error,
     {"Pressidor/Pressidor.mdb: trigger 'lower'", "DROP TRIGGER \"lower\""}},
    {"ViewInTheFile",
     [](const DemoCopy& d) { Sql(d, "CREATE VIEW open_gauges AS SELECT * FROM PRESET_DEFS WHERE Pass = 0"); },
     Severity::Error,
     {"Pressidor/Pressidor.mdb: view 'open_gauges'", "DROP VIEW"}},
    {"RowsOfAnUnknownMachine",
     [](const DemoCopy& d) {
       // Both records must be gathered into one finding with a count of 2. Their remaining columns
       // are left out of the insert, and since this is a Warning row, these may not lead to an
       // error either.
       Sql(d, "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno) VALUES ('C', 'x', 0), ('C', 'x', 1)");
     },
     Severity::Warning,
     {"machine_type 'C': 2 rows are for a machine that variables.json does not know"}},
    {"AccessFileUnderTheDatabaseName",
     [](const DemoCopy& d) {
       // This overwrites the database that SetUp built. The explicit 20 covers four leading bytes,
       // the 15 characters of the readable text and a closing zero; without it the string would
       // end at its first byte.
       d.Write("Pressidor/Pressidor.mdb", std::string("\0\x01\0\0Standard Jet DB\0", 20) + std::string(4076, '\0'));
     },
     Severity::Error,
     {"Pressidor/Pressidor.mdb", "Microsoft Access database", "pressidor-presets import-mdb OLD.mdb"}},
    {"CsvBeforeTheFirstStart",
     [](const DemoCopy& d) {
       // With the database gone the check has to read the CSV, the source of the first start. The
       // finding must therefore name presets.csv, although it words the broken rule as it does for
       // the database.
       fs::remove(d / "Pressidor/Pressidor.mdb");
       // In this record 4 is the offset and 1000 is abs_max, which drops to 100 while the setpoint
       // limits after it stay as they are, so they now lie above it. The search text starts at the
       // machine type to hit this record alone.
       Replace(d, "Pressidor/presets.csv", "A,Ch1.A_T_pressidor<.mA_druk_soll>,4,1000,0,",
               "A,Ch1.A_T_pressidor<.mA_druk_soll>,4,100,0,");
     },
     Severity::Error,
     {"Pressidor/presets.csv: row 5 (gauge 5 of machine 1 (A))", "lies above abs_max 100"}},
    {"MoreRowsThanAMachineLoads",
     [](const DemoCopy& d) {
       // 350 more of machine A's rows, copies of its gauge 1, after the ones it needs.
       std::string rows;
       // The comma goes before each tuple but the first, so the list of 350 needs no trimming at
       // its end.
       for (int i = 0; i < 350; ++i) rows += (i ? "," : "") + std::string("('A', 'x', 0)");
       // Machine A has 8 records of its own, so 350 more make the 358 of the finding. The new ones
       // come after them, so the first 350 still include those 8 and the row stays a warning.
       Sql(d, "INSERT INTO PRESET_DEFS (machine_type, var_name, offset_or_bitno) VALUES " + rows);
     },
     Severity::Warning,
     {"Pressidor/Pressidor.mdb: machine_type 'A'", "358 rows", "loads the first 350 only"}},
    // What the host's keys need.
    {"KeyActionWhereTheKeyIsNotInUse",
     [](const DemoCopy& d) { d.Write("project.json", R"({"keys": {"1": "help", "2": "print", "11": "leave"}})"); },
     Severity::Warning,
     {"Pressidor/Pressidor.ini: [Machine2] F2", "key 2 of \"print\" in project.json is never offered for machine 2 (B)",
      "set F2=TRUE in [Machine2]"}},
    {"MachineKeyOfASingleMachine",
     [](const DemoCopy& d) {
       // Both changes are needed. Key 9 is given the action that switches machines, and the
       // machine count then drops from 2 to 1, which leaves nothing to switch to; with two
       // machines the key would have its use.
       d.Write("project.json", R"({"keys": {"9": "machine"}})");
       Replace(d, "variables.json", "\"parameter<.maschinenanzahl>\": 2", "\"parameter<.maschinenanzahl>\": 1");
     },
     Severity::Warning,
     {"project.json: \"keys\": \"9\"", "never offered", "several machines"}},
    {"HelpPageMissing",
     [](const DemoCopy& d) { fs::remove(d / "help/de.html"); },
     Severity::Warning,
     {"help/de.html: missing; the help key shows the English page instead"}},
    {"NoHelpPageAtAll",
     [](const DemoCopy& d) {
       fs::remove(d / "help/ar.html");
       fs::remove(d / "help/en.html");
     },
     Severity::Warning,
     {"help/ar.html: missing, and so is help/en.html; the help key shows no help"}},
    // The variables.
    {"VariablesLeadOutside",  // the panel refuses such a file, so the check must not read it
     [](const DemoCopy& d) {
       // The link's target is no JSON either, so the fragment asks for the reason that it leads
       // outside. A finding about bad syntax would mean the check had read the file.
       fs::remove(d / "variables.json");
       fs::create_symlink("/etc/passwd", d / "variables.json");
     },
     Severity::Error,
     {"variables.json: ", "leads outside the project directory"}},
    {"ArrayOfSeven",
     [](const DemoCopy& d) {
       // The last element, -85, is dropped, which leaves 7 of the 8 values. Searching for the
       // whole array picks out machine B's setpoints, the variable that the finding must name.
       Replace(d, "variables.json", "[450, 700, 320, -50, 650, 150, 800, -85]", "[450, 700, 320, -50, 650, 150, 800]");
     },
     Severity::Error,
     {"variables.json: \"Ch1.B_T_pressidor<.mB_druk_soll>\": has 7 elements where the page reads 8"}},
    {"ArrayElementThatIsNoNumber",
     [](const DemoCopy& d) { Replace(d, "variables.json", "[612, 388,", "[612, \"x\","); },
     Severity::Error,
     {"\"Ch1.A_T_pressidor<.mA_druk_ist>[1]\"", "not a whole number"}},
    {"RangeFlagMissing",
     [](const DemoCopy& d) { Replace(d, "variables.json", "\"parameter<.druk_2_3>\": false,", ""); },
     Severity::Error,
     {"variables.json: \"parameter<.druk_2_3>\": missing"}},
    {"ChangeSignalMissing",
     [](const DemoCopy& d) { Replace(d, "variables.json", ",\n  \"Ch1.B_T_pressidor<.mB_druk_aender>\": 0", ""); },
     Severity::Error,
     {"\"Ch1.B_T_pressidor<.mB_druk_aender>\": missing"}},
    {"CurrentMachineUnknown",
     [](const DemoCopy& d) {
       // The demo gives designations to machines 1 and 2 only, so 5 is a well-formed number that
       // leads to no machine.
       Replace(d, "variables.json", "\"Ch-1.intern<.aktuelle_maschine>\": 1", "\"Ch-1.intern<.aktuelle_maschine>\": 5");
     },
     Severity::Error,
     {"\"Ch-1.intern<.aktuelle_maschine>\": machine 5 has no designation"}},
    {"CountedMachineWithoutDesignation",
     [](const DemoCopy& d) { Replace(d, "variables.json", "\"parameter<.maschinenbez_2>\": \"B\",", ""); },
     Severity::Error,
     {"\"parameter<.maschinenbez_2>\": machine 2 of 2 has no designation"}},
    {"VariablesNotJson",
     [](const DemoCopy& d) { d.Write("variables.json", "{ \"a\": "); },
     Severity::Error,
     {"variables.json: ", "JSON"}},
};

class CheckTest : public ::testing::TestWithParam<Case> {
 protected:
  // The database the panel makes on its first start, so that the checks read it and not the CSV; and the
  // users for the account alone, as scripts/demo.sh leaves a clone.
  void SetUp() override {
    ::chmod((demo_ / "users.json").c_str(), 0600);
    // Without this step the SQL rows would have no PRESET_DEFS table to change. The CSV comes from
    // the copy itself, so the database holds the demo's own records.
    CreatePresetDatabase((demo_ / "Pressidor/Pressidor.mdb").string(), FileBytes(demo_ / "Pressidor/presets.csv"),
                         "presets.csv");
  }

  // Each call overwrites *out, and *err where one is given, so a test can reuse its strings
  // without clearing them. A caller that does not need the summary leaves err null.
  int Run(std::vector<std::string> args, std::string* out, std::string* err = nullptr) {
    return RunCheckTool(std::move(args), out, err);
  }

  // googletest builds a new fixture for each test, and this copy with it, so a row's damage does
  // not reach the next row.
  DemoCopy demo_;
};

// The baseline for the table: a finding in a row comes from its damage and was not there before.
// Findings go to the output and the summary to the error stream, so the first must be empty while
// the second still reports its zero counts.
TEST_F(CheckTest, TheDemoPassesWithoutAFinding) {
  std::string out, err;
  EXPECT_EQ(Run({demo_.Root().string()}, &out, &err), 0);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("0 errors, 0 warnings"), std::string::npos) << err;
}

// The panel finds its texts in any letter case, as it finds every project file; so does the check.
TEST_F(CheckTest, TextsInAnotherLetterCaseAreFoundAsThePanelFindsThem) {
  // The file is renamed before its folder. Where file names are case-sensitive, the path through
  // the old folder name would no longer lead to it after the second rename.
  fs::rename(demo_ / "texts/de.json", demo_ / "texts/DE.json");
  fs::rename(demo_ / "texts", demo_ / "Texts");
  std::string out, err;
  EXPECT_EQ(Run({demo_.Root().string()}, &out, &err), 0);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("0 errors, 0 warnings"), std::string::npos) << err;
}

// The fuzz corpus's texts files, read with the keys its target gives: the one that once took the checker's
// stack (a text 150,000 arrays deep) is refused as too deep, a text that is a number as no string, and a
// complete file passes.
TEST(TextsDocument, SeedsFromTheFuzzCorpus) {
  // These three keys are all the checker is told to look for, so a seed can pass without the full
  // set of captions the demo needs. The second field says where a text is used.
  const std::vector<TextKey> keys = {
      {"@Pressidor.A.1", "caption of gauge 1 of machine 1 (A)"},
      {"1101", "caption of footer key F1 of machine 1 (A)"},
      {"15000", "message when setpoint entry is not permitted"},
  };
  // The finding is only the beginning of the expected line, so what follows it may be reworded
  // freely.
  const struct {
    const char* seed;
    const char* finding;  // "": none
  } cases[] = {
      {"valid.json", ""},
      {"no-string.json", "error: texts/de.json: \"@Pressidor.A.1\": the text is 1, not a string"},
      {"deep-text.json", "error: texts/de.json: nested more than 64 arrays or objects deep, so the panel refuses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::string text = FileBytes(fs::path(PRESSIDOR_FUZZ_CORPUS_DIR) / "texts_fuzz" / c.seed);
    // An empty document would not test what the seed is for. The assertion ends the whole test, so
    // the seeds after it are not tried either.
    ASSERT_FALSE(text.empty()) << "no seed";
    Findings findings;
    // The path is just a label here: the bytes come from the corpus, and the expected findings
    // begin with the name passed in.
    CheckTextsDocument("texts/de.json", text, keys, findings);
    if (*c.finding == 0) {
      // The message is built only when the expectation fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(findings.All().empty()) << Format(findings.All().front());
    } else {
      // Exactly one finding also means that the wrong or too deep text brings no second complaint,
      // for instance about the other keys. It must be asserted before front(), which needs an
      // element.
      ASSERT_EQ(findings.All().size(), 1u);
      // rfind with position 0 can match only at the start, so a result of 0 means that the
      // formatted line begins with the expected text.
      EXPECT_EQ(Format(findings.All().front()).rfind(c.finding, 0), 0u) << Format(findings.All().front());
    }
  }
}

TEST_P(CheckTest, FindsTheDamage) {
  const Case& c = GetParam();
  c.damage(demo_);
  std::string out;
  const int status = Run({demo_.Root().string()}, &out);
  // One matching line is enough, so an Error row may print further findings that follow from the
  // same damage.
  EXPECT_TRUE(HasFinding(out, c.severity, c.parts)) << out;
  if (c.severity == Severity::Error) {
    EXPECT_EQ(status, 1) << out;
  } else {
    EXPECT_EQ(status, 0) << out;
    // Status 0 and the absence of error lines are tested separately, so an error that is printed
    // but not counted in the status would fail here too.
    EXPECT_EQ(out.find("error: "), std::string::npos) << out;
  }
}

// The names come from the table, so a failure reads for example
// BrokenDemo/CheckTest.FindsTheDamage/NoTable.
INSTANTIATE_TEST_SUITE_P(BrokenDemo, CheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckTest, CommandLine) {
  std::string out, err;
  EXPECT_EQ(Run({"--help"}, &out), 0);
  EXPECT_NE(out.find("Usage: pressidor-check"), std::string::npos);
  // Status 2 is for a wrong call, here no directory and then an unknown option. It stays apart
  // from 1, which means that the project was looked at and found wanting.
  EXPECT_EQ(Run({}, &out, &err), 2);
  EXPECT_EQ(Run({"--frobnicate", demo_.Root().string()}, &out, &err), 2);
  // This path was never created in the copy. The call itself is well formed, so it counts as an
  // error of the project with status 1 and its message goes to the output.
  EXPECT_EQ(Run({(demo_ / "nowhere").string()}, &out), 1);
  EXPECT_NE(out.find("not a project directory"), std::string::npos) << out;

  // --errors-only leaves the warnings out but keeps the status they do not change.
  fs::remove(demo_ / "Standard/service_800.bmp");
  // The flag has to go off, since a missing background that is shown is an error, and the status
  // would then be 1.
  Replace(demo_, "variables.json", "\"Ch-1.param_client<.hintergrundgrafik>\": true",
          "\"Ch-1.param_client<.hintergrundgrafik>\": false");
  // The run without the option shows that there is a warning to suppress; otherwise the empty
  // output below would prove nothing.
  EXPECT_EQ(Run({demo_.Root().string()}, &out), 0);
  EXPECT_NE(out.find("warning: "), std::string::npos) << out;
  EXPECT_EQ(Run({"--errors-only", demo_.Root().string()}, &out, &err), 0);
  EXPECT_EQ(out, "");
  // The summary still counts the warning that was left out of the output, and writes a single one
  // without the plural s.
  EXPECT_NE(err.find("0 errors, 1 warning"), std::string::npos) << err;
}

}  // namespace
}  // namespace pressidor::check
