#include "apps/panel/dialogs/help_dialog.h"

#include <QFile>
#include <QTextBrowser>

#include "apps/panel/dialogs/drag_scroll.h"
#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

HelpDialog::HelpDialog(QWidget& screen, const qt::TextCatalogue& texts, const std::filesystem::path& file)
    : PanelDialog(screen, HostText(texts, host_texts::kHelpTitle)) {
  browser_ = new QTextBrowser(this);
  // Links lead nowhere outside the help: no browser is started and no other file is opened.
  browser_->setOpenExternalLinks(false);
  browser_->setOpenLinks(false);
  QObject::connect(browser_, &QTextBrowser::anchorClicked, browser_, [this](const QUrl& url) {
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) browser_->scrollToAnchor(url.fragment());
  });
  browser_->setMinimumSize(screen.width() * 7 / 10, screen.height() * 6 / 10);
  QFile f(QString::fromStdString(file.string()));
  if (!file.empty() && f.open(QIODevice::ReadOnly)) {
    browser_->setSearchPaths({QString::fromStdString(file.parent_path().string())});
    browser_->setHtml(QString::fromUtf8(f.readAll()));
  } else {
    browser_->setPlainText(HostText(texts, host_texts::kHelpNone));
  }
  Body().addWidget(browser_, 1);
  new DragScroll(*browser_);
  AddButton(HostText(texts, host_texts::kClose), [this] { Close(); });
  // The arrows and Page Up/Down scroll the help; Escape closes it.
  browser_->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(browser_);
}

}  // namespace pressidor::panel
