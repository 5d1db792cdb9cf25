#pragma once
// The login: pick the user, enter the PIN on the keypad (a keyboard types letters too), OK. A wrong PIN says
// so and how many tries are left; a locked user, for how long. The PIN is shown as dots only and wiped from
// memory once it has been checked.

#include <functional>
#include <string>
#include <vector>

#include "apps/panel/dialogs/panel_dialog.h"
#include "host/session.h"
#include "platform/qt/text_catalogue.h"

class QLabel;

namespace pressidor::panel {

class LoginDialog : public PanelDialog {
 public:
  using TryLogin = std::function<host::LoginResult(const std::string& name, const std::string& secret)>;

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

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Wipe();
  void ShowPin();

  const qt::TextCatalogue& texts_;
  TryLogin try_login_;
  QString picked_;
  QString pin_;
  std::vector<QPushButton*> user_buttons_;
  QLabel* pin_label_;
  QLabel* message_;
};

}  // namespace pressidor::panel
