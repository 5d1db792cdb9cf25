/*
 * Offers a button per machine and passes the chosen number to a callback after closing.
 */
#include "apps/panel/dialogs/machine_dialog.h"

#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

MachineDialog::MachineDialog(QWidget& screen, const qt::TextCatalogue& texts,
                             const std::vector<host::MachineChoice>& machines, int current,
                             std::function<void(int)> choose)
    : PanelDialog(screen, HostText(texts, host_texts::kMachineTitle)), choose_(std::move(choose)) {
  for (const host::MachineChoice& m : machines) {
    const QString text = QString::number(m.number) + "  " + QString::fromStdString(m.designation);
    // Passes the machine's own number, not its place in the list.
    QPushButton* b = MakeButton(text, [this, n = m.number] { Choose(n); });
    b->setObjectName("machine");
    b->setCheckable(true);
    b->setChecked(m.number == current);
    // A machine without a designation is listed but cannot be chosen.
    b->setEnabled(!m.designation.empty());
    Body().addWidget(b);
  }
  AddButton(HostText(texts, host_texts::kCancel), [this] { Close(); });
}

void MachineDialog::Choose(int number) {
  // A copy, so the call after Close() does not depend on the dialog's member.
  const auto choose = choose_;
  Close();
  choose(number);
}

}  // namespace pressidor::panel
