#pragma once
// The alarm list: every alarm of every machine of the project, those waiting for an acknowledgement first,
// each newest first, with its state, machine and gauge, value, highest value, limit, from, to and who
// acknowledged it when; after the waiting ones, the gauges that have no value or no known limit. A user logged
// in at the project's ack_level or above acknowledges the alarm picked or all of them; anyone else reads only.
// Refresh() follows the page's refresh.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "apps/panel/dialogs/panel_dialog.h"
#include "host/alarms.h"
#include "platform/qt/text_catalogue.h"

class QLabel;
class QTableWidget;

namespace pressidor::panel {

class AlarmsDialog : public PanelDialog {
 public:
  struct Who {
    std::string user;  // "" for nobody
    int level = 0;
  };
  // who gives the user logged in now; gauge_name a gauge's caption on a machine.
  AlarmsDialog(QWidget& screen, const qt::TextCatalogue& texts, host::Alarms& alarms, int ack_level,
               std::function<Who()> who, std::function<QString(const std::string& machine, int gauge)> gauge_name);

  void Refresh();

  QTableWidget& List() { return *list_; }
  // What stands beneath the list: the history not kept, who may acknowledge, what became of the last try.
  QLabel& Note() { return *note_; }
  QPushButton& AcknowledgeButton() { return *ack_; }
  QPushButton& AcknowledgeAllButton() { return *ack_all_; }
  // Picks a row as a touch does.
  void Pick(int row);
  // The row of the newest event of the gauge; -1 when the list has none.
  int RowOf(const std::string& machine, int gauge) const;

 private:
  struct Row {
    std::string machine;
    int gauge = 0;         // 0 for a row of gauges without value or limit
    bool waiting = false;  // not acknowledged
  };
  QString Text(const qt::DialogText& key) const;
  void Acknowledge();
  void AcknowledgeEvery();
  void Answer(const host::AckResult& result);

  const qt::TextCatalogue& texts_;
  host::Alarms& alarms_;
  int ack_level_;
  std::function<Who()> who_;
  std::function<QString(const std::string&, int)> gauge_name_;
  QTableWidget* list_;
  QLabel* note_;
  QPushButton* ack_;
  QPushButton* ack_all_;
  std::vector<Row> rows_;
  QString outcome_;  // what became of the last acknowledgement tried
};

}  // namespace pressidor::panel
