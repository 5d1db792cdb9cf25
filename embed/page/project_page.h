#pragma once
// The gauge page on a project directory, ready to place on a host application's own Qt screen. It holds
// everything the page needs beside it, put together as the panel's is (embed/assembly): the project's files and
// preset database, its texts, the HMI variables (in an in-process store filled from the project's
// variables.json, or on a broker), an error log, message boxes, and the audit trail in Pressidor/audit.db
// that records every setpoint, bound and login. Without a login the page runs at the project's
// "default_level"; the users in users.json log in through login().
//
//   auto* page = new pressidor::embed::ProjectPage(window);
//   page->setProjectDirectory("/usr/share/pressidor/demo");
//   page->setMachine(2);                  // 0 (the default): the machine variables.json names
//   layout->addWidget(page);              // the page starts when first shown, or on start()
//   page->Variables().Update(name, ...);  // the host feeds the in-process store
//
// Changing a property while the page stands builds it anew, since the page reads the machine once at
// start-up; a user logged in is logged out then. A project whose audit trail cannot be written is refused (the
// demo that comes with the package is read-only: copy it). Failure reports go to
// $XDG_STATE_HOME/pressidor/page.log (else ~/.local/state/pressidor/page.log).

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace pressidor {
class MemoryVariables;
namespace qt {
class PressidorWidget;
}
}  // namespace pressidor

namespace pressidor::embed {

class ProjectPage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString projectDirectory READ projectDirectory WRITE setProjectDirectory)
  Q_PROPERTY(int machine READ machine WRITE setMachine)
  Q_PROPERTY(QString variableSource READ variableSource WRITE setVariableSource)
  Q_PROPERTY(QString language READ language WRITE setLanguage)
  Q_PROPERTY(bool confirmMessages READ confirmMessages WRITE setConfirmMessages)

 public:
  explicit ProjectPage(QWidget* parent = nullptr);
  ~ProjectPage() override;

  // The project directory: variables.json, texts/, Standard/, Pressidor/Pressidor.ini and .mdb.
  QString projectDirectory() const;
  void setProjectDirectory(const QString& dir);
  // The machine to show, 1 and up; 0 leaves "Ch-1.intern<.aktuelle_maschine>" as the project has it.
  int machine() const;
  void setMachine(int machine);
  // Where the page's variables live: "" or "memory" for the in-process store, "mqtt://HOST[:PORT][/PREFIX]"
  // for a broker (the panel's own variables then stay in the store).
  QString variableSource() const;
  void setVariableSource(const QString& source);
  // A language of platform/project_files.h ("de", "en", "ar"); "" takes the mirrored one when the project asks
  // for Arabic layout, else the first.
  QString language() const;
  void setLanguage(const QString& language);
  // Message boxes confirm themselves instead of waiting for OK (unattended screens, Designer, tests).
  bool confirmMessages() const;
  void setConfirmMessages(bool on);

  // Builds the page now if it does not stand yet; "" when it stands, else why it cannot (also error()).
  QString start();
  // Why the page could not be built; "" while it stands or before the first try.
  QString error() const;

  // The in-process store the page reads and writes (with a broker, the panel's own variables); the host may
  // change values from any thread. Fails 424 while the page does not stand.
  MemoryVariables& Variables();
  // The page itself, nullptr while it does not stand.
  qt::PressidorWidget* Page();
  // The messages shown since the page was built.
  std::vector<std::string> Messages() const;

  // Logs the user in with the PIN; the page is built anew at the user's level. "" when done, else why not: a
  // wrong PIN (with the tries left before a lockout), a user locked out, an edit waiting for accept or
  // discard, users that cannot be read, or a page that does not stand.
  QString login(const QString& user, const QString& pin);
  // Back to the project's default level, the page built anew; false while an edit waits for accept or discard.
  bool logout();
  // Who is logged in; "" for nobody and while the page does not stand.
  QString currentUser() const;
  // The access level in force; -1 while the page does not stand.
  int level() const;
  // The users who may log in, in users.json's order; none without one.
  std::vector<std::string> users() const;

  QSize sizeHint() const override;

 signals:
  // The page was built (again) and stands.
  void started();
  // An audit entry could not be written (also in the error log); the change it records has taken effect.
  void auditFailed(const QString& why);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Rebuild();
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::embed
