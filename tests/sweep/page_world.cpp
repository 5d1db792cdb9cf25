/*
 * Builds the project folder and the recording platform on which a page is brought into a chosen
 * state before a test acts on it. SweepProject writes the ini, a bitmap and a preset database into
 * a temporary folder and keeps the database's bytes. Each PageWorld writes those bytes back first,
 * so worlds made one after another on the same project start from equal presets. It then sets the
 * variables, constructs the page and drives it through its own event handlers, not by writing its
 * state. The state reached is checked at the end, and the first mismatch is left in failure for
 * the test to assert on.
 */
#include "tests/sweep/page_world.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "platform/sqlite/preset_store.h"
#include "services/names.h"
#include "tests/support/file_bytes.h"

namespace pressidor::sweep {

namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;

// The line ends are spelled out as \r\n, which reach the disk unchanged because the file is
// written in binary mode. The entries differ on purpose of coverage: F8 has only blanks for its
// picture, F4 is enabled without a [Footer] entry, and the flags vary in case.
const char* const kIni =
    "[Footer]\r\n"
    "F1=Standard\\F_Help_1024.gif\r\n"
    "F2=Standard\\F_Print_1024.gif\r\n"
    "F3=Standard\\F_login\r\n"
    "F7=Standard\\F_Info_1024.gif\r\n"
    "F8=  \r\n"
    "F10=Standard\\F_Save_1024.gif\r\n"
    "\r\n"
    "[Machine1]\r\n"
    "F1=TRUE\r\n"
    "F2=false\r\n"
    "F3=TRUE\r\n"
    "F4=TRUE\r\n"
    "F7=True\r\n"
    "F8=TRUE\r\n"
    "F10=TRUE\r\n";

// Gauges that level 5 may and may not edit on both pages, a negative gauge, and rows of another machine.
struct Preset {
  const char* machine;
  // Counts from 0 within the machine's setpoint array, while the page's slots count from 1: offset
  // 0 is slot 1 of the first page, offset 4 is slot 1 of the second.
  int offset;
  double min, max;
  int pass;
};
constexpr Preset kPresets[] = {
    {"A", 0, 0, 800, 1}, {"A", 1, -90, -10, 1}, {"A", 2, 0, 900, 6}, {"A", 3, 5, 500, 2}, {"A", 4, 0, 700, 1},
    {"A", 5, 0, 950, 6}, {"A", 6, 0, 600, 3},   {"A", 7, 1, 999, 1}, {"B", 0, 0, 100, 1}, {"B", 1, 0, 200, 2},
};

Value Numbers(std::vector<double> values) {
  std::vector<Value> elements;
  for (double v : values) elements.push_back(Value::Double(v));
  return Value::Array(std::move(elements));
}

}  // namespace

SweepProject::SweepProject() {
  std::string pattern = (fs::temp_directory_path() / "pressidor-sweep-XXXXXX").string();
  // mkdtemp writes the final name over the X's in the string's own buffer, so root_ can be taken
  // from pattern only after it succeeded.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
  root_ = pattern;
  fs::create_directories(root_ / "Pressidor");
  fs::create_directories(root_ / "Standard");
  std::ofstream(root_ / "Pressidor" / "Pressidor.ini", std::ios::binary) << kIni;
  std::ofstream(root_ / "Standard" / "service_1024.bmp", std::ios::binary) << "BM";

  std::vector<sqlite::PresetCells> rows;
  // The cells take the maximum before the minimum, the reverse of Preset. The row {"A", 1, -90,
  // -10, 1} therefore ends in -10, -90, 1.
  for (const Preset& p : kPresets)
    rows.push_back({Value::String(p.machine), Value::String(names::SetpointArray(p.machine)),
                    Value::Integer(static_cast<std::int16_t>(p.offset)), Value::Double(1000), Value::Double(0),
                    Value::Double(p.max), Value::Double(p.min), Value::Integer(static_cast<std::int16_t>(p.pass))});
  sqlite::CreatePresetDatabaseFile(DatabasePath(), rows);
  // Taken before any page has opened the file, so these bytes hold the presets exactly as created.
  database_bytes_ = FileBytes(DatabasePath());
  project_ = std::make_unique<files::ProjectDirectory>(root_);
}

SweepProject::~SweepProject() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string SweepProject::DatabasePath() const { return (root_ / "Pressidor" / "Pressidor.mdb").string(); }

void SweepProject::Restore() {
  std::error_code ignored;
  // A journal left by an interrupted write has to go along with the old content: SQLite would
  // otherwise roll it back into the restored file at the next open.
  fs::remove(DatabasePath() + "-journal", ignored);
  std::ofstream(DatabasePath(), std::ios::binary | std::ios::trunc) << database_bytes_;
}

const std::vector<PageState>& PageStates() {
  // The flags after the name are started, page2, service, pending and sending. Tests also pick a
  // state by position, as the soak test does with [1] for Page1, so new rows belong at the end.
  // Sending takes effect only with pending set and service off.
  static const std::vector<PageState> states = {
      {"New", false},
      {"Page1", true, false, false, false},
      {"Page1Pending", true, false, false, true},
      {"Page1Service", true, false, true, false},
      {"Page1ServicePending", true, false, true, true},
      {"Page2", true, true, false, false},
      {"Page2Pending", true, true, false, true},
      {"Page2Service", true, true, true, false},
      {"Page2ServicePending", true, true, true, true},
      {"Page1Sending", true, false, false, true, true},
  };
  return states;
}

const std::vector<EntryPoint>& EntryPoints() {
  using P = Pressidor;
  static const std::vector<EntryPoint> entries = {
      {"UserControl_Initialize", [](P& c) { c.UserControl_Initialize(); }, true},
      {"UserControl_Resize", [](P& c) { c.UserControl_Resize(); }},
      {"UserControl_Show", [](P& c) { c.UserControl_Show(); }},
      {"UserControl_Terminate", [](P& c) { c.UserControl_Terminate(); }},
      {"FusszeileFreigabeTrue", [](P& c) { c.FußzeileFreigabe(true); }},
      {"FusszeileFreigabeFalse", [](P& c) { c.FußzeileFreigabe(false); }},
      {"Rahmen",
       [](P& c) { c.Rahmen(Value::Integer(2), Value::Single(1788), Value::Single(15360), std::int16_t{10956}); }},
      {"IniLesen", [](P& c) { c.IniLesen(); }},
      {"IniSchreiben", [](P& c) { c.IniSchreiben(); }},
      {"EingabeDarstellenTrue", [](P& c) { c.EingabeDarstellen(true); }},
      {"EingabeDarstellenFalse", [](P& c) { c.EingabeDarstellen(false); }},
      {"WerteLesen", [](P& c) { c.WerteLesen(); }},
      {"WerteSchreiben", [](P& c) { c.WerteSchreiben(); }},
      {"SeiteWechseln", [](P& c) { c.SeiteWechseln(); }},
      {"Timer_Timer", [](P& c) { c.Timer_Timer(); }},
      {"Sollwert_MouseDown1", [](P& c) { c.Sollwert_MouseDown(1); }},
      {"Sollwert_MouseDown2", [](P& c) { c.Sollwert_MouseDown(2); }},
      {"Einheit_MouseDown3", [](P& c) { c.Einheit_MouseDown(3); }},
      {"BeschriftungGrenzwert_MouseDown4", [](P& c) { c.BeschriftungGrenzwert_MouseDown(4); }},
      {"Eingabemaske_EingabeAenderung", [](P& c) { c.Eingabemaske_EingabeAenderung(); }},
      {"Eingabemaske_Eingabefertig", [](P& c) { c.Eingabemaske_Eingabefertig(); }},
      {"IniEingabe_EingabeFertig", [](P& c) { c.IniEingabe_EingabeFertig(); }},
      {"IniEingabe_LostFocus", [](P& c) { c.IniEingabe_LostFocus(); }},
      {"Fusszeile_TasteClick4", [](P& c) { c.Fußzeile_TasteClick(4); }},
      {"Fusszeile_TasteClick5", [](P& c) { c.Fußzeile_TasteClick(5); }},
      {"Fusszeile_TasteClick6", [](P& c) { c.Fußzeile_TasteClick(6); }},
      {"Fusszeile_TasteClick10", [](P& c) { c.Fußzeile_TasteClick(10); }},
      {"Fusszeile_TasteClick11", [](P& c) { c.Fußzeile_TasteClick(11); }},
      {"Variablen_Quittung", [](P& c) { c.Variablen_Quittung(); }},
  };
  return entries;
}

PageWorld::PageWorld(SweepProject& project, const PageState& state) {
  project.Restore();
  // The platform gets pointers into project, which therefore has to outlive this world.
  rec.project().SetBackend(&project.project());
  rec.files().SetBackend(&project.disk());
  rec.database().SetEngine(project.engine());
  RecordingVariables& v = rec.variables();
  v.Set(names::kOcxName, Value::String(""));
  v.Set(names::kAktuelleMaschine, Value::Integer(1));
  v.Set(names::kPasswort, Value::Integer(5));
  v.Set(names::kAufloesung, Value::Integer(1024));
  v.Set(names::kArabisch, Value::Boolean(true));
  v.Set(names::kHintergrundgrafik, Value::Boolean(true));
  v.Set(names::kMaschinenanzahl, Value::Integer(2));
  v.Set(names::Maschinenbez(1), Value::String("A"));
  // Only gauge 2 is negative, in step with its preset of -90 to -10 and with the second elements
  // of the arrays below: -50, -10 and -20.
  for (int i = 1; i <= kGauges; ++i) v.Set(names::NegativeRangeFlag(1, i), Value::Boolean(i == 2));
  v.Set(names::ActualArray("A"), Numbers({100, -50, 300, 400, 500, 600, 700, 800}));
  v.Set(names::LimitArray("A"), Numbers({900, -10, 900, 900, 950, 950, 950, 950}));
  v.Set(names::SetpointArray("A"), Numbers({10, -20, 30, 40, 50, 60, 70, 80}));
  v.Set(names::ChangeSignal("A"), Value::Integer(0));
  rec.factory().SetText("@Pressidor.1", "bar");
  // The calls made on the way to the state are not part of what a test looks at, so logging stays
  // off until the state is reached.
  rec.recorder().SetLogging(false);

  page = std::make_unique<Pressidor>(module, rec.container(), rec.factory());
  // A page that is not started stays merely constructed: no handler has run, and the checks below
  // do not apply to it.
  if (!state.started) return;
  Pressidor& c = *page;
  c.UserControl_Initialize();
  c.UserControl_Show();
  if (state.page2) c.Fußzeile_TasteClick(6);
  if (state.service) c.Fußzeile_TasteClick(4);
  if (state.pending && state.service) {
    // The bounds dialog open on slot 3 (a gauge of the positive range on either page) with new bounds typed in.
    c.Sollwert_MouseDown(3);
    RecordingChild* dialog = rec.child("IniEingabe");
    // The values are set but IniEingabe_EingabeFertig is not called, so the dialog stays active
    // with its input not yet taken over.
    dialog->SetProperty("MinWert", Value::Double(5));
    dialog->SetProperty("MaxWert", Value::Double(555));
    dialog->SetProperty("PassWert", Value::Integer(4));
  } else if (state.pending) {
    // A new setpoint typed into slot 1 and the mask closed: keys 10 and 11 wait.
    c.Sollwert_MouseDown(1);
    // The value has to be in the control before the change handler runs. 123 lies within the
    // presets of slot 1 on either page, 0 to 800 and 0 to 700.
    rec.child("Sollwert(1)")->SetProperty("Value", Value::Double(123));
    c.Eingabemaske_EingabeAenderung();
    c.Eingabemaske_Eingabefertig();
    if (state.sending) {
      // Accepted; the variables answer later, as an array's owner on a broker does.
      v.HoldChanges(true);
      // The changes are held before the key is pressed; answered at once, the write would not
      // remain in Sending.
      c.Fußzeile_TasteClick(10);
    }
  }
  rec.recorder().SetLogging(true);
  rec.recorder().ClearCalls();

  const State& st = c.state();
  // Keeps the first mismatch only, since later ones often follow from it, and does not throw: the
  // caller has to look at failure.
  auto need = [&](bool ok, const char* what) {
    if (!ok && failure.empty()) failure = what;
  };
  need(st.MachineName == "A", "machine A is not selected");
  need(st.PageOffset == (state.page2 ? 4 : 0), "the page offset is not the state's");
  need(st.ServiceMode == state.service, "service mode is not the state's");
  // Only a setpoint edit still waiting for key 10 or 11 counts here. Page1Sending has pending set
  // too, but its edit is already accepted, so false is expected.
  need(st.ConfirmPending == (state.pending && !state.service && !state.sending),
       "the setpoint edit is not the state's");
  need((st.Write.Outcome == WriteState::Sending) == state.sending, "the accept is not on its way");
  need(rec.child("IniEingabe")->Property("Aktiv") == Value::Boolean(state.pending && state.service),
       "the bounds dialog is not the state's");
  need(rec.reporters().Reports().empty(), "reaching the state made reports");
}

}  // namespace pressidor::sweep
