#pragma once
// The gauge page component: one instance per screen. Every public member is a
// procedure of the component; none throws and none returns a status.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "control/child_event.h"
#include "control/module.h"
#include "platform/child_factory.h"
#include "platform/container.h"
#include "storage/preset_def.h"

namespace pressidor {

class Procedure;

inline constexpr int kGauges = 8;
inline constexpr int kSlots = 4;
inline constexpr int kFooterKeys = 11;

struct FooterKey {
  std::string Picture;  // project picture name shown on the key
  bool InUse = false;   // the key has a function on this machine
};

// Instance state, in its classic order.
struct State {
  std::array<PresetDef, kGauges> GaugeDefs{};
  std::array<FooterKey, 10> FooterKeys{};
  bool ValuesChanged = false;
  bool ServiceMode = false;
  bool ConfirmPending = false;
  std::int16_t CurrentMachine = 0;
  std::string MachineName;
  std::int16_t EditSlot = 0;
  std::array<Colour, kFooterKeys> KeyColours{};
  std::uint8_t PageOffset = 0;
  std::int16_t PasswordLevel = 0;
  bool EntryPermitted = false;
  std::string ComponentName;
  std::array<bool, kGauges> NegativeRange{};
  std::array<std::int16_t, kGauges> SlotLimits{};
};

// The children the instance owns. Accessors fail 9 for an index outside the array and 424 for a child
// that could not be created.
class Children {
 public:
  Tacho& tacho(int k);
  Sollwert& sollwert(int k);
  LanguageLabel& einheit(int k);
  LanguageLabel& beschriftung(int k);
  LanguageLabel& beschriftungGrenzwert(int k);
  Feld& feld(int k);
  Header& header();
  LanguageLabel& überschrift();
  Fußzeile& fußzeile();
  Eingabemaske& eingabemaske();
  IniEingabe& iniEingabe();
  LanguageSelector& vwLanguage();

  // Every child by its full design name ("Tacho(1)", "Fußzeile"), nullptr when unknown or not created.
  Child* Find(const std::string& full_name);

 private:
  friend class Pressidor;
  std::array<std::unique_ptr<Tacho>, kSlots> tacho_;
  std::array<std::unique_ptr<Sollwert>, kSlots> sollwert_;
  std::array<std::unique_ptr<LanguageLabel>, kSlots> einheit_, beschriftung_, beschriftungGrenzwert_;
  std::array<std::unique_ptr<Feld>, 3> feld_;
  std::unique_ptr<Header> header_;
  std::unique_ptr<LanguageLabel> überschrift_;
  std::unique_ptr<Fußzeile> fußzeile_;
  std::unique_ptr<Eingabemaske> eingabemaske_;
  std::unique_ptr<IniEingabe> iniEingabe_;
  std::unique_ptr<LanguageSelector> vwLanguage_;
};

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

  const State& state() const { return state_; }
  Children& children() { return children_; }
  Module& module() { return module_; }

 private:
  MGlobal& g() { return module_.global; }
  ErrorReporting& errors() { return module_.global.errors; }
  HmiVariables& hmi() { return module_.global.platform.variables; }

  // The setpoint marker rule for field k (1 to 4) and gauge index i, as statements of procedure p.
  void SetMarker(Procedure& p, int k, int gauge);
  // The first steps of WerteLesen and WerteSchreiben.
  void ResetFooter(Procedure& p);
  // Opens a dialog over the column opposite the clicked slot (left edge in twips).
  void PlaceDialog(Procedure& p, Child& dialog, int index);
  // Whether the operator may edit the gauge shown in slot 1 to 4; false when it cannot be told.
  bool MayEdit(int slot) noexcept;
  // The dialogs' and fields' state tests; each reads every flag it names and fails when one read fails.
  bool NeitherDialogOpen();
  bool MaskClosedAndFieldEnabled(std::int16_t index);
  // Whether bounds and access levels may be edited: service mode at level 5.
  bool MayEditBounds() const noexcept;
  // The service-mode branch of a click on a setpoint field.
  void OpenBoundsDialog(Procedure& p, std::int16_t index);
  // Keys 10 and 11 armed for a pending change.
  void ArmConfirmKeys(Procedure& p);
  // WerteSchreiben; true when the setpoint array reached the HMI.
  bool WriteValues() noexcept;
  // After a write-back that reached nothing: the edit stays pending.
  bool KeepPendingEdit(Procedure& p);

  Module& module_;
  Container& container_;
  Children children_;
  State state_;
};

}  // namespace pressidor
