/*
 * Pairs catalogue keys with English words as constants and declares the two HostText() functions
 * that turn such a pair into the words to show. A dialog hands over its catalogue and a constant;
 * the shorter form returns the text as it stands, the longer one puts an argument into it. kAll
 * repeats the constants so that a loop can visit them. A new text therefore goes into two places,
 * its own constant and kAll, or the loop passes it by.
 */
#pragma once
// The words of the panel's own dialogs and notices, by key from the project's text catalogue, with the English
// stand-in for a catalogue that lacks the key. "%1" in a text takes the argument, isolated as qt::Isolated does.

#include <QString>

#include "platform/qt/text_catalogue.h"

namespace pressidor::panel {

namespace host_texts {
// First the key, then the English. The key is what a catalogue is searched by, so renaming it
// loses the translations and brings back the English, while the English can be reworded without
// touching a catalogue. Being inline, each constant is one object for all sources that include
// this header.
inline constexpr qt::DialogText kOK{"Host.OK", "OK"};
inline constexpr qt::DialogText kCancel{"Host.Cancel", "Cancel"};
// On the closing button of both the alarm list and the help, so a change shows in both.
inline constexpr qt::DialogText kClose{"Host.Close", "Close"};
inline constexpr qt::DialogText kYes{"Host.Yes", "Yes"};
inline constexpr qt::DialogText kNo{"Host.No", "No"};
inline constexpr qt::DialogText kLeave{"Host.Leave", "Leave the panel?"};
inline constexpr qt::DialogText kEditPending{"Host.EditPending", "Accept or discard the changes first"};
inline constexpr qt::DialogText kLevelNotSet{"Host.LevelNotSet",
                                             "The access level could not be set. The page returns once it is."};
inline constexpr qt::DialogText kWaitingForVariables{"Host.WaitingForVariables", "waiting for the HMI variables"};
// The argument comes after the colon, as in the other texts that end in ": %1", so it should read
// well as the end of a sentence.
inline constexpr qt::DialogText kAuditFailed{"Host.AuditFailed", "The audit trail could not be written: %1"};
inline constexpr qt::DialogText kLoginTitle{"Host.Login.Title", "Log in"};
inline constexpr qt::DialogText kLoginPin{"Host.Login.Pin", "PIN"};
// The number stands in mid-sentence: 2 gives "Wrong PIN. 2 more tries before the lockout." A
// translation may move the marker but has to keep it, or the number is not shown.
inline constexpr qt::DialogText kLoginWrong{"Host.Login.Wrong", "Wrong PIN. %1 more tries before the lockout."};
// The ellipsis is a single character outside ASCII. HostText() converts with
// QString::fromStdString, which reads UTF-8, so this file has to stay in that encoding; the same
// goes for the middle dots and the arrow further down.
inline constexpr qt::DialogText kLoginChecking{"Host.Login.Checking", "Checking the PIN…"};
// The unit is part of the text, so the argument is a bare number of seconds: 30 gives "Locked for
// 30 s after too many wrong tries."
inline constexpr qt::DialogText kLoginLocked{"Host.Login.Locked", "Locked for %1 s after too many wrong tries."};
inline constexpr qt::DialogText kLoginUnlocked{"Host.Login.Unlocked", "The lock is over: try again."};
inline constexpr qt::DialogText kLoginUnavailable{"Host.Login.Unavailable", "The users cannot be read: %1"};
inline constexpr qt::DialogText kLoginNoUsers{"Host.Login.NoUsers", "No users are set up for this panel."};
inline constexpr qt::DialogText kLoginPick{"Host.Login.Pick", "Pick your name first."};
inline constexpr qt::DialogText kLogoutDone{"Host.Logout.Done", "Logged out."};
// Two markers, but HostText() takes one argument: with "Anna" it gives "Logged in: Anna, level
// %2", and the caller has to fill in the level with an arg() of its own.
inline constexpr qt::DialogText kLoginDone{"Host.Login.Done", "Logged in: %1, level %2"};
// The header's line of who is at the panel.
inline constexpr qt::DialogText kHeaderUser{"Host.Header.User", "%1, level %2"};
// Here %1 is the level, while in kHeaderUser it is the name and the level is %2, so the arguments
// of one do not fit the other.
inline constexpr qt::DialogText kHeaderNobody{"Host.Header.Nobody", "Not logged in, level %1"};
// The warning before an auto-logout.
inline constexpr qt::DialogText kAutoLogoutTitle{"Host.AutoLogout.Title", "Auto-logout"};
// The seconds are fixed once the text is made, so a countdown has to make it anew for each number
// shown.
inline constexpr qt::DialogText kAutoLogoutWarning{"Host.AutoLogout.Warning",
                                                   "No touch for a while: logging out in %1 s."};
inline constexpr qt::DialogText kAutoLogoutStay{"Host.AutoLogout.Stay", "Stay logged in"};
inline constexpr qt::DialogText kMachineTitle{"Host.Machine.Title", "Machine"};
inline constexpr qt::DialogText kMachineFailed{"Host.Machine.Failed", "The machine could not be changed: %1"};
inline constexpr qt::DialogText kPrintDone{"Host.Print.Done", "Printed to %1"};
inline constexpr qt::DialogText kPrintFailed{"Host.Print.Failed", "The print failed: %1"};
// The print's page of every gauge: its title (%1 the machine, %2 the unit) and its columns.
inline constexpr qt::DialogText kPrintGauges{"Host.Print.Gauges", "All gauges of machine %1, in %2"};
// The column heads from here to kPrintLevel take no argument, unlike the title above them with its
// two.
inline constexpr qt::DialogText kPrintGauge{"Host.Print.Gauge", "Gauge"};
inline constexpr qt::DialogText kPrintActual{"Host.Print.Actual", "Actual value"};
inline constexpr qt::DialogText kPrintSetpoint{"Host.Print.Setpoint", "Setpoint"};
// The same English as kAlarmsLimit and kTrendLimit under a key of its own, so a language can
// shorten the word for one place and leave the others alone. A changed wording has to be made in
// each of them.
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
// This and the next are whole phrases, so no language has to build the second by putting a word
// before the first.
inline constexpr qt::DialogText kInfoConnected{"Host.Info.Connected", "connected"};
inline constexpr qt::DialogText kInfoNotConnected{"Host.Info.NotConnected", "not connected"};
inline constexpr qt::DialogText kInfoDatabase{"Host.Info.Database", "Preset database"};
// Takes a count as its argument: 12 gives "12 rows".
inline constexpr qt::DialogText kInfoRows{"Host.Info.Rows", "%1 rows"};
inline constexpr qt::DialogText kInfoPanel{"Host.Info.Panel", "Panel"};
inline constexpr qt::DialogText kInfoVersion{"Host.Info.Version", "Program version"};
inline constexpr qt::DialogText kHelpTitle{"Host.Help.Title", "Help"};
// The help dialog shows this when it is given no file and also when the file cannot be opened, as
// plain text in place of the page.
inline constexpr qt::DialogText kHelpNone{"Host.Help.None", "This project has no help."};
inline constexpr qt::DialogText kAlarmsTitle{"Host.Alarms.Title", "Alarms"};
// From here to kAlarmsAckedBy the texts head the alarm list's columns, from first to last. The
// dialog names them one by one in that order, so moving a line here moves no column.
inline constexpr qt::DialogText kAlarmsState{"Host.Alarms.State", "State"};
// The middle dot is the one the alarm list puts between machine and gauge in each cell: machine
// "P3" and caption "Left" read "P3 · Left".
inline constexpr qt::DialogText kAlarmsMachine{"Host.Alarms.Machine", "Machine · gauge"};
inline constexpr qt::DialogText kAlarmsValue{"Host.Alarms.Value", "Value"};
inline constexpr qt::DialogText kAlarmsHighest{"Host.Alarms.Highest", "Highest"};
inline constexpr qt::DialogText kAlarmsLimit{"Host.Alarms.Limit", "Limit"};
inline constexpr qt::DialogText kAlarmsFrom{"Host.Alarms.From", "From"};
inline constexpr qt::DialogText kAlarmsTo{"Host.Alarms.To", "To"};
inline constexpr qt::DialogText kAlarmsAckedBy{"Host.Alarms.AckedBy", "Acknowledged"};
// The four state texts cover two separate questions, whether the alarm is still active and whether
// it has been acknowledged, so each has to answer both.
inline constexpr qt::DialogText kAlarmsStateActive{"Host.Alarms.StateActive", "active, not acknowledged"};
inline constexpr qt::DialogText kAlarmsStateAcknowledged{"Host.Alarms.StateAcknowledged", "active, acknowledged"};
inline constexpr qt::DialogText kAlarmsStateCleared{"Host.Alarms.StateCleared", "cleared, not acknowledged"};
// The alarm list starts from this text and replaces it for the other three states.
inline constexpr qt::DialogText kAlarmsStateNormal{"Host.Alarms.StateNormal", "cleared, acknowledged"};
// Stands in the state column for gauges that cannot be judged; the alarm list uses
// kAlarmsLimitUnknown for every trouble other than a missing value.
inline constexpr qt::DialogText kAlarmsNoValue{"Host.Alarms.NoValue", "no value"};
inline constexpr qt::DialogText kAlarmsLimitUnknown{"Host.Alarms.LimitUnknown", "limit unknown"};
inline constexpr qt::DialogText kAlarmsAcknowledge{"Host.Alarms.Acknowledge", "Acknowledge"};
inline constexpr qt::DialogText kAlarmsAcknowledgeAll{"Host.Alarms.AcknowledgeAll", "Acknowledge all"};
// Shown when nobody is logged in, and then in place of kAlarmsLevelToAck, which is for a user who
// is logged in but may not acknowledge.
inline constexpr qt::DialogText kAlarmsLogInToAck{"Host.Alarms.LogInToAck", "Log in to acknowledge alarms."};
// The argument is the level the alarm dialog was made with: 2 gives "Acknowledging alarms needs
// access level 2."
inline constexpr qt::DialogText kAlarmsLevelToAck{"Host.Alarms.LevelToAck",
                                                  "Acknowledging alarms needs access level %1."};
// The argument is the problem that came with the refusal; the alarm dialog keeps the finished
// sentence until the next try.
inline constexpr qt::DialogText kAlarmsAckRefused{"Host.Alarms.AckRefused", "Not acknowledged: %1"};
// The answer to an acknowledgement with no row picked, or with a row of gauges that have no value
// or limit.
inline constexpr qt::DialogText kAlarmsPickOne{"Host.Alarms.PickOne", "Pick an alarm first."};
// Has no marker: the alarm dialog adds a colon and the reason itself, and only when there is a
// reason.
inline constexpr qt::DialogText kAlarmsHistoryNotKept{"Host.Alarms.HistoryNotKept", "alarm history not kept"};
inline constexpr qt::DialogText kAlarmsMachinesUnknown{"Host.Alarms.MachinesUnknown",
                                                       "The machines cannot be read: %1"};
// Of the four markers HostText() fills %1 alone; %2 to %4 stay in the text until the caller
// replaces them.
inline constexpr qt::DialogText kAlarmsHeader{"Host.Alarms.Header", "Alarm %1 · %2: %3 since %4"};
// Two arguments, the number of alarms and the time, so here too %2 is left to the caller.
inline constexpr qt::DialogText kAlarmsFlood{"Host.Alarms.Flood", "Alarm flood: %1 alarms waiting since %2"};
inline constexpr qt::DialogText kAlarmsGaugeNumber{"Host.Alarms.GaugeNumber", "gauge %1"};
// Shown only when the table has no row at all; a gauge without a value makes a row and so keeps
// this text away.
inline constexpr qt::DialogText kAlarmsNone{"Host.Alarms.None", "No alarms."};
inline constexpr qt::DialogText kTrendTitle{"Host.Trend.Title", "Trend: %1"};
inline constexpr qt::DialogText kTrendGauge{"Host.Trend.Gauge", "gauge %1"};
// Only a label, like the four spans after it: nothing here ties it to a length of time, so code
// that offers the span has to keep the two in step.
inline constexpr qt::DialogText kTrendSpan10m{"Host.Trend.Span10m", "10 min"};
inline constexpr qt::DialogText kTrendSpan1h{"Host.Trend.Span1h", "1 h"};
inline constexpr qt::DialogText kTrendSpan8h{"Host.Trend.Span8h", "8 h"};
inline constexpr qt::DialogText kTrendSpan24h{"Host.Trend.Span24h", "24 h"};
inline constexpr qt::DialogText kTrendSpan7d{"Host.Trend.Span7d", "7 days"};
inline constexpr qt::DialogText kTrendNow{"Host.Trend.Now", "Now"};
inline constexpr qt::DialogText kTrendMin{"Host.Trend.Min", "Min"};
inline constexpr qt::DialogText kTrendAverage{"Host.Trend.Average", "Avg"};
inline constexpr qt::DialogText kTrendMax{"Host.Trend.Max", "Max"};
inline constexpr qt::DialogText kTrendActual{"Host.Trend.Actual", "Actual"};
inline constexpr qt::DialogText kTrendSetpoint{"Host.Trend.Setpoint", "Setpoint"};
inline constexpr qt::DialogText kTrendLimit{"Host.Trend.Limit", "Limit"};
inline constexpr qt::DialogText kTrendBounds{"Host.Trend.Bounds", "Bounds"};
inline constexpr qt::DialogText kTrendNoValues{"Host.Trend.NoValues", "No values in this span"};
// Unlike kAlarmsHistoryNotKept this has the colon and the marker inside, so an empty reason would
// leave the sentence ending in a bare colon.
inline constexpr qt::DialogText kTrendNotKept{"Host.Trend.NotKept", "History not kept: %1"};
inline constexpr qt::DialogText kTrendChanges{"Host.Trend.Changes", "Changes of this gauge"};
inline constexpr qt::DialogText kTrendTime{"Host.Trend.Time", "Time"};
inline constexpr qt::DialogText kTrendChange{"Host.Trend.Change", "Change"};
inline constexpr qt::DialogText kTrendBy{"Host.Trend.By", "By"};
inline constexpr qt::DialogText kTrendOutcome{"Host.Trend.Outcome", "Outcome"};
// Begins in lower case, as does the next, so both fit after other words: 3 gives "level 3".
inline constexpr qt::DialogText kTrendLevelOf{"Host.Trend.LevelOf", "level %1"};
inline constexpr qt::DialogText kTrendPanelOf{"Host.Trend.PanelOf", "panel %1"};
inline constexpr qt::DialogText kTrendNameHidden{"Host.Trend.NameHidden", "name not shown"};
inline constexpr qt::DialogText kTrendDone{"Host.Trend.Done", "done"};
inline constexpr qt::DialogText kTrendRefused{"Host.Trend.Refused", "refused"};
inline constexpr qt::DialogText kTrendConflict{"Host.Trend.Conflict", "changed elsewhere first"};
inline constexpr qt::DialogText kTrendNotConfirmed{"Host.Trend.NotConfirmed", "not confirmed"};
// Says that nothing was recorded, which is a different statement from kTrendNotConfirmed; a
// translation has to keep the two apart.
inline constexpr qt::DialogText kTrendNoOutcome{"Host.Trend.NoOutcome", "no outcome recorded"};
inline constexpr qt::DialogText kTrendUnreadable{"Host.Trend.Unreadable", "The audit trail cannot be read: %1"};
inline constexpr qt::DialogText kTrendAllGauges{"Host.Trend.AllGauges", "All gauges"};
inline constexpr qt::DialogText kTrendTrail{"Host.Trend.Trail", "Audit trail"};
inline constexpr qt::DialogText kTrendPrint{"Host.Trend.Print", "Print"};
inline constexpr qt::DialogText kTrendGaugesTitle{"Host.Trend.GaugesTitle", "Trends of machine %1"};
inline constexpr qt::DialogText kTrailTitle{"Host.Trail.Title", "Audit trail of the project"};
inline constexpr qt::DialogText kTrailMachine{"Host.Trail.Machine", "Machine"};
inline constexpr qt::DialogText kTrailGauge{"Host.Trail.Gauge", "Gauge"};
inline constexpr qt::DialogText kTrailUser{"Host.Trail.User", "User"};
inline constexpr qt::DialogText kTrailSince{"Host.Trail.Since", "Since"};
inline constexpr qt::DialogText kTrailAll{"Host.Trail.All", "all"};
inline constexpr qt::DialogText kTrailEvent{"Host.Trail.Event", "Event"};
inline constexpr qt::DialogText kTrailValues{"Host.Trail.Values", "Old → new"};
inline constexpr qt::DialogText kTrailLevel{"Host.Trail.Level", "Level"};
inline constexpr qt::DialogText kTrailPanel{"Host.Trail.Panel", "Panel"};
inline constexpr qt::DialogText kTrailDetail{"Host.Trail.Detail", "Phase and detail"};
inline constexpr qt::DialogText kTrailOlder{"Host.Trail.Older", "Older entries"};
inline constexpr qt::DialogText kTrailLogin{"Host.Trail.Login", "Login"};
inline constexpr qt::DialogText kTrailLoginFailed{"Host.Trail.LoginFailed", "Failed login"};
inline constexpr qt::DialogText kTrailLogout{"Host.Trail.Logout", "Logout"};
inline constexpr qt::DialogText kTrailAutoLogout{"Host.Trail.AutoLogout", "Auto-logout"};
inline constexpr qt::DialogText kTrailMachineChange{"Host.Trail.MachineChange", "Machine change"};
inline constexpr qt::DialogText kTrailAlarmAck{"Host.Trail.AlarmAck", "Alarm acknowledged"};
// Key and English differ in wording here; the catalogue goes by the key alone.
inline constexpr qt::DialogText kTrailGenesis{"Host.Trail.Genesis", "Trail begun"};
inline constexpr qt::DialogText kTrailPanelStarted{"Host.Trail.PanelStarted", "Panel started"};
inline constexpr qt::DialogText kTrailBroken{"Host.Trail.Broken", "Trail found broken"};
inline constexpr qt::DialogText kTrailAccepted{"Host.Trail.Accepted", "Trail accepted"};
// New texts belong above the array that follows, since it names each constant and C++ needs them
// declared first. The array holds copies, so an entry is compared by what it contains, not by its
// address.
inline constexpr qt::DialogText kTrailIntent{"Host.Trail.Intent", "intent"};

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
    kTrendTitle,
    kTrendGauge,
    kTrendSpan10m,
    kTrendSpan1h,
    kTrendSpan8h,
    kTrendSpan24h,
    kTrendSpan7d,
    kTrendNow,
    kTrendMin,
    kTrendAverage,
    kTrendMax,
    kTrendActual,
    kTrendSetpoint,
    kTrendLimit,
    kTrendBounds,
    kTrendNoValues,
    kTrendNotKept,
    kTrendChanges,
    kTrendTime,
    kTrendChange,
    kTrendBy,
    kTrendOutcome,
    kTrendLevelOf,
    kTrendPanelOf,
    kTrendNameHidden,
    kTrendDone,
    kTrendRefused,
    kTrendConflict,
    kTrendNotConfirmed,
    kTrendNoOutcome,
    kTrendUnreadable,
    kTrendAllGauges,
    kTrendTrail,
    kTrendPrint,
    kTrendGaugesTitle,
    kTrailTitle,
    kTrailMachine,
    kTrailGauge,
    kTrailUser,
    kTrailSince,
    kTrailAll,
    kTrailEvent,
    kTrailValues,
    kTrailLevel,
    kTrailPanel,
    kTrailDetail,
    kTrailOlder,
    kTrailLogin,
    kTrailLoginFailed,
    kTrailLogout,
    kTrailAutoLogout,
    kTrailMachineChange,
    kTrailAlarmAck,
    kTrailGenesis,
    kTrailPanelStarted,
    kTrailBroken,
    kTrailAccepted,
    kTrailIntent,
};
}  // namespace host_texts

// Returns the text with any "%1" still in it, so it suits texts without a marker or callers that
// fill the markers themselves.
QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text);
// Fills the lowest marker and leaves the others. The argument is a QString, so a number is
// converted first, as the alarm dialog does with QString::number(). A text without a marker comes
// back without the argument, and Qt logs a warning.
QString HostText(const qt::TextCatalogue& texts, const qt::DialogText& text, const QString& argument);

}  // namespace pressidor::panel
