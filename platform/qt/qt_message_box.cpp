#include "platform/qt/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/failure.h"

namespace pressidor::qt {

void QtMessageBox::Show(const std::string& text) {
  shown_.push_back(text);
  if (auto_confirm_) return;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    Fail(ErrorNumber::AutomationError, "No application to show a message box in");
  // No title of its own: the application's name stands in the frame, as the panel has always shown it.
  QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace pressidor::qt
