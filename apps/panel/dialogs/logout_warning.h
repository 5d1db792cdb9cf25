#pragma once
// The warning before an auto-logout: how many seconds are left, and a touch anywhere on it (or any key) to stay
// logged in. It stands above every other dialog, and the touch that answers it reaches nothing beneath.

#include <functional>

#include "apps/panel/dialogs/panel_dialog.h"
#include "platform/qt/text_catalogue.h"

class QLabel;

namespace pressidor::panel {

class LogoutWarning : public PanelDialog {
 public:
  // stay: what keeps the user logged in; the warning closes after it.
  LogoutWarning(QWidget& screen, const qt::TextCatalogue& texts, std::function<void()> stay);

  void SetSeconds(int seconds);
  QString Text() const;
  // As the operator's touch on it.
  void Stay();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const qt::TextCatalogue& texts_;
  std::function<void()> stay_;
  QLabel* text_;
};

}  // namespace pressidor::panel
