// Runs a checked scenario: a project directory of its own with the given files
// and preset database, the component on the recording platform in front of the
// memory variables and the real disk, then one snapshot per label and at the end.

#include <stdlib.h>

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "apps/run/scenario.h"
#include "apps/run/scenario_model.h"
#include "control/design_layout.h"
#include "control/pressidor.h"
#include "platform/bounded_json.h"
#include "platform/element_changes.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/memory/json_values.h"
#include "platform/memory/memory_variables.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/panel_variables.h"
#include "platform/mqtt/variable_service.h"
#include "platform/preset_files.h"
#include "platform/preset_schema.h"
#include "platform/recording/recording_platform.h"

namespace pressidor::run {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// How long a run on a broker waits for it before it gives up, and how often a wait answers the page.
constexpr auto kBrokerWait = std::chrono::seconds(10);
constexpr auto kAnswerEvery = std::chrono::milliseconds(20);

// A fresh directory under the system's temporary directory, removed with everything in it.
class TemporaryDirectory {
 public:
  // mkdtemp creates the directory and replaces the X characters in the buffer, which is why it
  // gets the writable data of the string. Afterwards pattern holds the real name.
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "pressidor-run-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a project directory in " + pattern);
    path_ = pattern;
  }
  // Uses the overload that reports through an error code, because an exception must not leave a
  // destructor. If the removal fails, what remains is left behind without a message.
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // With a copy, the first of the two to be destroyed would delete the directory under the other.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  // Project names may contain directories, so these are created first; ones that exist already are
  // no error.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One test covers both cases: writing to a stream that did not open sets the error state just as
  // a failed write does.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// In the fresh project a file fails only for what the scenario asks: a file where another of its files needs a
// folder, say. That refuses the scenario, naming the file, as every other fault of it is.
void WriteScenarioFile(const fs::path& path, const std::string& bytes, const std::string& where) {
  try {
    WriteFile(path, bytes);
  } catch (const std::exception& e) {
    throw ScenarioError(where + ": the project cannot hold it (" + e.what() + ")");
  }
}

// The preset database as the panel's engine expects it, rows stored in the given order.
void CreatePresetDatabase(const fs::path& path, const std::vector<PresetRow>& rows) {
  try {
    fs::create_directories(path.parent_path());
    preset_files::Create(path.string(), rows);
  } catch (const Failure& f) {
    throw std::runtime_error(f.description);
  }
}

// A value as every file and message writes one (platform/value_json.h); a number that is not finite, which has
// no JSON, shows as null, so that a state holding one can still be read.
ordered_json JsonOf(const Value& v) {
  if (v.IsArray()) {
    ordered_json a = ordered_json::array();
    for (const Value& e : v.Elements()) a.push_back(JsonOf(e));
    return a;
  }
  if (v.IsNumeric() && !std::isfinite(v.RawNumber())) return nullptr;
  return ordered_json(ValueToJson(v));
}

// Every row of the preset table in key order, its key and its columns, as the store's engine reads them; null
// without the file.
ordered_json PresetRows(DatabaseEngine& engine, const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return nullptr;
  ordered_json rows = ordered_json::array();
  try {
    auto db = engine.OpenForReading(path.string());
    auto rs = db->OpenPresets(std::nullopt);
    for (; !rs->EOF_(); rs->MoveNext()) {
      ordered_json row = {{"id", preset_files::RowKey(rs->Bookmark())}};
      for (const PresetColumn& c : kPresetColumns) row[c.name] = JsonOf(rs->Field(c.name));
      rows.push_back(std::move(row));
    }
    db->Close();
  } catch (const Failure& f) {
    return {{"error", f.description}};
  }
  return rows;
}

// The SHA-256 of the file's bytes in hex, to tell whether a run changed them; null without the file.
ordered_json FileSha256(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  // A file that exists but cannot be opened gives null as well.
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return nullptr;
  return hash.result().toHex().toStdString();
}

// A value in the result document; a float prints with the digits a single-precision value has.
ordered_json JsonOf(float f) { return JsonOf(Value::Single(f)); }

// A report's number as the integer it nearly always is.
ordered_json WholeOrNot(double d) {
  // Below 9e15, which is less than 2 to the 53rd, a double holds whole numbers exactly and the
  // cast fits. So 13.0 becomes 13, while 0.5, infinities and larger values stay doubles.
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
  return d;
}

ordered_json PresetJson(const PresetDef& d) {
  return {{"Bookmark", JsonOf(d.Bookmark)},
          {"VarName", d.VarName},
          {"OffsetOrBitNo", d.OffsetOrBitNo},
          {"AbsMin", d.AbsMin},
          {"AbsMax", d.AbsMax},
          {"Min", d.Min},
          {"Max", d.Max},
          {"Pass", d.Pass},
          {"Loaded", d.Loaded}};
}

const char* WriteStateName(WriteState w) {
  switch (w) {
    case WriteState::None: return "none";
    case WriteState::Sending: return "sending";
    case WriteState::Done: return "done";
    case WriteState::Conflict: return "conflict";
    case WriteState::NotConfirmed: return "not_confirmed";
    case WriteState::ArrivedLate: return "arrived_late";
    case WriteState::Refused: return "refused";
  }
  return "";
}

// Whether a variable holds what a wait asks for: numbers as numbers, an array element by element.
bool Holds(const Value& now, const Value& wanted) {
  if (now.IsArray() && wanted.IsArray()) {
    const auto& a = now.Elements();
    const auto& b = wanted.Elements();
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Holds(a[i], b[i])) return false;
    return true;
  }
  return SameValue(now, wanted);
}

// Keeps the order of the array, so position i in the JSON is the i-th element counted from 0. The
// function passed in decides how one element looks.
template <class Array, class F>
ordered_json Each(const Array& a, F&& f) {
  ordered_json out = ordered_json::array();
  for (const auto& e : a) out.push_back(f(e));
  return out;
}

ordered_json StateJson(const State& st) {
  ordered_json s;
  s["GaugeDefs"] = Each(st.GaugeDefs, PresetJson);
  s["FooterKeys"] = Each(st.FooterKeys, [](const FooterKey& k) {
    return ordered_json{{"Picture", k.Picture}, {"InUse", k.InUse}};
  });
  s["ValuesChanged"] = st.ValuesChanged;
  s["ServiceMode"] = st.ServiceMode;
  s["ConfirmPending"] = st.ConfirmPending;
  s["CurrentMachine"] = st.CurrentMachine;
  s["MachineName"] = st.MachineName;
  s["EditSlot"] = st.EditSlot;
  s["KeyColours"] = Each(st.KeyColours, [](Colour c) { return ordered_json(c); });
  s["PageOffset"] = st.PageOffset;
  s["PasswordLevel"] = st.PasswordLevel;
  s["EntryPermitted"] = st.EntryPermitted;
  s["ComponentName"] = st.ComponentName;
  s["NegativeRange"] = Each(st.NegativeRange, [](bool b) { return ordered_json(b); });
  s["SlotLimits"] = Each(st.SlotLimits, [](std::int16_t l) { return ordered_json(l); });
  s["ShownSetpoints"] = Each(st.ShownSetpoints, [](const Value& v) { return JsonOf(v); });
  s["ChangedElsewhere"] = Each(st.ChangedElsewhere, [](const Value& v) { return JsonOf(v); });
  s["Write"] = {{"Outcome", WriteStateName(st.Write.Outcome)},
                {"Machine", st.Write.Machine},
                {"PageOffset", st.Write.PageOffset},
                {"Sent", Each(st.Write.Sent, [](const Value& v) { return JsonOf(v); })},
                {"ConflictNow", Each(st.Write.ConflictNow, [](const Value& v) { return JsonOf(v); })},
                {"ConflictBy", Each(st.Write.ConflictBy, [](const std::string& b) { return ordered_json(b); })}};
  return s;
}

ordered_json ChildJson(const RecordingChild& child) {
  ordered_json c = ordered_json::object();
  for (const auto& [member, value] : child.Properties()) c[member] = JsonOf(value);
  // A child without keys gets no Keys entry at all, not an empty one.
  if (!child.Keys().empty()) {
    ordered_json keys = ordered_json::object();
    for (const auto& [key, values] : child.Keys()) {
      ordered_json k = ordered_json::object();
      // The fixed list sets the order of the members and also limits the output to these four; one
      // without a value is left out.
      for (const char* member : {"TasteBild", "TasteFreigabe", "TasteFarbe", "TasteTextNr"}) {
        const auto it = values.find(member);
        if (it != values.end()) k[member] = JsonOf(it->second);
      }
      keys[std::to_string(key)] = std::move(k);
    }
    c["Keys"] = std::move(keys);
  }
  return c;
}

// Everything one run drives and looks at.
class Run {
 public:
  Run(const Scenario& s, const RunOptions& options) : s_(s), project_(dir_.path()) {
    for (const auto& [name, bytes] : s.files)
      WriteScenarioFile(dir_.path() / ProjectRelativePath(name, "files"), bytes, "files." + name);
    const bool own_settings = std::any_of(s.files.begin(), s.files.end(), [](const auto& f) {
      return ProjectRelativePath(f.first, "files") == "project.json";
    });
    if (!own_settings)
      WriteScenarioFile(dir_.path() / files::kProjectSettingsFile,
                        nlohmann::json{{"entry_permitted", s.entry_permitted.value_or(true)}}.dump() + "\n", "files");
    database_path_ = dir_.path() / s.component / (s.component + ".mdb");
    if (s.presets) CreatePresetDatabase(database_path_, *s.presets);
    for (const std::string& path : s.read_only)
      fs::permissions(dir_.path() / path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);

    variables_.DefineAll(s.variables);
    if (s.broker.empty()) {
      rec_.variables().SetBackend(&variables_);
    } else {
      // As a panel has them: its own variables here, the plant's on the broker.
      mqtt::ServiceOptions o;
      o.settings_file = options.mqtt_settings;
      o.local = &variables_;
      o.wait_for_broker = kBrokerWait;
      // Headless, a step may wait: a set_variable the broker refuses fails it, in the result.
      o.writes_wait = true;
      mqtt::VariableService service = mqtt::OpenVariableService(s.broker, o);
      if (!service.broker->IsReady()) throw std::runtime_error("broker " + s.broker + " not reached");
      broker_ = std::move(service.variables);
      rec_.variables().SetBackend(broker_.get());
    }
    rec_.project().SetBackend(&project_);
    rec_.files().SetBackend(&disk_);
    rec_.database().SetEngine(engine_.get());
    rec_.container().SetTwipsPerPixel(s.twips_per_pixel, s.twips_per_pixel);
    rec_.container().SetComponentFilePath("/usr/lib/pressidor/" + s.component + ".so");
    for (const auto& [key, text] : s.texts) rec_.factory().SetText(key, text);
    // The result shows no call log, and a run of many ticks would pile one up.
    rec_.recorder().SetLogging(false);
    for (const std::string& what : s.fail) rec_.recorder().Fail(what);

    module_ = std::make_unique<Module>(rec_.platform());
    page_ = std::make_unique<Pressidor>(*module_, rec_.container(), rec_.factory());
  }

  ordered_json Go() {
    ordered_json snapshots = ordered_json::object();
    for (std::size_t i = 0; i < s_.steps.size(); ++i) {
      const Step& step = s_.steps[i];
      if (step.kind == Step::Kind::Snapshot)
        snapshots[step.name] = Snapshot();
      else if (step.kind == Step::Kind::Wait)
        Wait(step, i);
      else
        Do(step);
    }
    return {{"snapshots", std::move(snapshots)}, {"waits", std::move(waits_)}, {"final", Snapshot()}};
  }

 private:
  void Do(const Step& step) {
    Pressidor& c = *page_;
    using K = Step::Kind;
    switch (step.kind) {
      case K::Event:
        if (step.event.kind == EventKind::UserControl_Resize)
          rec_.container().SetSize(step.width_twips, step.height_twips);
        for (int i = 0; i < step.count; ++i) c.Raise(step.event);
        break;
      case K::Call: Call(step); break;
      case K::Set:
        // A child whose creation was made to fail has nothing to change.
        if (RecordingChild* child = rec_.child(step.child)) {
          if (step.key)
            child->SetKeyProperty(step.key, step.member, step.value);
          else
            child->SetProperty(step.member, step.value);
        }
        break;
      case K::SetVariable:
        if (broker_) {
          // On a broker the variable is published there, as a gateway or tool would; a failure is the run's.
          try {
            std::int16_t status = 0;
            broker_->Write(step.name, step.value, status);
          } catch (const Failure& f) {
            failures_.push_back(f.description);
          }
        } else {
          variables_.Define(step.name, step.value);
        }
        break;
      case K::Wait: break;
      case K::Fail: rec_.recorder().Fail(step.name); break;
      case K::Heal: rec_.recorder().Heal(step.name); break;
      case K::Snapshot: break;
    }
  }

  // Waits as a panel's site does: answering the page's change on its way as often, so that its answer ends the
  // wait at once; the wait and whether its condition came are in the result.
  void Wait(const Step& step, std::size_t index) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto until = start + std::chrono::milliseconds(step.wait_ms > 0 ? step.wait_ms : step.timeout_ms);
    bool met = step.wait_ms > 0 || (!step.until_answered && step.name.empty());
    while (true) {
      page_->Raise(EventKind::Variablen_Quittung);
      if (step.until_answered) met = page_->state().Write.Outcome != WriteState::Sending;
      if (!step.name.empty()) met = Holds(step.name, step.element, step.value);
      if ((met && step.wait_ms == 0) || Clock::now() >= until) break;
      std::this_thread::sleep_for(kAnswerEvery);
    }
    // What the variables hold now, the page takes now.
    page_->Raise(EventKind::Variablen_Quittung);
    waits_.push_back({{"step", index},
                      {"met", met},
                      {"ms", std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()}});
  }

  // Read as the page would, but past the recording: a wait is no access of the page's.
  bool Holds(const std::string& name, std::optional<int> element, const Value& wanted) {
    try {
      HmiVariables& v = broker_ ? *broker_ : static_cast<HmiVariables&>(variables_);
      const Value now = v.Read(name);
      return run::Holds(element ? now.At(*element) : now, wanted);
    } catch (const Failure&) {
      return false;
    }
  }

  // Number and types of the arguments were settled by ParseStep from the Methods table, so the
  // positions read here exist. The first three of Rahmen are passed on as plain values.
  void Call(const Step& step) {
    Pressidor& c = *page_;
    switch (step.method) {
      case Method::FußzeileFreigabe: c.FußzeileFreigabe(ToBool(step.args.at(0))); break;
      case Method::Rahmen: c.Rahmen(step.args.at(0), step.args.at(1), step.args.at(2), ToInt16(step.args.at(3))); break;
      case Method::IniLesen: c.IniLesen(); break;
      case Method::IniSchreiben: c.IniSchreiben(); break;
      case Method::EingabeDarstellen: c.EingabeDarstellen(ToBool(step.args.at(0))); break;
      case Method::WerteLesen: c.WerteLesen(); break;
      case Method::WerteSchreiben: c.WerteSchreiben(); break;
      case Method::SeiteWechseln: c.SeiteWechseln(); break;
    }
  }

  // The project name of a path beneath the project ("Standard\service_1280.bmp"), else the path itself.
  std::string ProjectName(const std::string& path) const {
    // Both forms of the root are tried, the one ProjectDirectory reports and the one the directory
    // was created with, in case they are spelt differently.
    for (const fs::path& root : {project_.Root(), dir_.path()}) {
      // The slash at the end keeps a sibling directory whose name merely begins the same from
      // matching.
      const std::string prefix = root.string() + "/";
      if (path.compare(0, prefix.size(), prefix) == 0) {
        std::string name = path.substr(prefix.size());
        std::replace(name.begin(), name.end(), '/', '\\');
        return name;
      }
    }
    return path;
  }

  ordered_json Snapshot() {
    const MGlobal& g = module_->global;
    const MService& sv = module_->service;
    ordered_json s;
    s["state"] = StateJson(page_->state());
    s["module"] = {{"Resolution", g.Resolution},
                   {"ResolutionText", g.ResolutionText},
                   {"FactorX", JsonOf(g.FactorX)},
                   {"FactorY", JsonOf(g.FactorY)},
                   {"TwipsPerPixelX", JsonOf(g.TwipsPerPixelX)},
                   {"TwipsPerPixelY", JsonOf(g.TwipsPerPixelY)},
                   {"ArabicLayout", g.ArabicLayout},
                   {"ReportCount", g.errors.ReportCount()},
                   {"PresetCount", sv.PresetCount},
                   {"IniLineCount", sv.IniLineCount},
                   {"IniOpen", sv.IniOpen}};
    RecordingContainer& box = rec_.container();
    ordered_json drawing = ordered_json::array();
    for (const ShapeRecord& shape : box.Drawing())
      drawing.push_back({{"shape", shape.shape == ShapeRecord::Kind::Line ? "line" : "box"},
                         {"x1", JsonOf(shape.x1)},
                         {"y1", JsonOf(shape.y1)},
                         {"x2", JsonOf(shape.x2)},
                         {"y2", JsonOf(shape.y2)},
                         {"color", shape.colour}});
    s["control"] = {
        {"Width", JsonOf(box.CurrentWidth())},
        {"Height", JsonOf(box.CurrentHeight())},
        {"AutoRedraw", box.CurrentAutoRedraw()},
        {"Picture", box.CurrentPicture() ? ordered_json(ProjectName(box.CurrentPicture()->Path())) : ordered_json()},
        {"drawing", std::move(drawing)}};
    ordered_json children = ordered_json::object();
    for (const ChildDesign& d : DesignLayout()) {
      const RecordingChild* child = rec_.child(d.FullName());
      children[d.FullName()] = child ? ChildJson(*child) : ordered_json();
    }
    s["children"] = std::move(children);
    ordered_json variables = ordered_json::object();
    for (const auto& [name, value] : variables_.Snapshot()) variables[name] = JsonOf(value);
    s["variables"] = std::move(variables);
    s["presets_db"] = PresetRows(*engine_, database_path_);
    s["presets_db_sha256"] = FileSha256(database_path_);
    s["messages"] = rec_.messages().Texts();
    ordered_json reports = ordered_json::array();
    for (const ReportRecord& r : rec_.reporters().Reports())
      reports.push_back({{"number", WholeOrNot(r.number)},
                         {"description", r.description},
                         {"source", r.source},
                         {"procedure", r.procedure},
                         {"first", r.first}});
    s["reports"] = std::move(reports);
    if (broker_) s["broker_failures"] = failures_;
    return s;
  }

  const Scenario& s_;
  TemporaryDirectory dir_;
  files::ProjectDirectory project_;
  files::DiskFileSystem disk_;
  std::unique_ptr<DatabaseEngine> engine_ = preset_files::MakeEngine();
  MemoryVariables variables_;
  std::unique_ptr<HmiVariables> broker_;  // on a broker: the panel's variables as the panel has them
  ordered_json waits_ = ordered_json::array();
  std::vector<std::string> failures_;  // of set_variable steps on a broker
  RecordingPlatform rec_;
  fs::path database_path_;
  std::unique_ptr<Module> module_;
  std::unique_ptr<Pressidor> page_;
};

}  // namespace

ordered_json RunScenario(const nlohmann::json& scenario, const RunOptions& options) {
  Scenario s = ParseScenario(scenario);
  if (!options.broker.empty()) s.broker = options.broker;
  if (!s.broker.empty())
    for (const auto& [name, value] : s.variables)
      if (!mqtt::IsPanelLocal(name))
        throw ScenarioError("variables." + name +
                            ": on a broker only the panel's own \"Ch-1.\" variables are given here; the broker holds "
                            "the rest (set_variable publishes there)");
  Run run(s, options);
  return run.Go();
}

ordered_json RunScenarioText(const std::string& text, const RunOptions& options) {
  nlohmann::json j;
  try {
    j = ParseJson(text);
  } catch (const JsonTooDeep& e) {
    throw ScenarioError(std::string("scenario: ") + e.what());
  } catch (const nlohmann::json::exception& e) {
    // A syntax error, and also a number that no double holds.
    throw ScenarioError(std::string("bad JSON: ") + e.what());
  }
  return RunScenario(j, options);
}

}  // namespace pressidor::run
