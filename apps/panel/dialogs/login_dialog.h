#pragma once
// The login: pick the user (or move to one with the arrow keys), enter the PIN on the keypad (a keyboard types
// letters too, but no blank), OK. Picking another name clears what was typed. While the PIN is checked (off the
// user-interface thread: a costly hash must not freeze the screen) the dialog says so and takes no second OK. A
// wrong PIN says so and how many tries are left; a locked user, for how long, counting down each Tick. The PIN is
// shown as dots only and wiped from memory once it has been handed on. The message line keeps its height, so the
// keypad stays where the finger expects it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/panel/dialogs/panel_dialog.h"
#include "host/session.h"
#include "platform/qt/text_catalogue.h"

class QLabel;

namespace pressidor::panel {

class LoginDialog : public PanelDialog {
 public:
  // Tries the login and calls `done` with its result, on the user-interface thread, now or later.
  using Done = std::function<void(const host::LoginResult&)>;
  using TryLogin = std::function<void(const std::string& name, const std::string& secret, Done done)>;

  // The dialog closes once a login succeeded. The clock is what a lockout counts down by; empty: the real one.
  LoginDialog(QWidget& screen, const qt::TextCatalogue& texts, const std::vector<UserAccount>& users,
              TryLogin try_login, host::SteadyClock clock = {});
  ~LoginDialog() override;

  // As the operator's touches do.
  void Pick(const QString& name);
  void Type(const QString& keys);
  void PressOk();

  QString PickedUser() const { return picked_; }
  QString ShownPin() const;
  QString Message() const;
  // Whether a PIN is being checked now.
  bool Checking() const { return checking_; }
  // Once a second: the seconds a lockout has left.
  void Tick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Wipe();
  void ShowPin();
  void Answer(const host::LoginResult& r);
  void ShowLock();
  // The next or the previous user to pick, from the one picked.
  void PickNext(int step);

  const qt::TextCatalogue& texts_;
  TryLogin try_login_;
  QString picked_;
  QString pin_;
  std::vector<QPushButton*> user_buttons_;
  QLabel* pin_label_;
  QLabel* message_;
  bool checking_ = false;
  host::SteadyClock clock_;
  std::optional<std::chrono::steady_clock::time_point> locked_until_;
  // Tells a check that ends after the dialog has gone that nobody is waiting.
  std::shared_ptr<LoginDialog*> alive_ = std::make_shared<LoginDialog*>(this);
};

}  // namespace pressidor::panel
