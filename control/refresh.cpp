#include "control/page_steps.h"
#include "control/pressidor.h"
#include "platform/element_changes.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

Value ReadVariable(HmiVariables& hmi, const std::string& name) {
  try {
    return hmi.Read(name);
  } catch (Failure& f) {
    // A service may say only that it is unreachable.
    if (f.description.find(name) == std::string::npos) f.description += " (reading '" + name + "')";
    throw;
  }
}

void SetMarker(Procedure& p, Children& c, const State& st, int k, int gauge) {
  // The value is read once: a setpoint that is no number (or a field that cannot be read) has no place on
  // either scale, so the marker shows as unavailable and the scale stays, where the rule's failed test would
  // have put the dial on the negative scale.
  double v = 0;
  const bool number = p([&] {
    try {
      v = ToDouble(c.sollwert(k).Value());
    } catch (Failure& f) {
      f.description += " (the setpoint of gauge " + DecimalText(gauge + 1) + ")";
      throw;
    }
  });
  if (!number) {
    p([&] { c.tacho(k).SetKeinWert(TachoWert::SollMarke); });
    return;
  }
  const bool negative_range = st.NegativeRange.at(gauge);
  p([&] { c.tacho(k).SetSollMarke(MarkerCode(v, negative_range)); });
}

std::int16_t MarkerCode(double v, bool negative_range) {
  if (v >= 0 && negative_range) return kNoMarker;
  if (v < 0 || negative_range) return RoundToInt16(v);
  return RoundToInt16(v + kPositiveMarkerOffset);
}

namespace {

// Puts element i of an array read this tick into the dial; an element that is missing or no 16-bit number is
// reported, naming the array and the gauge, and the dial shows that value as unavailable instead of the last
// number it had.
template <class Put, class None>
void PutElement(Procedure& p, const Value& array, const std::string& name, int i, Put put, None none) {
  std::int16_t v = 0;
  const bool number = p([&] {
    try {
      v = ToInt16(array.At(i));
    } catch (Failure& f) {
      f.description += " (element " + DecimalText(i) + " of '" + name + "', gauge " + DecimalText(i + 1) + ")";
      throw;
    }
  });
  if (number) {
    p([&] { put(v); });
  } else {
    p(none);
  }
}

}  // namespace

void Pressidor::Timer_Timer() noexcept {
  Procedure p{"Timer_Timer", errors()};
  State& st = state_;
  Children& c = children_;
  FollowWrite(p, true);
  const std::string actual_name = names::ActualArray(st.MachineName);
  const std::string limit_name = names::LimitArray(st.MachineName);
  Value setpoints, actual, limits;
  // A failed read is reported once, by the read, and the dials show no value for it rather than the last one:
  // a value the variables cannot give now (gone quiet, not connected) is no live value. The fields follow what
  // the HMI holds, whoever wrote it; a field the operator is editing keeps the edit, and a change made elsewhere
  // meanwhile is shown beside it.
  const bool have_setpoints = p([&] { setpoints = ReadVariable(hmi(), names::SetpointArray(st.MachineName)); });
  const bool have_actual = p([&] { actual = ReadVariable(hmi(), actual_name); });
  const bool have_limits = p([&] { limits = ReadVariable(hmi(), limit_name); });
  bool editing = st.Write.Outcome == WriteState::Sending;
  if (have_setpoints && !editing) editing = p.test([&] { return c.eingabemaske().Aktiv(); });
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    if (have_setpoints) FollowSetpoint(p, setpoints, k, i, editing);
    if (have_actual) {
      PutElement(
          p, actual, actual_name, i, [&](std::int16_t v) { c.tacho(k).SetIstwert(v); },
          [&] { c.tacho(k).SetKeinWert(TachoWert::Istwert); });
    } else {
      p([&] { c.tacho(k).SetKeinWert(TachoWert::Istwert); });
    }
    if (have_limits) {
      PutElement(
          p, limits, limit_name, i, [&](std::int16_t v) { c.tacho(k).SetGrenzwert(v); },
          [&] { c.tacho(k).SetKeinWert(TachoWert::Grenzwert); });
    } else {
      p([&] { c.tacho(k).SetKeinWert(TachoWert::Grenzwert); });
    }
    SetMarker(p, c, st, k, i);
  }
}

void Pressidor::FollowSetpoint(Procedure& p, const Value& setpoints, int k, int gauge, bool editing) {
  State& st = state_;
  Children& c = children_;
  p([&] {
    const Value& now = setpoints.At(gauge);
    Value& shown = st.ShownSetpoints.at(k - 1);
    Value& elsewhere = st.ChangedElsewhere.at(k - 1);
    if (SameValue(now, shown)) {
      elsewhere = Value();
      return;
    }
    if (editing || FieldChanged(c.sollwert(k).Value(), shown)) {
      elsewhere = now;
      return;
    }
    c.sollwert(k).SetValue(now);
    shown = now;
    elsewhere = Value();
  });
}

void Pressidor::SeiteWechseln() noexcept {
  Procedure p{"SeiteWechseln", errors()};
  State& st = state_;
  Children& c = children_;
  const std::string& res = g().ResolutionText;

  IniLesen();
  // Must precede the loop: it fills the fields SetMarker reads and SlotLimits, which goes by slot,
  // not by gauge. It also clears ValuesChanged.
  WerteLesen();
  p([&] { c.überschrift().SetTextKey(names::HeadingTextKey(st.ComponentName, st.MachineName)); });
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    p([&] {
      c.beschriftung(k).SetTextKey(names::GaugeCaptionTextKey(st.ComponentName, st.MachineName, st.PageOffset + k));
    });
    // The pair is set twice so that a new lower bound above the old upper one is not refused by the field.
    p([&] { c.sollwert(k).SetLowerLimit(NumberText(st.GaugeDefs.at(i).Min)); });
    p([&] { c.sollwert(k).SetUpperLimit(NumberText(st.GaugeDefs.at(i).Max)); });
    // Going from 0..100 to 200..400, the first lower bound of 200 lies above the old 100; by now
    // the upper bound is 400.
    p([&] { c.sollwert(k).SetLowerLimit(NumberText(st.GaugeDefs.at(i).Min)); });
    p([&] { c.sollwert(k).SetUpperLimit(NumberText(st.GaugeDefs.at(i).Max)); });
    p([&] { c.tacho(k).SetGrenzwert(st.SlotLimits.at(k - 1)); });
    SetMarker(p, c, st, k, i);
  }
  EingabeDarstellen(false);
  if (st.PageOffset == 0) {
    p([&] { c.fußzeile().SetTasteBild(5, names::PagingEmptyPicture(res)); });
    p([&] { c.fußzeile().SetTasteBild(6, names::PageDownPicture(res)); });
    p([&] { c.fußzeile().SetTasteFreigabe(5, false); });
    p([&] { c.fußzeile().SetTasteFreigabe(6, true); });
  } else {
    p([&] { c.fußzeile().SetTasteBild(5, names::PageUpPicture(res)); });
    p([&] { c.fußzeile().SetTasteBild(6, names::PagingEmptyPicture(res)); });
    p([&] { c.fußzeile().SetTasteFreigabe(5, true); });
    p([&] { c.fußzeile().SetTasteFreigabe(6, false); });
  }
}

}  // namespace pressidor
