#include "apps/panel/dialogs/host_texts.h"

#include <vector>

namespace pressidor::panel {

const std::vector<std::pair<std::string, std::string>>& HostTextDefaults() {
  static const std::vector<std::pair<std::string, std::string>> texts{
      {"Host.OK", "OK"},
      {"Host.Cancel", "Cancel"},
      {"Host.Close", "Close"},
      {"Host.Yes", "Yes"},
      {"Host.No", "No"},
      {"Host.Leave", "Leave the panel?"},
      {"Host.EditPending", "Accept or discard the changes first"},
      {"Host.LevelNotSet", "The access level could not be set. The page returns once it is."},
      {"Host.AuditFailed", "The audit trail could not be written: %1"},
      {"Host.Login.Title", "Log in"},
      {"Host.Login.Pin", "PIN"},
      {"Host.Login.Wrong", "Wrong PIN. %1 more tries before the lockout."},
      {"Host.Login.Locked", "Locked for %1 s after too many wrong tries."},
      {"Host.Login.Unavailable", "The users cannot be read: %1"},
      {"Host.Login.NoUsers", "No users are set up for this panel."},
      {"Host.Login.Pick", "Pick your name first."},
      {"Host.Logout.Done", "Logged out."},
      {"Host.Machine.Title", "Machine"},
      {"Host.Machine.Failed", "The machine could not be changed: %1"},
      {"Host.Print.Done", "Printed to %1"},
      {"Host.Print.Failed", "The print failed: %1"},
      {"Host.Info.Title", "Information"},
      {"Host.Info.Project", "Project"},
      {"Host.Info.Machine", "Machine"},
      {"Host.Info.User", "User"},
      {"Host.Info.Nobody", "nobody logged in"},
      {"Host.Info.Level", "Access level"},
      {"Host.Info.Variables", "Variables"},
      {"Host.Info.Connected", "connected"},
      {"Host.Info.NotConnected", "not connected"},
      {"Host.Info.Database", "Preset database"},
      {"Host.Info.Rows", "%1 rows"},
      {"Host.Info.Panel", "Panel"},
      {"Host.Info.Version", "Program version"},
      {"Host.Help.Title", "Help"},
      {"Host.Help.None", "This project has no help."},
      {"Host.Alarms.Title", "Alarms"},
      {"Host.Alarms.Active", "Above their limit now"},
      {"Host.Alarms.Events", "Limit events of this run"},
      {"Host.Alarms.None", "none"},
      {"Host.Alarms.Gauge", "Gauge"},
      {"Host.Alarms.Value", "Value"},
      {"Host.Alarms.Highest", "Highest"},
      {"Host.Alarms.Limit", "Limit"},
      {"Host.Alarms.Since", "Since"},
      {"Host.Alarms.From", "From"},
      {"Host.Alarms.To", "To"},
  };
  return texts;
}

QString HostText(const qt::TextCatalogue& texts, const std::string& key) {
  if (const auto t = texts.Find(key)) return QString::fromStdString(*t);
  for (const auto& [k, english] : HostTextDefaults())
    if (k == key) return QString::fromStdString(english);
  return QString::fromStdString(key);
}

QString HostText(const qt::TextCatalogue& texts, const std::string& key, const QString& argument) {
  return HostText(texts, key).arg(argument);
}

}  // namespace pressidor::panel
