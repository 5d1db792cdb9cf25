#include "apps/panel/panel.h"

#include <QApplication>
#include <QImageWriter>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "apps/simulator/machine_simulator.h"
#include "control/module.h"
#include "platform/audit/preset_writes.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/log_reporter.h"
#include "platform/files/project_directory.h"
#include "platform/mqtt/mqtt_variables.h"
#include "platform/mqtt/variable_service.h"
#include "platform/qt/qt_header.h"
#include "platform/qt/qt_picture.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/mglobal.h"
#include "services/names.h"

namespace pressidor::panel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrokerSource = "HmiVariables";

// The page's variables on a broker, with this panel's own ones kept in the local store; none without a URL.
mqtt::VariableService RemoteVariables(const PanelSettings& settings, HmiVariables& local) {
  if (settings.variables_url.empty()) return {};
  mqtt::ServiceOptions o;
  o.settings_file = settings.mqtt_settings.string();
  o.local = &local;
  if (settings.width_overridden) o.also_local = {names::kAufloesung};
  return mqtt::OpenVariableService(settings.variables_url, o);
}

std::string Designation(const std::map<std::string, Value>& variables) {
  try {
    const auto machine = ToInt16(variables.at(names::kAktuelleMaschine));
    return ToStr(variables.at(names::Maschinenbez(machine)));
  } catch (...) {
    return "";
  }
}

}  // namespace

fs::path DefaultLogPath() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
    return fs::path(state) / "pressidor" / "panel.log";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "state" / "pressidor" / "panel.log";
  return fs::temp_directory_path() / "pressidor-panel.log";
}

struct Panel::State {
  State(const StartUp& start, const PanelSettings& settings)
      : log(settings.log.empty() ? DefaultLogPath() : settings.log),
        // Where the page's variables come from: the project's initial values in memory, or a broker with
        // this panel's own variables still in memory; everything below speaks only HmiVariables.
        variables(start.variables),
        remote(RemoteVariables(settings, variables)),
        project(start.project),
        reporters(log.string(), true, settings.log_limits),
        platform{remote.variables ? *remote.variables : static_cast<HmiVariables&>(variables),
                 project,
                 reporters,
                 messages,
                 files,
                 pictures,
                 preset_writes},
        module(platform) {}

  fs::path log;
  MemoryVariables variables;
  mqtt::VariableService remote;
  files::ProjectDirectory project;
  files::LogErrorReporterFactory reporters;
  qt::QtMessageBox messages;
  files::DiskFileSystem files;
  qt::QtPictureLoader pictures;
  sqlite::SqliteEngine database;
  audit::PresetWrites preset_writes{database};  // tells the technician whether the bounds were saved
  qt::TextCatalogue texts;
  Platform platform;
  Module module;

  QWidget screen;
  std::unique_ptr<qt::PressidorWidget> page;
  std::unique_ptr<MachineSimulator> simulator;
};

Panel::Panel(const StartUp& start, PanelSettings settings) : s_(std::make_unique<State>(start, settings)) {
  std::string error;
  if (!s_->texts.LoadFile(start.texts, start.language, &error)) throw std::runtime_error(error);
  s_->messages.SetAutoConfirm(settings.confirm_messages);

  const int width = start.width_class, height = HeightOfWidthClass(width);
  s_->screen.setFixedSize(width, height);
  s_->screen.setWindowTitle(QString::fromStdString("Pressidor – " + Designation(start.variables)));
  s_->screen.setAutoFillBackground(true);

  s_->page = std::make_unique<qt::PressidorWidget>(s_->module, s_->texts, &s_->screen);
  // On a broker the simulator runs once for all panels (pressidor-mqtt simulate), not in each of them. Here it
  // steps with the page's timer, after the page's refresh, so the demo wakes the panel no more often than the
  // page does.
  if (settings.simulate && !s_->remote.variables) {
    SimulatorSettings once_a_second;
    once_a_second.approach = 1 - (1 - once_a_second.approach) * (1 - once_a_second.approach);  // two half-second steps
    s_->simulator = std::make_unique<MachineSimulator>(s_->variables, once_a_second);
    QObject::connect(&s_->page->Timer(), &QTimer::timeout, &s_->screen, [this] { s_->simulator->Step(); });
  }
  s_->page->SetMachineDesignation(QString::fromStdString(Designation(start.variables)));
  s_->page->SetPresetWrites(&s_->preset_writes);
  s_->messages.ShowOver(s_->page.get(), &s_->texts);
  s_->page->Initialize();
  // The broker's state goes with the page's tick: no timer of its own.
  if (s_->remote.broker) QObject::connect(&s_->page->Timer(), &QTimer::timeout, &s_->screen, [this] { ShowBroker(); });
  ShowBroker();
  s_->screen.show();
}

void Panel::ShowBroker() {
  mqtt::MqttVariables* broker = s_->remote.broker;
  if (!broker) return;
  if (auto* header = s_->page->Find<qt::QtHeader>("Header"))
    header->SetStatus(broker->IsReady() ? QString()
                                        : QString::fromStdString(s_->texts.Text(qt::texts::kHeaderNotConnected))
                                              .arg(QString::fromStdString(broker->Broker())));
  // A write the page was told had failed has reached the broker after all: say so where the failure stands.
  for (const std::string& notice : broker->TakeNotices())
    s_->module.global.errors.FehlerMelden(0, notice, kBrokerSource, "");
}

Panel::~Panel() {
  s_->page.reset();  // the page's Terminate still finds the platform
}

QWidget& Panel::Screen() { return s_->screen; }
qt::PressidorWidget& Panel::Page() { return *s_->page; }
MemoryVariables& Panel::Variables() { return s_->variables; }
qt::QtMessageBox& Panel::Messages() { return s_->messages; }
const fs::path& Panel::LogPath() const { return s_->log; }

void Panel::AfterNextRefresh(std::function<void()> done) {
  // Connected after the page's own handler, so it runs once the tick has refreshed the dials.
  QObject::connect(&s_->page->Timer(), &QTimer::timeout, &s_->screen, std::move(done), Qt::SingleShotConnection);
}

QImage Panel::Render() {
  QImage image(s_->screen.size(), QImage::Format_RGB32);
  image.fill(s_->screen.palette().window().color());
  s_->screen.render(&image);
  return image;
}

std::string Panel::SaveScreenshot(const fs::path& file) {
  QImageWriter writer(QString::fromStdString(file.string()), "png");
  if (!writer.write(Render()))
    return "cannot save the screenshot '" + file.string() + "': " + writer.errorString().toStdString();
  return "";
}

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// How long a screenshot run waits for the page's first refresh before it gives up.
constexpr int kScreenshotTimeoutMs = 15000;

int Run(int argc, char** argv) {
  const std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : "pressidor-panel";
  const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << program << ": " << parsed.error << "\nTry '" << program << " --help'.\n";
    return kExitUsage;
  }
  const PanelOptions& options = parsed.options;
  if (options.help) {
    std::cout << HelpText(program);
    return kExitOk;
  }

  StartUp start;
  if (std::string error = PrepareStartUp(options, DefaultProjectDir(), &start); !error.empty()) {
    std::cerr << program << ": " << error << "\n";
    return kExitProjectError;
  }

  const bool headless = !HasDisplay();
  std::optional<fs::path> screenshot = options.screenshot;
  if (!screenshot && headless) screenshot = fs::current_path() / "pressidor-panel.png";
  // A screenshot never needs a window; offscreen it also has the same 96 dpi everywhere.
  if (screenshot && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  PanelSettings settings;
  settings.confirm_messages = screenshot.has_value();
  settings.variables_url = options.variables.value_or("");
  settings.mqtt_settings = options.mqtt_settings.value_or(fs::path());
  if (options.log_size_mb) settings.log_limits.max_file_bytes = static_cast<std::size_t>(*options.log_size_mb) << 20;
  if (options.log_files) settings.log_limits.max_files = static_cast<std::size_t>(*options.log_files);
  settings.width_overridden = options.width.has_value();
  Panel panel(start, settings);
  // A log is named where it is: a file that does not exist yet would send a newcomer looking for nothing.
  std::error_code ec;
  const bool log_existed = fs::exists(panel.LogPath(), ec);
  if (log_existed)
    std::cerr << program << ": failure reports go to " << panel.LogPath().string() << "\n";
  else
    std::cerr << program << ": failure reports will go to " << panel.LogPath().string()
              << ", created on the first report\n";
  if (!screenshot) return app.exec();

  int status = kExitOk;
  panel.AfterNextRefresh([&] {
    for (const std::string& text : panel.Messages().Shown()) std::cerr << program << ": message: " << text << "\n";
    if (std::error_code none; !log_existed && fs::exists(panel.LogPath(), none))
      std::cerr << program << ": failure reports were written to " << panel.LogPath().string() << "\n";
    const fs::path file = fs::absolute(*screenshot);
    if (std::string error = panel.SaveScreenshot(file); !error.empty()) {
      std::cerr << program << ": " << error << "\n";
      status = kExitProjectError;
    } else {
      std::cout << (headless && !options.screenshot ? "No display: rendered the page offscreen to "
                                                    : "Saved the page to ")
                << file.string() << "\n";
    }
    app.quit();
  });
  QTimer::singleShot(kScreenshotTimeoutMs, &app, [&] {
    std::cerr << program << ": the page did not refresh within " << kScreenshotTimeoutMs / 1000 << " s\n";
    status = kExitProjectError;
    app.quit();
  });
  app.exec();
  return status;
}

}  // namespace

int RunPanel(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Failure& f) {
    std::cerr << "pressidor-panel: " << f.description << "\n";
  } catch (const std::exception& e) {
    std::cerr << "pressidor-panel: " << e.what() << "\n";
  }
  return kExitProjectError;
}

}  // namespace pressidor::panel
