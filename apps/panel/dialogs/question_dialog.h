#pragma once
// A question with Yes and No.

#include <functional>

#include "apps/panel/dialogs/panel_dialog.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

class QuestionDialog : public PanelDialog {
 public:
  // Yes runs the action and closes; No, Escape and a close from outside only close.
  QuestionDialog(QWidget& screen, const qt::TextCatalogue& texts, const QString& question, std::function<void()> yes);

  void PressYes() { yes_->click(); }
  void PressNo() { no_->click(); }

 private:
  QPushButton* yes_;
  QPushButton* no_;
};

}  // namespace pressidor::panel
