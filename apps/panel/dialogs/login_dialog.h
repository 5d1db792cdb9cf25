#pragma once
// The login: pick the user, enter the PIN on the keypad (a keyboard types letters too), OK. While the PIN is
// checked (off the user-interface thread: a costly hash must not freeze the screen) the dialog says so and takes
// no second OK. A wrong PIN says so and how many tries are left; a locked user, for how long. The PIN is shown
// as dots only and wiped from memory once it has been handed on.

#include <functional>
#include <memory>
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

  // The dialog closes once a login succeeded.
  LoginDialog(QWidget& screen, const qt::TextCatalogue& texts, const std::vector<UserAccount>& users,
              TryLogin try_login);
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

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Wipe();
  void ShowPin();
  void Answer(const host::LoginResult& r);

  const qt::TextCatalogue& texts_;
  TryLogin try_login_;
  QString picked_;
  QString pin_;
  std::vector<QPushButton*> user_buttons_;
  QLabel* pin_label_;
  QLabel* message_;
  bool checking_ = false;
  // Tells a check that ends after the dialog has gone that nobody is waiting.
  std::shared_ptr<LoginDialog*> alive_ = std::make_shared<LoginDialog*>(this);
};

}  // namespace pressidor::panel
