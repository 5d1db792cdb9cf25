/*
 * Keeps the page's four dials in step with the HMI. The timer handler fetches the actual and limit
 * arrays and leaves the setpoint fields alone; a page change, with PageOffset already set, reloads
 * the values, then sets captions, bounds and paging keys. Both place markers through SetMarker,
 * which reads the field on the page and not the HMI, so a pending edit shows on the dial.
 */
#include "control/page_steps.h"
#include "control/pressidor.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

// k counts slots from 1, gauge indexes NegativeRange from 0. With the flag set, a setpoint of 20
// gets kNoMarker and -20 a marker at -20; with it clear, -20 is still placed as it is, while 20
// has kPositiveMarkerOffset added and is rounded.
void SetMarker(Procedure& p, Children& c, const State& st, int k, int gauge) {
  // The field's value is read afresh for every test, as the dial may have been edited in between.
  if (p.test([&] { return ToDouble(c.sollwert(k).Value()) >= 0 && st.NegativeRange.at(gauge); })) {
    p([&] { c.tacho(k).SetSollMarke(kNoMarker); });
  } else if (p.test([&] { return ToDouble(c.sollwert(k).Value()) < 0 || st.NegativeRange.at(gauge); })) {
    p([&] { c.tacho(k).SetSollMarke(ToInt16(c.sollwert(k).Value())); });
  } else {
    p([&] { c.tacho(k).SetSollMarke(RoundToInt16(ToDouble(c.sollwert(k).Value()) + kPositiveMarkerOffset)); });
  }
}

void Pressidor::Timer_Timer() noexcept {
  Procedure p{"Timer_Timer", errors()};
  Children& c = children_;
  Value actual, limits;
  p([&] { actual = hmi().Read(names::ActualArray(state_.MachineName)); });
  p([&] { limits = hmi().Read(names::LimitArray(state_.MachineName)); });
  for (int k = 1; k <= kSlots; ++k) {
    const int i = state_.PageOffset + k - 1;
    p([&] { c.tacho(k).SetIstwert(ToInt16(actual.At(i))); });
    p([&] { c.tacho(k).SetGrenzwert(ToInt16(limits.At(i))); });
    SetMarker(p, c, state_, k, i);
  }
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
