/*
 * Shows a countdown text that its owner sets through SetSeconds; nothing here counts time. The
 * button, a mouse press, a key and Cancel all end in Stay, which runs the callback and then closes
 * the dialog.
 */
#include "apps/panel/dialogs/logout_warning.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

LogoutWarning::LogoutWarning(QWidget& screen, const qt::TextCatalogue& texts, std::function<void()> stay)
    : PanelDialog(screen, HostText(texts, host_texts::kAutoLogoutTitle)), texts_(texts), stay_(std::move(stay)) {
  text_ = new QLabel(this);
  text_->setObjectName("warning");
  text_->setWordWrap(true);
  Body().addWidget(text_);
  QPushButton* b = AddButton(HostText(texts, host_texts::kAutoLogoutStay), [this] { Stay(); });
  b->setDefault(true);
  // Without this a Cancel() from outside would close the warning but not run stay_.
  SetCancel([this] { Stay(); });
}

void LogoutWarning::SetSeconds(int seconds) {
  text_->setText(HostText(texts_, host_texts::kAutoLogoutWarning, QString::number(seconds)));
}

QString LogoutWarning::Text() const { return text_->text(); }

void LogoutWarning::Stay() {
  if (stay_) stay_();
  Close();
}

void LogoutWarning::mousePressEvent(QMouseEvent* event) {
  // An accepted press is not passed on to the parent widget, which is the screen beneath.
  event->accept();
  Stay();
}

void LogoutWarning::keyPressEvent(QKeyEvent* event) {
  event->accept();
  Stay();
}

}  // namespace pressidor::panel
