#pragma once
// Steps and state tests that several procedures share. A step runs its statements through the calling
// procedure's p, so a failure is reported under that procedure's name.

#include <cstdint>
#include <string>

#include "control/children.h"
#include "control/state.h"
#include "platform/hmi_variables.h"
#include "services/mglobal.h"

namespace pressidor {

class Procedure;

// Reads an HMI variable; a failure whose description does not name the variable is made to, so that the one
// report of a failed read says which it was.
Value ReadVariable(HmiVariables& hmi, const std::string& name);
// The setpoint marker rule for slot k (1 to 4) showing gauge (0 to 7); a setpoint that is no number shows its
// marker as unavailable.
void SetMarker(Procedure& p, Children& c, const State& st, int k, int gauge);
// The rule's marker code for a setpoint that is a number: kNoMarker for one of 0 or more on a negative-range
// gauge, the value on the negative scale, else the value + kPositiveMarkerOffset. Fails 6 when the code does not
// fit 16 bits.
std::int16_t MarkerCode(double setpoint, bool negative_range);
// The first steps of WerteLesen and WerteSchreiben: key 10 idle with the machine's own text, key 11 Exit.
void ResetFooter(Procedure& p, Children& c, State& st, const MGlobal& g);
// Opens a dialog over the column opposite the clicked slot (left edge in twips).
void PlaceDialog(Procedure& p, const MGlobal& g, Child& dialog, int index);
// Keys 10 and 11 armed for a pending change.
void ArmConfirmKeys(Procedure& p, Children& c, State& st);
// After a write-back that reached nothing: the edit stays pending. Always false.
bool KeepPendingEdit(Procedure& p, Children& c, State& st);
// Writes 1 to the machine's change signal: setpoints were accepted and confirmed.
void WriteChangeSignal(Procedure& p, HmiVariables& hmi, const State& st);
// Whether a field's value differs from what the page last put there, compared as numbers; a value that does not
// convert counts as changed.
bool FieldChanged(const Value& field, const Value& shown) noexcept;

// Whether the operator may edit the gauge shown in slot 1 to 4: its preset was loaded whole and the operator's
// level reaches its own; false when it cannot be told.
bool MayEdit(const State& st, int slot) noexcept;
// Whether the bounds and access level of the gauge shown in slot 1 to 4 may be edited: service mode at level 5,
// on a gauge whose preset was loaded whole; false when it cannot be told.
bool MayEditBounds(const State& st, int slot) noexcept;
// Why bounds cannot stand for a gauge whose range is abs_min to abs_max ("the bounds 5 to 2000 lie outside the
// gauge's range 0 to 1000"): not finite, Min above Max, or outside the range; "" when they can.
std::string BoundsProblem(double min, double max, double abs_min, double abs_max);
// The dialogs' and fields' state tests; each reads every flag it names, as a classic And does (procedure.h),
// and fails when one read fails.
bool NeitherDialogOpen(Children& c);
bool MaskClosedAndFieldEnabled(Children& c, std::int16_t index);

}  // namespace pressidor
