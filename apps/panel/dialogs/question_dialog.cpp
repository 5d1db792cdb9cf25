/*
 * Puts the question in the title and leaves the body empty. Yes closes before it runs the action,
 * so the action may open another dialog.
 */
#include "apps/panel/dialogs/question_dialog.h"

#include <QLabel>

#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

QuestionDialog::QuestionDialog(QWidget& screen, const qt::TextCatalogue& texts, const QString& question,
                               std::function<void()> yes)
    : PanelDialog(screen, question) {
  no_ = AddButton(HostText(texts, "Host.No"), [this] { Close(); });
  yes_ = AddButton(HostText(texts, "Host.Yes"), [this, yes = std::move(yes)] {
    Close();
    yes();
  });
}

}  // namespace pressidor::panel
