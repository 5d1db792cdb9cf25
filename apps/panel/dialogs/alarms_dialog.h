#pragma once
// The alarm list: the gauges above their limit now, with the time each went above, and the limit events of
// this run (gauge, highest value, limit, from, to), newest first. Refresh() follows the page's refresh.

#include <functional>
#include <string>

#include "apps/panel/dialogs/panel_dialog.h"
#include "host/alarms.h"
#include "platform/qt/text_catalogue.h"

class QTableWidget;

namespace pressidor::panel {

class AlarmsDialog : public PanelDialog {
 public:
  // caption gives a gauge's caption on a machine ("" for none).
  AlarmsDialog(QWidget& screen, const qt::TextCatalogue& texts, const host::AlarmWatch& alarms,
               std::function<QString(const std::string& machine, int gauge)> caption);

  void Refresh();

  QTableWidget& Active() { return *active_; }
  QTableWidget& Events() { return *events_; }

 private:
  const host::AlarmWatch& alarms_;
  std::function<QString(const std::string&, int)> caption_;
  QTableWidget* active_;
  QTableWidget* events_;
};

}  // namespace pressidor::panel
