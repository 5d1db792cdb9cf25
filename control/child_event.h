#pragma once
// The events the page handles, as its container delivers them.

#include <cstdint>

namespace pressidor {

// One kind per handler, named as the handler is; Pressidor::Raise runs it. A producer names the kind,
// so a misspelt event does not compile.
enum class EventKind : std::uint8_t {
  UserControl_Initialize,
  UserControl_Resize,
  UserControl_Show,
  UserControl_Terminate,
  Timer_Timer,
  Sollwert_MouseDown,
  Einheit_MouseDown,
  BeschriftungGrenzwert_MouseDown,
  Eingabemaske_EingabeAenderung,
  Eingabemaske_Eingabefertig,
  IniEingabe_EingabeFertig,
  IniEingabe_LostFocus,
  Fußzeile_TasteClick,
  Variablen_Quittung,
};

// An event of the component itself or of one of its children, with the handler's arguments.
struct ChildEvent {
  // A kind alone is an event without arguments: Raise(EventKind::Timer_Timer).
  ChildEvent(EventKind k) : kind(k) {}

  EventKind kind;
  std::int16_t index = 0;  // element of a control array (MouseDown)
  std::int16_t button = 0, shift = 0;
  float x = 0, y = 0;    // MouseDown, twips
  std::int16_t key = 0;  // TasteClick's key number
};

}  // namespace pressidor
