/*
 * Builds the gauge page and all it depends on from a project directory, and tears both down
 * together. The setters store a property and call Rebuild, which drops the current Site and, if
 * the page stood or is visible, calls start for a new one. start loads the variables, settles
 * machine and language, then creates the Site and the page widget in it. When a step fails no Site
 * remains, and paintEvent draws the stored error instead.
 */
#include "embed/page/project_page.h"

#include <QPainter>
#include <QShowEvent>
#include <filesystem>
#include <map>

#include "control/module.h"
#include "platform/failure.h"
#include "platform/files/disk_file_system.h"
#include "platform/files/log_reporter.h"
#include "platform/files/project_directory.h"
#include "platform/memory/json_values.h"
#include "platform/memory/memory_variables.h"
#include "platform/mqtt/variable_service.h"
#include "platform/qt/colour.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/text_catalogue.h"
#include "platform/sqlite/sqlite_engine.h"
#include "services/names.h"

namespace pressidor::embed {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVariablesFile = "variables.json";

// Finds the current machine's number, then the variable named after that number. A missing or
// unusable entry gives an empty designation and does not stop the page from starting.
std::string Designation(const std::map<std::string, Value>& variables) {
  try {
    return ToStr(variables.at(names::Maschinenbez(ToInt16(variables.at(names::kAktuelleMaschine)))));
  } catch (...) {
    return "";
  }
}

bool IsBroker(const QString& source) { return source.startsWith("mqtt://") || source.startsWith("mqtts://"); }

// Null means the in-process store serves the page itself. The service keeps the address of local,
// so local has to outlive it.
std::unique_ptr<HmiVariables> Broker(const QString& source, MemoryVariables& local) {
  if (!IsBroker(source)) return nullptr;
  mqtt::ServiceOptions o;
  o.local = &local;
  return mqtt::MakeVariableService(source.toStdString(), o);
}

}  // namespace

// The platform on the project's disk and in memory, and the page on it; the page goes first.
struct Site {
  Site(const fs::path& root, std::map<std::string, Value> initial, const QString& source)
      : variables(std::move(initial)),
        remote(Broker(source, variables)),
        project(root),
        reporters(files::UserLogPath("page").string(), false),
        platform{remote ? *remote : static_cast<HmiVariables&>(variables),
                 project,
                 reporters,
                 messages,
                 files,
                 pictures,
                 database},
        module(platform) {}

  // The order of these members matters: each is built after those it uses and destroyed before
  // them. The store precedes the broker service that points to it, and the page comes last.
  MemoryVariables variables;
  std::unique_ptr<HmiVariables> remote;
  files::ProjectDirectory project;
  files::LogErrorReporterFactory reporters;
  qt::QtMessageBox messages;
  files::DiskFileSystem files;
  qt::QtPictureLoader pictures;
  sqlite::SqliteEngine database;
  qt::TextCatalogue texts;
  Platform platform;
  Module module;
  std::unique_ptr<qt::PressidorWidget> page;
};

struct ProjectPage::State {
  QString directory, source, language;
  int machine = 0;
  bool confirm = false;
  // A start was attempted since the last Rebuild; keeps showEvent from repeating a failed one.
  bool tried = false;
  QString error;
  std::unique_ptr<Site> site;
};

ProjectPage::ProjectPage(QWidget* parent) : QWidget(parent), s_(std::make_unique<State>()) {}

ProjectPage::~ProjectPage() {
  if (s_->site) s_->site->page.reset();  // the page's Terminate still finds its platform
}

QString ProjectPage::projectDirectory() const { return s_->directory; }
int ProjectPage::machine() const { return s_->machine; }
QString ProjectPage::variableSource() const { return s_->source; }
QString ProjectPage::language() const { return s_->language; }
bool ProjectPage::confirmMessages() const { return s_->confirm; }

// Setting the same directory again does nothing, even after a failed start; to retry once the
// files are in place, call start().
void ProjectPage::setProjectDirectory(const QString& dir) {
  if (dir == s_->directory) return;
  s_->directory = dir;
  Rebuild();
}

void ProjectPage::setMachine(int machine) {
  if (machine == s_->machine || machine < 0) return;
  s_->machine = machine;
  Rebuild();
}

void ProjectPage::setVariableSource(const QString& source) {
  if (source == s_->source) return;
  s_->source = source;
  Rebuild();
}

void ProjectPage::setLanguage(const QString& language) {
  if (language == s_->language) return;
  s_->language = language;
  Rebuild();
}

// Needs no rebuild: a standing page takes the switch at once, and start applies the stored value
// to later ones.
void ProjectPage::setConfirmMessages(bool on) {
  s_->confirm = on;
  if (s_->site) s_->site->messages.SetAutoConfirm(on);
}

QString ProjectPage::error() const { return s_->error; }
// The reference ends with the current Site. A property change that rebuilds the page destroys this
// store, and the next one is filled from variables.json again, so fetch it anew and repeat host
// updates.
MemoryVariables& ProjectPage::Variables() {
  if (!s_->site) Fail(ErrorNumber::ObjectRequired, "The page does not stand: " + s_->error.toStdString());
  return s_->site->variables;
}
qt::PressidorWidget* ProjectPage::Page() { return s_->site ? s_->site->page.get() : nullptr; }
std::vector<std::string> ProjectPage::Messages() const {
  return s_->site ? s_->site->messages.Shown() : std::vector<std::string>{};
}

QSize ProjectPage::sizeHint() const {
  if (s_->site && s_->site->page) return s_->site->page->size();
  return {320, 240};
}

void ProjectPage::Rebuild() {
  // Built again at once while it stands or shows; otherwise on the first show.
  const bool now = s_->site || isVisible();
  if (s_->site) s_->site->page.reset();
  s_->site.reset();
  // Lifts the minimum start() set for the old page, which would otherwise hold a smaller new page
  // to the old size.
  setMinimumSize(0, 0);
  s_->tried = false;
  s_->error.clear();
  if (now) start();
  updateGeometry();
  update();
}

QString ProjectPage::start() {
  if (s_->site) return "";
  s_->tried = true;
  const auto fail = [this](const QString& why) {
    s_->error = why;
    updateGeometry();
    update();
    return why;
  };
  if (s_->directory.isEmpty()) return fail("no project directory is set");
  std::error_code ec;
  // Gives an absolute path with links resolved and reports a missing directory through ec instead
  // of throwing. An existing path that is a plain file is caught by the is_directory test.
  const fs::path root = fs::canonical(s_->directory.toStdString(), ec);
  if (ec || !fs::is_directory(root, ec)) return fail("the project directory '" + s_->directory + "' does not exist");

  std::map<std::string, Value> variables;
  try {
    variables = LoadVariablesFile((root / kVariablesFile).string());
  } catch (const Failure& f) {
    return fail(
        QString::fromStdString("the project's " + std::string(kVariablesFile) + " cannot be used: " + f.description));
  }
  // Done before Designation runs, so that setMachine(2) also yields the designation of machine 2.
  // With 0 the project's own entry stays.
  if (s_->machine > 0) variables[names::kAktuelleMaschine] = Value::Integer(static_cast<std::int16_t>(s_->machine));
  std::string language = s_->language.toStdString();
  if (language.empty()) {
    try {
      language = variables.count(names::kArabisch) && ToBool(variables.at(names::kArabisch)) ? "ar" : "de";
    } catch (const Failure&) {
      language = "de";
    }
  } else {
    // An explicit language overrules the project's flag: "en" writes false even where
    // variables.json holds true, so the flag agrees with the texts loaded below.
    variables[names::kArabisch] = Value::Boolean(language == "ar");
  }
  // Has to be taken here, as the map is moved into the Site below.
  const std::string designation = Designation(variables);

  try {
    // Held locally until the page exists, so leaving early destroys it and s_->site stays null.
    auto site = std::make_unique<Site>(root, std::move(variables), s_->source);
    std::string why;
    if (!site->texts.LoadProject(root, language, &why))
      return fail(QString::fromStdString("the project's texts for '" + language + "' cannot be used: " + why));
    site->messages.SetAutoConfirm(s_->confirm);
    // The page has two owners, this widget as Qt parent and the Site's pointer. The Site deletes
    // it first, which also removes it from the parent's children, so it is not deleted twice.
    site->page = std::make_unique<qt::PressidorWidget>(site->module, site->texts, this);
    site->page->SetMachineDesignation(QString::fromStdString(designation));
    s_->site = std::move(site);
    s_->site->page->Initialize();
    s_->site->page->move(0, 0);
    // Qt does not show a child added to an already visible parent by itself, as happens when a
    // visible page is rebuilt.
    s_->site->page->show();
  } catch (const Failure& f) {
    // Needed when Initialize or a later step fails, since the Site is already stored by then.
    s_->site.reset();
    return fail(QString::fromStdString(f.description));
  }
  s_->error.clear();
  // The page is laid out for its width class; a layout must not squeeze it.
  setMinimumSize(s_->site->page->size());
  updateGeometry();
  // Comes last, so a connected slot can already use Page() and Variables(), and can replace
  // pointers kept from before a rebuild.
  emit started();
  return "";
}

void ProjectPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!s_->site && !s_->tried) start();
}

void ProjectPage::paintEvent(QPaintEvent*) {
  if (s_->site) return;
  // Where no page stands (a form in Designer before its directory is set), say why.
  QPainter p(this);
  p.fillRect(rect(), qt::ToQColor(kPageGrey));
  p.setPen(Qt::black);
  // An outline covers one pixel more than its rectangle's width and height: at 320 by 240 it is
  // drawn as 319 by 239, which keeps the right and bottom edges inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
             "Pressidor\n" + (s_->error.isEmpty() ? QString("set projectDirectory") : s_->error));
}

}  // namespace pressidor::embed
