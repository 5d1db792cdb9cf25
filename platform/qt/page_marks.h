#pragma once
// What the site marks on the page from the page's state, after every event and tick, beside what the page sets
// on its children itself: on a dial whose setpoint was changed but not yet sent, the setpoint the HMI holds
// (solid) beside the pending one (hollow); key 10 idle while there is no change to accept; the banner over the
// heading while service mode is on.

#include <QString>
#include <memory>
#include <optional>

#include "control/state.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

class PressidorWidget;

class PageMarks {
 public:
  PageMarks(PressidorWidget& page, const TextCatalogue& texts);
  ~PageMarks();

  void Follow(const State& state);
  // The banner's text while it shows; empty otherwise.
  QString Banner() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> s_;
};

// The setpoint the HMI holds for slot k (what the page showed, or what another writer set since) while the field
// shows a change not yet sent or confirmed, as a marker code; nullopt while the slot has no such change or either
// value is no number.
std::optional<std::int16_t> HeldMarkerCode(const State& state, int slot, const pressidor::Value& field);

}  // namespace pressidor::qt
