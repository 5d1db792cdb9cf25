#pragma once
// What the panel runs on: project, machine, user and level, variables and their connection, the preset
// database, the program's version. Rows of a label and a value.

#include <QString>
#include <utility>
#include <vector>

#include "apps/panel/dialogs/panel_dialog.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

using InfoRows = std::vector<std::pair<QString, QString>>;

class InfoDialog : public PanelDialog {
 public:
  InfoDialog(QWidget& screen, const qt::TextCatalogue& texts, const InfoRows& rows);
};

}  // namespace pressidor::panel
