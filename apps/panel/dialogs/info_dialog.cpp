/*
 * Lays out ready-made label and value pairs in a two-column grid, in the order given. The rows are
 * a snapshot: nothing here updates them while the dialog is open.
 */
#include "apps/panel/dialogs/info_dialog.h"

#include <QGridLayout>
#include <QLabel>

#include "apps/panel/dialogs/host_texts.h"

namespace pressidor::panel {

InfoDialog::InfoDialog(QWidget& screen, const qt::TextCatalogue& texts, const InfoRows& rows)
    : PanelDialog(screen, HostText(texts, host_texts::kInfoTitle)) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(TextPixels(screen));
  int r = 0;
  for (const auto& [label, value] : rows) {
    grid->addWidget(new QLabel(label, this), r, 0, Qt::AlignTop);
    auto* v = new QLabel(value, this);
    v->setObjectName("value");
    v->setWordWrap(true);
    // Lets a path or version be marked with the mouse for copying.
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(v, r, 1);
    ++r;
  }
  // Spare width goes to the values, so long ones wrap later.
  grid->setColumnStretch(1, 1);
  Body().addLayout(grid);
  AddButton(HostText(texts, host_texts::kClose), [this] { Close(); });
}

}  // namespace pressidor::panel
