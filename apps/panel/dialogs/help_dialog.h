#pragma once
// The project's help in the panel's language, help/<language>.html, in a text browser that follows only links
// within the help; the English help stands in when the language has none.

#include <filesystem>

#include "apps/panel/dialogs/panel_dialog.h"
#include "platform/qt/text_catalogue.h"

class QTextBrowser;

namespace pressidor::panel {

class HelpDialog : public PanelDialog {
 public:
  // file: the help page; empty when the project has none.
  HelpDialog(QWidget& screen, const qt::TextCatalogue& texts, const std::filesystem::path& file);

  QTextBrowser& Browser() { return *browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace pressidor::panel
