#pragma once
// The machine change: one touch button per machine with its designation, the one shown marked.

#include <functional>
#include <vector>

#include "apps/panel/dialogs/panel_dialog.h"
#include "host/machine_change.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

class MachineDialog : public PanelDialog {
 public:
  // A choice closes the dialog and then runs choose with the machine's number.
  MachineDialog(QWidget& screen, const qt::TextCatalogue& texts, const std::vector<host::MachineChoice>& machines,
                int current, std::function<void(int)> choose);

  // As a touch on the machine's button does.
  void Choose(int number);

 private:
  std::function<void(int)> choose_;
};

}  // namespace pressidor::panel
