/*
 * Shows a project's page inside any Qt widget tree, with the project directory, machine, variable
 * source and language as properties. Changing one of these drops the Site, which holds the
 * platform, the page slot and the session, and start() builds a new one from what
 * assembly::ReadyProject returns. The slot reports back through hooks: a page was made, the slot
 * settled with or without a page, a tick passed. What keeps a page from standing is held as text
 * in State::error, which start() returns and paintEvent draws in the page's place.
 */
#include "embed/page/project_page.h"

#include <QPainter>
#include <QShowEvent>
#include <filesystem>
#include <stdexcept>

#include "embed/assembly/activity_watch.h"
#include "embed/assembly/page_slot.h"
#include "embed/assembly/project_platform.h"
#include "host/machine_change.h"
#include "host/session.h"
#include "platform/audit/audit_writer.h"
#include "platform/audit/audited_variables.h"
#include "platform/failure.h"
#include "platform/files/log_reporter.h"
#include "platform/memory/memory_variables.h"
#include "platform/qt/colour.h"
#include "platform/qt/pressidor_widget.h"
#include "platform/qt/qt_message_box.h"
#include "platform/user_directory.h"

namespace pressidor::embed {

namespace fs = std::filesystem;

namespace {

// Any other text, the empty one included, leaves variables_url empty, which means variables in
// memory.
bool IsBroker(const QString& source) { return source.startsWith("mqtt://") || source.startsWith("mqtts://"); }

// Fields not set here keep their defaults, among them audited = true, so an embedded page keeps an
// audit trail.
assembly::PlatformSettings PlatformFor(const QString& source) {
  assembly::PlatformSettings s;
  s.log = files::UserLogPath("page");
  s.log_to_stderr = false;
  if (IsBroker(source)) s.variables_url = source.toStdString();
  s.shipped_demo = PRESSIDOR_INSTALLED_DEMO;
  s.shipped_demo_installed = true;
  s.start_on_copy = "set the page's projectDirectory to that copy";
  s.runs_without_trail = "";
  return s;
}

QString Why(const host::LoginResult& r) {
  switch (r.outcome) {
    case host::LoginOutcome::LoggedIn: return "";
    case host::LoginOutcome::WrongSecret:
      return QString("wrong PIN; %1 more tries before the user is locked out").arg(r.tries_left);
    case host::LoginOutcome::LockedOut:
      return QString("locked out after too many wrong PINs, for %1 s more").arg(r.locked_seconds);
    case host::LoginOutcome::EditPending: return "a setpoint edit waits for accept or discard";
    case host::LoginOutcome::Unavailable: return "no login possible: " + QString::fromStdString(r.problem);
  }
  // Reached only by a value outside the cases above; the function must return a text for that too,
  // since "" would mean success.
  return "no login possible";
}

}  // namespace

// The platform on the project, the page on it and the host's session around it; the page goes first.
struct Site {
  // The session and the activity watch keep callbacks that hold this object's address. A Site must
  // therefore stay where it was built, which is why State keeps it behind a pointer.
  Site(const assembly::StartUp& start, const QString& source, ProjectPage& owner, assembly::PageSlot::Hooks hooks)
      : platform(start, PlatformFor(source)),
        slot(platform, owner, std::move(hooks)),
        session(platform.Users(), platform.Variables(), slot, platform.Audit(),
                host::SessionSettings{start.level, std::chrono::minutes(start.host.auto_logout_minutes),
                                      [this](const std::string& r) {
                                        // Wrapped as a Failure so that the session's reports take
                                        // the same way as other host failures: the error log, then
                                        // the sink that start() sets.
                                        platform.ReportHostFailure(Failure(ErrorNumber::NotAvailable, r, "Session"));
                                      }}),
        machines(platform.Variables(), slot, platform.Audit()),
        activity([this] { session.Activity(); }) {}

  // The body runs before any member is destroyed, so the logout still finds the trail, the
  // variables and the page.
  ~Site() {
    // The trail shows where the login ended; a pending edit is dropped as the panel drops it when left.
    session.Logout(host::LogoutReason::Leave);
  }

  // The order of these members matters. They are built from top to bottom and the later ones take
  // references to the earlier, so the platform must come first. They are destroyed in reverse, so
  // the activity watch is gone before the session it calls.
  assembly::ProjectPlatform platform;
  assembly::PageSlot slot;
  host::Session session;
  host::MachineChange machines;
  assembly::ActivityWatch activity;
};

// The properties outlive a rebuild, the site does not. A site can stand without a page while the
// variables are awaited. The flag tried keeps showEvent from repeating a start that has failed.
struct ProjectPage::State {
  QString directory, source, language;
  int machine = 0;
  bool confirm = false;
  bool tried = false;
  QString error;
  std::unique_ptr<Site> site;
};

ProjectPage::ProjectPage(QWidget* parent) : QWidget(parent), s_(std::make_unique<State>()) {}

ProjectPage::~ProjectPage() = default;

QString ProjectPage::projectDirectory() const { return s_->directory; }
int ProjectPage::machine() const { return s_->machine; }
QString ProjectPage::variableSource() const { return s_->source; }
QString ProjectPage::language() const { return s_->language; }
bool ProjectPage::confirmMessages() const { return s_->confirm; }

void ProjectPage::setProjectDirectory(const QString& dir) {
  // An equal value must not rebuild, since that would end a running login and drop a pending edit.
  if (dir == s_->directory) return;
  s_->directory = dir;
  Rebuild();
}

void ProjectPage::setMachine(int machine) {
  // Negative numbers are ignored. 0 is accepted and returns to the project's own machine, because
  // start() passes on only numbers above 0.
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

void ProjectPage::setConfirmMessages(bool on) {
  // Needs no rebuild: the value is kept for the next start and handed to message boxes that
  // already stand.
  s_->confirm = on;
  if (s_->site) s_->site->platform.Messages().SetAutoConfirm(on);
}

QString ProjectPage::error() const { return s_->error; }
// The store belongs to the standing site, so the reference lasts only until the next rebuild.
MemoryVariables& ProjectPage::Variables() {
  if (!s_->site) Fail(ErrorNumber::ObjectRequired, "The page does not stand: " + s_->error.toStdString());
  return s_->site->platform.Store();
}
qt::PressidorWidget* ProjectPage::Page() { return s_->site ? s_->site->slot.Page() : nullptr; }
std::vector<std::string> ProjectPage::Messages() const {
  return s_->site ? s_->site->platform.Messages().Shown() : std::vector<std::string>{};
}

QString ProjectPage::login(const QString& user, const QString& pin) {
  if (!s_->site) return "the page does not stand: " + s_->error;
  return Why(s_->site->session.Login(user.toStdString(), pin.toStdString()));
}

// Without a site nobody is logged in, so the answer is true.
bool ProjectPage::logout() { return !s_->site || s_->site->session.Logout(); }

QString ProjectPage::currentUser() const {
  return s_->site ? QString::fromStdString(s_->site->session.User()) : QString();
}

// -1 means that no site stands, which keeps it apart from level 0.
int ProjectPage::level() const { return s_->site ? s_->site->session.Level() : -1; }

std::vector<std::string> ProjectPage::users() const {
  std::vector<std::string> names;
  if (!s_->site) return names;
  std::string problem;
  for (const UserAccount& u : s_->site->session.Users(&problem)) names.push_back(u.name);
  return names;
}

QSize ProjectPage::sizeHint() const {
  if (s_->site && s_->site->slot.Page()) return s_->site->slot.Page()->size();
  return {320, 240};
}

void ProjectPage::Rebuild() {
  // Built again at once while it stands or shows; otherwise on the first show.
  const bool now = s_->site || isVisible();
  // The old site is closed before a new one is built, so this widget does not hold two platforms
  // on one project. Its destructor logs the user out.
  s_->site.reset();
  setMinimumSize(0, 0);
  // Cleared so that a hidden widget gets a fresh attempt at its next show.
  s_->tried = false;
  s_->error.clear();
  if (now) start();
  updateGeometry();
  update();
}

QString ProjectPage::start() {
  if (s_->site) return "";
  // Set before anything can fail, so that a failed attempt counts as well.
  s_->tried = true;
  const auto fail = [this](const QString& why) {
    s_->error = why;
    updateGeometry();
    update();
    return why;
  };
  if (s_->directory.isEmpty()) return fail("no project directory is set");

  assembly::ProjectChoices choices;
  choices.project = s_->directory.toStdString();
  if (s_->machine > 0) choices.machine = s_->machine;
  if (!s_->language.isEmpty()) choices.language = s_->language.toStdString();
  assembly::StartUp start;
  // The empty default project is never used, as the directory was checked above. No database maker
  // is passed, so a project without its preset database is refused, not given one from the CSV.
  if (std::string why = assembly::ReadyProject(choices, {}, &start); !why.empty())
    return fail(QString::fromStdString(why));

  // The hooks reach the site through s_->site, which is set only after the Site constructor has
  // returned. A page may therefore be made only from then on.
  assembly::PageSlot::Hooks hooks;
  hooks.made = [this](qt::PressidorWidget& page) {
    const host::MachineChoice current = s_->site->machines.Current();
    s_->site->platform.Audit().SetMachine(current.designation);
    page.SetMachineDesignation(QString::fromStdString(current.designation));
  };
  hooks.settled = [this](qt::PressidorWidget* page) {
    if (!page) {
      // The variables are not there yet (the page comes once they are), or the level could not be set: no page
      // may stand that still grants the old one.
      s_->error = s_->site && s_->site->slot.WaitingForVariables() ? "waiting for the HMI variables"
                                                                   : "the access level cannot be set";
      setMinimumSize(0, 0);
      updateGeometry();
      update();
      return;
    }
    s_->error.clear();
    page->move(0, 0);
    // The page is laid out for its width class; a layout must not squeeze it.
    setMinimumSize(page->size());
    updateGeometry();
    // Sent from here and not from start(), because on a broker the page may come long after
    // start() has returned.
    emit started();
  };
  hooks.tick = [this] { s_->site->session.Tick(); };
  try {
    s_->site = std::make_unique<Site>(start, s_->source, *this, std::move(hooks));
  } catch (const std::runtime_error& e) {
    s_->site.reset();
    return fail(QString::fromStdString(e.what()));
  } catch (const Failure& f) {
    s_->site.reset();
    return fail(QString::fromStdString(f.description));
  }
  Site& site = *s_->site;
  // Set before the first page is made, so that messages raised while it is built already follow
  // the setting.
  site.platform.Messages().SetAutoConfirm(s_->confirm);
  // The signal carries the failures of the whole host, the session's reports included, not only
  // those of the audit trail.
  site.platform.SetFailureSink([this](const Failure& f) { emit auditFailed(QString::fromStdString(f.description)); });
  // The level without a login is written before the first page reads it.
  site.session.Start();
  site.slot.Settle();
  // The settled hook has set or cleared this text. "waiting for the HMI variables" is returned
  // while the site stands and its page is still to come.
  return s_->error;
}

void ProjectPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!s_->site && !s_->tried) start();
}

void ProjectPage::paintEvent(QPaintEvent*) {
  if (s_->site && s_->site->slot.Page()) return;
  // Where no page stands (a form in Designer before its directory is set), say why.
  QPainter p(this);
  p.fillRect(rect(), qt::ToQColor(kPageGrey));
  p.setPen(Qt::black);
  // A one pixel pen draws the right and bottom edges just outside the rectangle given. At a width
  // of 320 the right edge would fall on column 320; one less puts it on 319, the last visible one.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
             "Pressidor\n" + (s_->error.isEmpty() ? QString("set projectDirectory") : s_->error));
}

}  // namespace pressidor::embed
