#pragma once
// The words of the panel's own dialogs and notices, by key from the project's text catalogue, with the English
// stand-in for a catalogue that lacks the key. "%1" in a text takes the argument.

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
inline constexpr qt::DialogText kLoginUnavailable{"Host.Login.Unavailable", "The users cannot be read: %1"};
inline constexpr qt::DialogText kLoginNoUsers{"Host.Login.NoUsers", "No users are set up for this panel."};
inline constexpr qt::DialogText kLoginPick{"Host.Login.Pick", "Pick your name first."};
inline constexpr qt::DialogText kLogoutDone{"Host.Logout.Done", "Logged out."};
inline constexpr qt::DialogText kMachineTitle{"Host.Machine.Title", "Machine"};
inline constexpr qt::DialogText kMachineFailed{"Host.Machine.Failed", "The machine could not be changed: %1"};
inline constexpr qt::DialogText kPrintDone{"Host.Print.Done", "Printed to %1"};
inline constexpr qt::DialogText kPrintFailed{"Host.Print.Failed", "The print failed: %1"};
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
inline constexpr qt::DialogText kAlarmsActive{"Host.Alarms.Active", "Above their limit now"};
inline constexpr qt::DialogText kAlarmsEvents{"Host.Alarms.Events", "Limit events of this run"};
inline constexpr qt::DialogText kAlarmsGauge{"Host.Alarms.Gauge", "Gauge"};
inline constexpr qt::DialogText kAlarmsValue{"Host.Alarms.Value", "Value"};
inline constexpr qt::DialogText kAlarmsHighest{"Host.Alarms.Highest", "Highest"};
inline constexpr qt::DialogText kAlarmsLimit{"Host.Alarms.Limit", "Limit"};
inline constexpr qt::DialogText kAlarmsSince{"Host.Alarms.Since", "Since"};
inline constexpr qt::DialogText kAlarmsFrom{"Host.Alarms.From", "From"};
inline constexpr qt::DialogText kAlarmsTo{"Host.Alarms.To", "To"};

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
    kLoginUnavailable,
    kLoginNoUsers,
    kLoginPick,
    kLogoutDone,
    kMachineTitle,
    kMachineFailed,
    kPrintDone,
    kPrintFailed,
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
    kAlarmsActive,
    kAlarmsEvents,
    kAlarmsGauge,
    kAlarmsValue,
    kAlarmsHighest,
    kAlarmsLimit,
    kAlarmsSince,
    kAlarmsFrom,
    kAlarmsTo,
};
}  // namespace host_texts

QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text);
QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text, const QString& argument);

}  // namespace pressidor::panel
