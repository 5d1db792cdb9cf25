#pragma once
// The gauge page component: one instance per screen. Every public member is a
// procedure of the component; none throws and none returns a status.

#include <cstdint>

#include "control/child_event.h"
#include "control/children.h"
#include "control/module.h"
#include "control/state.h"
#include "platform/child_factory.h"
#include "platform/container.h"

namespace pressidor {

class Procedure;

class Pressidor {
 public:
  // Creates the children from the design layout; start-up runs with UserControl_Initialize.
  Pressidor(Module& module, Container& container, ChildFactory& factory);
  Pressidor(const Pressidor&) = delete;
  Pressidor& operator=(const Pressidor&) = delete;

  // Runs the event's handler.
  void Raise(const ChildEvent& e) noexcept;

  // Lifecycle.
  void UserControl_Initialize() noexcept;
  void UserControl_Resize() noexcept;
  void UserControl_Show() noexcept;
  void UserControl_Terminate() noexcept;

  // The public methods.
  void FußzeileFreigabe(bool Freigabe) noexcept;
  void Rahmen(const Value& x1, const Value& y1, const Value& x2, std::int16_t y2) noexcept;
  void IniLesen() noexcept;
  void IniSchreiben() noexcept;
  void EingabeDarstellen(bool MitGruen) noexcept;
  void WerteLesen() noexcept;
  void WerteSchreiben() noexcept;
  void SeiteWechseln() noexcept;

  // Event handlers.
  void Timer_Timer() noexcept;
  void Sollwert_MouseDown(std::int16_t Index, std::int16_t Button = 0, std::int16_t Shift = 0, float X = 0,
                          float Y = 0) noexcept;
  void Einheit_MouseDown(std::int16_t Index, std::int16_t Button = 0, std::int16_t Shift = 0, float X = 0,
                         float Y = 0) noexcept;
  void BeschriftungGrenzwert_MouseDown(std::int16_t Index, std::int16_t Button = 0, std::int16_t Shift = 0, float X = 0,
                                       float Y = 0) noexcept;
  void Eingabemaske_EingabeAenderung() noexcept;
  void Eingabemaske_Eingabefertig() noexcept;
  void IniEingabe_EingabeFertig() noexcept;
  void IniEingabe_LostFocus() noexcept;
  void Fußzeile_TasteClick(std::int16_t Taste) noexcept;
  // The variables may have answered a setpoint change the page sent: the site asks while one is on its way, the
  // timer on every tick.
  void Variablen_Quittung() noexcept;

  const State& state() const { return state_; }
  Children& children() { return children_; }
  Module& module() { return module_; }

 private:
  // The steps several procedures share are in control/page_steps.h; these two run procedures of their own.
  // The service-mode branch of a click on a setpoint field.
  void OpenBoundsDialog(Procedure& p, std::int16_t index);
  // WerteSchreiben: sends what the operator changed; its answer is taken at once when it is there already, else
  // by FollowWrite later. True when the change was confirmed at once, for key 10 to signal it; with signal, a
  // later confirmation signals it by itself.
  bool WriteValues(bool signal) noexcept;
  // Takes the answer to the change on its way, or not confirmed, when there is one; tick: a timer tick, which
  // also counts how long the page has waited.
  void FollowWrite(Procedure& p, bool tick);
  // The change stands as `stands` holds it: fields, markers and footer as after an accept, the signal when asked.
  // False when a field the operator changed since keeps the edit pending.
  bool ConcludeWrite(Procedure& p, const Value& stands, bool signal);
  // The refresh's step for slot k's setpoint field: it follows the HMI's value unless the slot is being edited.
  void FollowSetpoint(Procedure& p, const Value& setpoints, int k, int gauge, bool editing);

  MGlobal& g() { return module_.global; }
  ErrorReporting& errors() { return module_.global.errors; }
  HmiVariables& hmi() { return module_.global.platform.variables; }

  Module& module_;
  Container& container_;
  Children children_;
  State state_;
  // This page opened the bounds dialog for EditSlot and the dialog has not finished since: only then may its
  // values be taken.
  bool bounds_dialog_open_ = false;
  // This page opened the input mask and it has not reported the end of the entry since.
  bool entry_open_ = false;
};

}  // namespace pressidor
