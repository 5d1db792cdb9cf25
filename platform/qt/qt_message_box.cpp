/*
 * Keeps each message text, then shows it in a modal box unless auto-confirm is on.
 */
#include "platform/qt/qt_message_box.h"

#include <QApplication>

#include "platform/failure.h"
#include "platform/qt/panel_message_box.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

void QtMessageBox::ShowOver(QWidget* page, const TextCatalogue* texts) {
  page_ = page;
  texts_ = texts;
}

void QtMessageBox::Show(const std::string& text) {
  // Kept before either way out below, so the text is on record even when auto-confirm returns or a
  // missing application makes the call fail.
  shown_.push_back(text);
  if (auto_confirm_) return;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    Fail(ErrorNumber::AutomationError, "No application to show a message box in");
  const std::string ok = texts_ ? texts_->Text(texts::kMessageOk) : texts::kMessageOk.english;
  PanelMessageBox box(page_, QString::fromStdString(text), {QString::fromStdString(ok)});
  box.exec();
}

}  // namespace pressidor::qt
