/*
 * Builds a complete page over a temporary project directory, so that tests drive real widgets
 * against real files and a real database. The constructor writes the project to disk, defines the
 * variables that stand for the control and loads the texts; Build() then creates a module on those
 * parts and a widget on the module. The parts outlive a rebuild, so a second page starts from
 * whatever the first left in the variables and the database. Tests act through the component and
 * the widget, then check the outcome in the variables, the recorded reports or the preset rows,
 * which are read over a separate connection.
 */
#pragma once
// A whole page on real parts: a project directory on disk with its INI file, an SQLite preset database,
// key pictures and language texts; HMI variables in memory; real Qt widgets.

#include <sqlite3.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/module.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/project_directory.h"
#include "platform/memory/memory_variables.h"
#include "platform/qt/preset_writes.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/text_catalogue.h"
#include "platform/recording/recorder.h"
#include "platform/recording/recording_reporter.h"
#include "platform/sqlite/preset_file.h"
#include "platform/sqlite/preset_store.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"

namespace pressidor::qt::fixtures {

// Binary mode keeps line ends as given, so the "\r\n" of the INI text reaches the disk unchanged
// on every platform. The stream is a temporary: the file is flushed and closed when the statement
// ends and can be read straight away.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline void WritePicture(const std::filesystem::path& path, QColor colour) {
  std::filesystem::create_directories(path.parent_path());
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  image.save(QString::fromStdString(path.string()), "PNG");
}

// resolution and level are narrowed to 16 bits in DefineVariables, so values must stay within
// -32768..32767.
struct PageOptions {
  int resolution = 1280;
  int level = 2;
  bool arabic = false;
  bool entry_permitted = true;
};

class Page {
 public:
  static constexpr const char* kMachine = "A";

  // With build false the project and variables are ready but no page exists until Build().
  explicit Page(PageOptions o = {}, bool build = true) : root_(dir_.path().toStdString()), project_(root_) {
    messages_.SetAutoConfirm(true);
    WriteProject();
    // Kept out of WriteProject because it depends on the options; the default gives
    // {"entry_permitted": true}.
    WriteFile(root_ / "project.json",
              std::string(R"({"entry_permitted": )") + (o.entry_permitted ? "true" : "false") + "}");
    DefineVariables(o);
    // Must follow WriteProject, which puts texts/de.json on disk.
    texts_.LoadProject(root_, "de", nullptr);
    if (build) Build();
  }

  // A new page in place of the old one: created, started and shown.
  void Build() {
    // The old widget was built on *module_, so it has to go before the assignment below destroys
    // that module.
    widget_.reset();
    module_ =
        std::make_unique<Module>(Platform{variables_, project_, reporters_, messages_, files_, pictures_, writes_});
    widget_ = std::make_unique<PressidorWidget>(*module_, texts_);
    widget_->SetPresetWrites(&writes_);
    // Repeated for each build, since the pointer handed over for an earlier page no longer points
    // to a live widget.
    messages_.ShowOver(widget_.get(), &texts_);
    // Read before the stop() below, after which the answer would be false whatever the widget had
    // done.
    timer_ran_from_creation_ = widget_->Timer().isActive();
    widget_->Timer().stop();  // ticks come when a test asks for them
    widget_->SetComponentFilePath("/usr/lib/pressidor/Pressidor.so");
    widget_->Initialize();
    widget_->show();
  }

  // Tells of the latest Build(); false as long as there has been none.
  bool TimerRanFromCreation() const { return timer_ran_from_creation_; }

  // Needs a built page: with build false, widget_ is null until Build(), and component() depends
  // on it too.
  PressidorWidget& widget() { return *widget_; }
  Pressidor& component() { return widget_->Component(); }
  MemoryVariables& variables() { return variables_; }
  QtMessageBox& messages() { return messages_; }
  const RecordingReporters& reports() const { return reporters_; }
  const std::filesystem::path& root() const { return root_; }
  std::string database() const { return (root_ / "Pressidor" / "Pressidor.mdb").string(); }

  // Min, Max and Pass of the row of one gauge index, read from the file.
  struct Row {
    double min = 0, max = 0;
    int pass = 0;
  };
  // gauge counts from 0, as CreateDatabase stores it, so ReadRow(3) reads gauge 4. If no row
  // matches, the zeros of Row come back, which look the same as a stored row of zeros.
  Row ReadRow(int gauge) const {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Min, Max, Pass FROM PRESET_DEFS WHERE offset_or_bitno = ?", -1, &st, nullptr);
    // Parameters count from 1, the result columns below from 0.
    sqlite3_bind_int(st, 1, gauge);
    Row r;
    if (sqlite3_step(st) == SQLITE_ROW) {
      r.min = sqlite3_column_double(st, 0);
      r.max = sqlite3_column_double(st, 1);
      r.pass = sqlite3_column_int(st, 2);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
  }

 private:
  void WriteProject() {
    WriteFile(root_ / "Pressidor" / "Pressidor.ini",
              "[Machine1]\r\nF1=TRUE\r\nF2=FALSE\r\nF3=TRUE\r\nF10=TRUE\r\n"
              "[Footer]\r\nF1=Standard\\F_Home_1280.gif\r\nF2=Standard\\F_Print_1280.gif\r\nF3=Standard\\F_login\r\n"
              "F10=Standard\\F_OK_1280.gif\r\n");
    // Apart from OK and ESC, the names carry the 1280 size, so a page of another resolution has no
    // pictures of its own size here.
    for (const char* name : {"F_Home_1280", "F_Print_1280", "F_login2_1280", "F_OK_1280", "F_Exit_1280", "empty_1280",
                             "F_PageDown_1280", "F_PageUp_1280", "F_engine_1280", "OK", "ESC", "Machinesymbol_A_1280"})
      WritePicture(root_ / "Standard" / (std::string(name) + ".png"), QColor(40, 120, 200));
    WriteFile(root_ / "texts" / "de.json",
              R"({"@Pressidor.1": "bar", "@Pressidor.0": "Grenzwert", "@Pressidor.A.0": "Maschine A",
                  "@Pressidor.A.11": "Druck 1", "@Pressidor.A.12": "Druck 2", "@Pressidor.A.13": "Druck 3",
                  "@Pressidor.A.14": "Druck 4", "@Pressidor.A.15": "Druck 5", "15000": "Eingabe gesperrt",
                  "1101": "Start", "1111": "Ende"})");
    CreateDatabase();
  }

  void CreateDatabase() {
    std::vector<sqlite::PresetCells> rows;
    // Gauge 4 has the negative range.
    for (int g = 0; g < 8; ++g)
      rows.push_back({Value::String(kMachine), Value::String(names::SetpointArray(kMachine)), Value::Integer(g),
                      Value::Integer(1000), Value::Integer(0), Value::Integer(g == 3 ? -10 : 900),
                      Value::Integer(g == 3 ? -90 : 100), Value::Integer(g == 5 ? 3 : 1)});
    sqlite::CreatePresetDatabaseFile(database(), rows);
  }

  void DefineVariables(const PageOptions& o) {
    auto array = [](std::initializer_list<int> values) {
      std::vector<Value> v;
      for (int x : values) v.push_back(Value::Integer(static_cast<std::int16_t>(x)));
      return Value::Array(v);
    };
    variables_.Define(names::kOcxName, Value::String(""));
    variables_.Define(names::kAktuelleMaschine, Value::Integer(1));
    variables_.Define(names::Maschinenbez(1), Value::String(kMachine));
    // Gauge 4 has to agree in three places: this flag, row g == 3 in CreateDatabase and the
    // negative fourth elements of the arrays below.
    for (int g = 1; g <= 8; ++g) variables_.Define(names::NegativeRangeFlag(1, g), Value::Boolean(g == 4));
    variables_.Define(names::kPasswort, Value::Integer(static_cast<std::int16_t>(o.level)));
    variables_.Define(names::kAufloesung, Value::Integer(static_cast<std::int16_t>(o.resolution)));
    variables_.Define(names::kArabisch, Value::Boolean(o.arabic));
    variables_.Define(names::kHintergrundgrafik, Value::Boolean(false));
    variables_.Define(names::kMaschinenanzahl, Value::Integer(2));
    // Element 0 is gauge 1: actual 500, limit 800, setpoint 400. Gauge 2 is the one above its
    // limit, 950 against 900.
    variables_.Define(names::ActualArray(kMachine), array({500, 950, 300, -40, 100, 200, 300, 400}));
    variables_.Define(names::LimitArray(kMachine), array({800, 900, 700, -20, 800, 800, 800, 800}));
    variables_.Define(names::SetpointArray(kMachine), array({400, 600, 250, -50, 150, 250, 350, 450}));
    variables_.Define(names::ChangeSignal(kMachine), Value::Integer(0));
  }

  // The order of the members matters. root_ and project_ are initialised from dir_, and being
  // declared first, dir_ is destroyed last, removing the directory after the database and the page
  // are gone. Likewise module_ stands before widget_, so the widget is destroyed first.
  QTemporaryDir dir_;
  std::filesystem::path root_;
  files::ProjectDirectory project_;
  files::DiskFileSystem files_;
  MemoryVariables variables_;
  Recorder recorder_;
  RecordingReporters reporters_{recorder_};
  QtMessageBox messages_;
  QtPictureLoader pictures_;
  sqlite::SqliteEngine database_;
  qt::PresetWrites writes_{database_};
  TextCatalogue texts_;
  std::unique_ptr<Module> module_;
  std::unique_ptr<PressidorWidget> widget_;
  bool timer_ran_from_creation_ = false;
};

// Every report as one line each, for failure messages.
inline std::string ReportLines(const RecordingReporters& r) {
  // Stays empty when nothing was reported, so a test can compare the result with "" and see the
  // reports themselves on failure.
  std::string out;
  for (const auto& x : r.Reports())
    out +=
        x.procedure + ": " + std::to_string(static_cast<int>(x.number)) + " " + x.description + " (" + x.source + ")\n";
  return out;
}

}  // namespace pressidor::qt::fixtures
