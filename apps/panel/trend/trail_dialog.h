#pragma once
// The project's whole audit trail for the technician at level 5: every entry, newest first, chosen by machine,
// gauge, user and time, a page at a time; "Older entries" goes further back.

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include "apps/panel/dialogs/panel_dialog.h"
#include "apps/panel/trend/trend_context.h"

namespace pressidor::panel {

class TrailDialog : public PanelDialog {
 public:
  TrailDialog(QWidget& screen, TrendContext context);

  // The first page for the choice as it stands.
  void Reload();
  // The page before the last one shown.
  void Older();

  QComboBox& MachineChoice() { return *machine_; }
  QComboBox& GaugeChoice() { return *gauge_; }
  QComboBox& UserChoice() { return *user_; }
  QComboBox& SinceChoice() { return *since_; }
  QTableWidget& Entries() { return *table_; }
  QLabel& Problem() { return *problem_; }

 private:
  AuditQuery Query() const;
  void Show(const std::vector<NumberedAuditEntry>& entries, bool append);

  TrendContext c_;
  QComboBox *machine_, *gauge_, *user_, *since_;
  QTableWidget* table_;
  QLabel* problem_;
  QPushButton* older_;
  std::int64_t oldest_shown_ = 0;
};

}  // namespace pressidor::panel
