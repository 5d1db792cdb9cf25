#pragma once
// The words of the panel's own dialogs and notices, by key from the project's text catalogue, with the English
// stand-in for a catalogue that lacks the key. "%1" in a text takes the argument, isolated as qt::Isolated does.

#include <QString>

#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

namespace host_texts {
inline constexpr qt::DialogText kOK{"Host.OK", "OK"};
inline constexpr qt::DialogText kCancel{"Host.Cancel", "Cancel"};
inline constexpr qt::DialogText kClose{"Host.Close", "Close"};
inline constexpr qt::DialogText kYes{"Host.Yes", "Yes"};
inline constexpr qt::DialogText kNo{"Host.No", "No"};
inline constexpr qt::DialogText kLeave{"Host.Leave", "Leave the panel?"};
inline constexpr qt::DialogText kEditPending{"Host.EditPending", "Accept or discard the changes first"};
inline constexpr qt::DialogText kLevelNotSet{"Host.LevelNotSet",
                                             "The access level could not be set. The page returns once it is."};
inline constexpr qt::DialogText kWaitingForVariables{"Host.WaitingForVariables", "waiting for the HMI variables"};
inline constexpr qt::DialogText kAuditFailed{"Host.AuditFailed", "The audit trail could not be written: %1"};
inline constexpr qt::DialogText kLoginTitle{"Host.Login.Title", "Log in"};
inline constexpr qt::DialogText kLoginPin{"Host.Login.Pin", "PIN"};
inline constexpr qt::DialogText kLoginWrong{"Host.Login.Wrong", "Wrong PIN. %1 more tries before the lockout."};
inline constexpr qt::DialogText kLoginChecking{"Host.Login.Checking", "Checking the PIN…"};
inline constexpr qt::DialogText kLoginLocked{"Host.Login.Locked", "Locked for %1 s after too many wrong tries."};
inline constexpr qt::DialogText kLoginUnlocked{"Host.Login.Unlocked", "The lock is over: try again."};
inline constexpr qt::DialogText kLoginUnavailable{"Host.Login.Unavailable", "The users cannot be read: %1"};
inline constexpr qt::DialogText kLoginNoUsers{"Host.Login.NoUsers", "No users are set up for this panel."};
inline constexpr qt::DialogText kLoginPick{"Host.Login.Pick", "Pick your name first."};
inline constexpr qt::DialogText kLogoutDone{"Host.Logout.Done", "Logged out."};
inline constexpr qt::DialogText kLoginDone{"Host.Login.Done", "Logged in: %1, level %2"};
// The header's line of who is at the panel.
inline constexpr qt::DialogText kHeaderUser{"Host.Header.User", "%1, level %2"};
inline constexpr qt::DialogText kHeaderNobody{"Host.Header.Nobody", "Not logged in, level %1"};
// The warning before an auto-logout.
inline constexpr qt::DialogText kAutoLogoutTitle{"Host.AutoLogout.Title", "Auto-logout"};
inline constexpr qt::DialogText kAutoLogoutWarning{"Host.AutoLogout.Warning",
                                                   "No touch for a while: logging out in %1 s."};
inline constexpr qt::DialogText kAutoLogoutStay{"Host.AutoLogout.Stay", "Stay logged in"};
inline constexpr qt::DialogText kMachineTitle{"Host.Machine.Title", "Machine"};
inline constexpr qt::DialogText kMachineFailed{"Host.Machine.Failed", "The machine could not be changed: %1"};
inline constexpr qt::DialogText kPrintDone{"Host.Print.Done", "Printed to %1"};
inline constexpr qt::DialogText kPrintFailed{"Host.Print.Failed", "The print failed: %1"};
// The print's page of every gauge: its title (%1 the machine, %2 the unit) and its columns.
inline constexpr qt::DialogText kPrintGauges{"Host.Print.Gauges", "All gauges of machine %1, in %2"};
inline constexpr qt::DialogText kPrintGauge{"Host.Print.Gauge", "Gauge"};
inline constexpr qt::DialogText kPrintActual{"Host.Print.Actual", "Actual value"};
inline constexpr qt::DialogText kPrintSetpoint{"Host.Print.Setpoint", "Setpoint"};
inline constexpr qt::DialogText kPrintLimit{"Host.Print.Limit", "Limit"};
inline constexpr qt::DialogText kPrintMin{"Host.Print.Min", "Min"};
inline constexpr qt::DialogText kPrintMax{"Host.Print.Max", "Max"};
inline constexpr qt::DialogText kPrintLevel{"Host.Print.Level", "Access level"};
inline constexpr qt::DialogText kInfoTitle{"Host.Info.Title", "Information"};
inline constexpr qt::DialogText kInfoProject{"Host.Info.Project", "Project"};
inline constexpr qt::DialogText kInfoMachine{"Host.Info.Machine", "Machine"};
inline constexpr qt::DialogText kInfoUser{"Host.Info.User", "User"};
inline constexpr qt::DialogText kInfoNobody{"Host.Info.Nobody", "nobody logged in"};
inline constexpr qt::DialogText kInfoLevel{"Host.Info.Level", "Access level"};
inline constexpr qt::DialogText kInfoVariables{"Host.Info.Variables", "Variables"};
inline constexpr qt::DialogText kInfoConnected{"Host.Info.Connected", "connected"};
inline constexpr qt::DialogText kInfoNotConnected{"Host.Info.NotConnected", "not connected"};
inline constexpr qt::DialogText kInfoDatabase{"Host.Info.Database", "Preset database"};
inline constexpr qt::DialogText kInfoRows{"Host.Info.Rows", "%1 rows"};
inline constexpr qt::DialogText kInfoPanel{"Host.Info.Panel", "Panel"};
inline constexpr qt::DialogText kInfoVersion{"Host.Info.Version", "Program version"};
inline constexpr qt::DialogText kHelpTitle{"Host.Help.Title", "Help"};
inline constexpr qt::DialogText kHelpNone{"Host.Help.None", "This project has no help."};
inline constexpr qt::DialogText kAlarmsTitle{"Host.Alarms.Title", "Alarms"};
inline constexpr qt::DialogText kAlarmsState{"Host.Alarms.State", "State"};
inline constexpr qt::DialogText kAlarmsMachine{"Host.Alarms.Machine", "Machine · gauge"};
inline constexpr qt::DialogText kAlarmsValue{"Host.Alarms.Value", "Value"};
inline constexpr qt::DialogText kAlarmsHighest{"Host.Alarms.Highest", "Highest"};
inline constexpr qt::DialogText kAlarmsLimit{"Host.Alarms.Limit", "Limit"};
inline constexpr qt::DialogText kAlarmsFrom{"Host.Alarms.From", "From"};
inline constexpr qt::DialogText kAlarmsTo{"Host.Alarms.To", "To"};
inline constexpr qt::DialogText kAlarmsAckedBy{"Host.Alarms.AckedBy", "Acknowledged"};
inline constexpr qt::DialogText kAlarmsStateActive{"Host.Alarms.StateActive", "active, not acknowledged"};
inline constexpr qt::DialogText kAlarmsStateAcknowledged{"Host.Alarms.StateAcknowledged", "active, acknowledged"};
inline constexpr qt::DialogText kAlarmsStateCleared{"Host.Alarms.StateCleared", "cleared, not acknowledged"};
inline constexpr qt::DialogText kAlarmsStateNormal{"Host.Alarms.StateNormal", "cleared, acknowledged"};
inline constexpr qt::DialogText kAlarmsNoValue{"Host.Alarms.NoValue", "no value"};
inline constexpr qt::DialogText kAlarmsLimitUnknown{"Host.Alarms.LimitUnknown", "limit unknown"};
inline constexpr qt::DialogText kAlarmsAcknowledge{"Host.Alarms.Acknowledge", "Acknowledge"};
inline constexpr qt::DialogText kAlarmsAcknowledgeAll{"Host.Alarms.AcknowledgeAll", "Acknowledge all"};
inline constexpr qt::DialogText kAlarmsLogInToAck{"Host.Alarms.LogInToAck", "Log in to acknowledge alarms."};
inline constexpr qt::DialogText kAlarmsLevelToAck{"Host.Alarms.LevelToAck",
                                                  "Acknowledging alarms needs access level %1."};
inline constexpr qt::DialogText kAlarmsAckRefused{"Host.Alarms.AckRefused", "Not acknowledged: %1"};
inline constexpr qt::DialogText kAlarmsPickOne{"Host.Alarms.PickOne", "Pick an alarm first."};
inline constexpr qt::DialogText kAlarmsHistoryNotKept{"Host.Alarms.HistoryNotKept", "alarm history not kept"};
inline constexpr qt::DialogText kAlarmsMachinesUnknown{"Host.Alarms.MachinesUnknown",
                                                       "The machines cannot be read: %1"};
inline constexpr qt::DialogText kAlarmsHeader{"Host.Alarms.Header", "Alarm %1 · %2: %3 since %4"};
inline constexpr qt::DialogText kAlarmsFlood{"Host.Alarms.Flood", "Alarm flood: %1 alarms waiting since %2"};
inline constexpr qt::DialogText kAlarmsGaugeNumber{"Host.Alarms.GaugeNumber", "gauge %1"};
inline constexpr qt::DialogText kAlarmsNone{"Host.Alarms.None", "No alarms."};

// Every one of them, for the test that each language of the demo has them all.
inline constexpr qt::DialogText kAll[] = {
    kOK,
    kCancel,
    kClose,
    kYes,
    kNo,
    kLeave,
    kEditPending,
    kLevelNotSet,
    kWaitingForVariables,
    kAuditFailed,
    kLoginTitle,
    kLoginPin,
    kLoginWrong,
    kLoginChecking,
    kLoginLocked,
    kLoginUnlocked,
    kLoginUnavailable,
    kLoginNoUsers,
    kLoginPick,
    kLogoutDone,
    kLoginDone,
    kHeaderUser,
    kHeaderNobody,
    kAutoLogoutTitle,
    kAutoLogoutWarning,
    kAutoLogoutStay,
    kMachineTitle,
    kMachineFailed,
    kPrintDone,
    kPrintFailed,
    kPrintGauges,
    kPrintGauge,
    kPrintActual,
    kPrintSetpoint,
    kPrintLimit,
    kPrintMin,
    kPrintMax,
    kPrintLevel,
    kInfoTitle,
    kInfoProject,
    kInfoMachine,
    kInfoUser,
    kInfoNobody,
    kInfoLevel,
    kInfoVariables,
    kInfoConnected,
    kInfoNotConnected,
    kInfoDatabase,
    kInfoRows,
    kInfoPanel,
    kInfoVersion,
    kHelpTitle,
    kHelpNone,
    kAlarmsTitle,
    kAlarmsState,
    kAlarmsMachine,
    kAlarmsValue,
    kAlarmsHighest,
    kAlarmsLimit,
    kAlarmsFrom,
    kAlarmsTo,
    kAlarmsAckedBy,
    kAlarmsStateActive,
    kAlarmsStateAcknowledged,
    kAlarmsStateCleared,
    kAlarmsStateNormal,
    kAlarmsNoValue,
    kAlarmsLimitUnknown,
    kAlarmsAcknowledge,
    kAlarmsAcknowledgeAll,
    kAlarmsLogInToAck,
    kAlarmsLevelToAck,
    kAlarmsAckRefused,
    kAlarmsPickOne,
    kAlarmsHistoryNotKept,
    kAlarmsMachinesUnknown,
    kAlarmsHeader,
    kAlarmsFlood,
    kAlarmsGaugeNumber,
    kAlarmsNone,
};
}  // namespace host_texts

QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text);
QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text, const QString& argument);

}  // namespace pressidor::panel
