#include "control/page_steps.h"
#include "control/pressidor.h"
#include "services/names.h"
#include "services/procedure.h"

namespace pressidor {

void ResetFooter(Procedure& p, Children& c, State& st, const MGlobal& g) {
  st.ValuesChanged = false;
  p([&] { c.fußzeile().SetTasteFarbe(10, kPageGrey); });
  p([&] { c.fußzeile().SetTasteFreigabe(10, false); });
  st.KeyColours.at(9) = kPageGrey;
  p([&] { c.fußzeile().SetTasteBild(10, st.FooterKeys.at(9).Picture); });
  p([&] { c.fußzeile().SetTasteBild(11, names::ExitPicture(g.ResolutionText)); });
  p([&] { c.fußzeile().SetTasteTextNr(10, RoundToInt16(names::KeyTextNumber(st.CurrentMachine, 10))); });
  p([&] { c.fußzeile().SetTasteTextNr(11, RoundToInt16(names::KeyTextNumber(st.CurrentMachine, 11))); });
}

void Pressidor::WerteLesen() noexcept {
  Procedure p{"WerteLesen", errors()};
  State& st = state_;
  Children& c = children_;
  ResetFooter(p, c, st, g());
  Value setpoints, limits;
  // A failed read is reported once, by the read; the fields and limits that need its array keep theirs.
  const bool have_setpoints = p([&] { setpoints = ReadVariable(hmi(), names::SetpointArray(st.MachineName)); });
  const bool have_limits = p([&] { limits = ReadVariable(hmi(), names::LimitArray(st.MachineName)); });
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    if (have_setpoints) {
      p([&] {
        c.sollwert(k).SetValue(setpoints.At(i));
        st.ShownSetpoints.at(k - 1) = setpoints.At(i);
      });
    }
    if (have_limits) p([&] { st.SlotLimits.at(k - 1) = ToInt16(limits.At(i)); });
  }
  // The edit is gone: nothing of it stands beside the fields any more. A change still on its way keeps its
  // answer's say over the keys, and one not confirmed is still watched for the notice that it arrived.
  st.ChangedElsewhere = {};
  st.Write.ConflictNow = {};
  st.Write.ConflictBy = {};
  if (st.Write.Outcome != WriteState::Sending) st.Write.Outcome = WriteState::None;
  EingabeDarstellen(false);
  FußzeileFreigabe(true);
}

void Pressidor::WerteSchreiben() noexcept { WriteValues(false); }

namespace {

// How many ticks a change may stay unanswered before the page stops waiting for it, should the variables never
// give it up themselves.
constexpr int kTicksToWait = 30;

}  // namespace

bool Pressidor::WriteValues(bool signal) noexcept {
  Procedure p{"WerteSchreiben", errors()};
  State& st = state_;
  Children& c = children_;
  // One change at a time: the answer to the one on its way decides what the fields hold.
  if (st.Write.Outcome == WriteState::Sending) return false;
  const bool pending = st.ValuesChanged;
  // Nothing was sent: a pending edit stays pending; without one the page is left as usual, not armed for an
  // edit that does not exist.
  auto not_sent = [&] {
    ResetFooter(p, c, st, g());
    if (pending) return KeepPendingEdit(p, c, st);
    EingabeDarstellen(false);
    FußzeileFreigabe(true);
    return false;
  };
  Value setpoints;
  const std::string name = names::SetpointArray(st.MachineName);
  const bool have_array = p([&] {
    setpoints = ReadVariable(hmi(), name);
    if (!setpoints.IsArray()) Fail(ErrorNumber::TypeMismatch, "The setpoint array " + name + " is no array");
    // The page's four elements or nothing: a shorter array is never written in part.
    const std::size_t needed = st.PageOffset + static_cast<std::size_t>(kSlots);
    if (setpoints.Elements().size() < needed)
      Fail(ErrorNumber::SubscriptOutOfRange,
           "The setpoint array " + name + " has " +
               DecimalText(static_cast<std::int64_t>(setpoints.Elements().size())) + " elements, the page needs " +
               DecimalText(static_cast<std::int64_t>(needed)) + "; nothing is written");
  });
  if (!have_array) return not_sent();
  // Only what was changed here, on a gauge the operator may edit, is asked for, each with the value the operator
  // saw: no other writer's element is touched, and one changed since the page showed it is a conflict. A field
  // of such a gauge that cannot be read may hold an edit that cannot be taken, so then nothing is sent.
  SetpointWrite write;
  write.Machine = st.MachineName;
  write.PageOffset = st.PageOffset;
  std::vector<ElementChange> changes;
  bool every_field = true;
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    if (!MayEdit(st, k)) continue;
    const bool read = p([&] {
      const Value field = c.sollwert(k).Value();
      if (!FieldChanged(field, st.ShownSetpoints.at(k - 1))) return;
      changes.push_back({static_cast<std::size_t>(i), st.ShownSetpoints.at(k - 1), field});
      write.Sent.at(k - 1) = field;
    });
    every_field = every_field && read;
  }
  if (!every_field) return not_sent();
  st.Write = write;
  if (changes.empty()) {
    st.Write.Outcome = WriteState::Done;
    return ConcludeWrite(p, setpoints, false);
  }
  const bool sent = p([&] { st.Write.Ticket = hmi().ChangeElements(name, changes); });
  if (!sent) {
    st.Write.Outcome = WriteState::Refused;
    return not_sent();
  }
  // Until the answer comes, neither key may act on an edit whose fate is open.
  st.Write.Outcome = WriteState::Sending;
  p([&] { c.fußzeile().SetTasteFreigabe(10, false); });
  p([&] { c.fußzeile().SetTasteFreigabe(11, false); });
  // Answered at once (the in-process store): the caller signals. Answered later: the follow-up does.
  FollowWrite(p, false);
  if (st.Write.Outcome == WriteState::Done) return true;
  st.Write.Signal = signal;
  return false;
}

void Pressidor::Variablen_Quittung() noexcept {
  Procedure p{"Variablen_Quittung", errors()};
  FollowWrite(p, false);
}

void Pressidor::FollowWrite(Procedure& p, bool tick) {
  State& st = state_;
  Children& c = children_;
  SetpointWrite& w = st.Write;
  if (w.Ticket == 0) return;
  using Answer = WriteOutcome::State;
  const WriteOutcome o = hmi().Outcome(w.Ticket);
  const bool sending = w.Outcome == WriteState::Sending;
  if (o.state == Answer::Waiting && !(sending && tick && ++w.TicksWaited > kTicksToWait)) return;
  // A late answer finds the page as the operator has left it: it acts on the fields only while the same edit is
  // pending on the same page, and not under an open dialog.
  const bool here = w.Machine == st.MachineName && w.PageOffset == st.PageOffset && st.ValuesChanged;
  if (!sending && here && o.state != Answer::NotConfirmed && !p.test([&] { return NeitherDialogOpen(c); })) return;
  switch (o.state) {
    case Answer::Done:
      w.Ticket = 0;
      w.Outcome = o.late || !sending ? WriteState::ArrivedLate : WriteState::Done;
      if (here) ConcludeWrite(p, o.stands, w.Signal);
      return;
    case Answer::Conflict:
      w.Ticket = 0;
      w.Outcome = WriteState::Conflict;
      if (!here) return;
      for (const ElementConflict& k : o.conflicts) {
        const auto slot = static_cast<std::int64_t>(k.index) - st.PageOffset;
        if (slot < 0 || slot >= kSlots) continue;
        const auto s = static_cast<std::size_t>(slot);
        w.ConflictNow.at(s) = k.now;
        w.ConflictBy.at(s) = k.by;
        // Seen now: accepting again is a choice made against this value, not against the one before it.
        st.ShownSetpoints.at(s) = k.now;
        st.ChangedElsewhere.at(s) = k.now;
      }
      if (sending) KeepPendingEdit(p, c, st);
      return;
    case Answer::NotConfirmed:
    case Answer::Waiting:
      if (!sending) return;
      w.Outcome = WriteState::NotConfirmed;
      p([&] {
        Fail(ErrorNumber::NotAvailable,
             "The setpoints of machine " + w.Machine + " are not confirmed: " + (o.why.empty() ? "no answer" : o.why) +
                 "; the change stays pending",
             "HmiVariables");
      });
      if (here) KeepPendingEdit(p, c, st);
      return;
    case Answer::Refused:
    case Answer::Unknown:
      w.Ticket = 0;
      if (!sending) return;
      w.Outcome = o.state == Answer::Refused ? WriteState::Refused : WriteState::NotConfirmed;
      p([&] {
        Fail(ErrorNumber::NotAvailable,
             "The setpoints of machine " + w.Machine + " were not written: " + o.why + "; the change stays pending",
             "HmiVariables");
      });
      if (here) KeepPendingEdit(p, c, st);
      return;
  }
}

bool Pressidor::ConcludeWrite(Procedure& p, const Value& stands, bool signal) {
  State& st = state_;
  Children& c = children_;
  // A field that shows what was sent, or what the page showed, takes what the HMI holds now; one the operator
  // changed since keeps its value, and its edit stays pending.
  bool still_pending = false;
  for (int k = 1; k <= kSlots; ++k) {
    const int i = st.PageOffset + k - 1;
    p([&] {
      const Value& sent = st.Write.Sent.at(k - 1);
      const Value field = c.sollwert(k).Value();
      if (MayEdit(st, k) && FieldChanged(field, sent.IsEmpty() ? st.ShownSetpoints.at(k - 1) : sent)) {
        still_pending = true;
        return;
      }
      if (sent.IsEmpty()) c.sollwert(k).SetValue(stands.At(i));
      st.ShownSetpoints.at(k - 1) = stands.At(i);
    });
  }
  for (int k = 1; k <= kSlots; ++k) SetMarker(p, c, st, k, st.PageOffset + k - 1);
  if (still_pending) return st.ValuesChanged ? KeepPendingEdit(p, c, st) : false;
  st.ConfirmPending = false;
  ResetFooter(p, c, st, g());
  st.ChangedElsewhere = {};
  st.Write.ConflictNow = {};
  st.Write.ConflictBy = {};
  EingabeDarstellen(false);
  FußzeileFreigabe(true);
  if (signal) WriteChangeSignal(p, hmi(), st);
  return true;
}

void WriteChangeSignal(Procedure& p, HmiVariables& hmi, const State& st) {
  p([&] {
    std::int16_t status = 0;
    hmi.Write(names::ChangeSignal(st.MachineName), Value::Integer(1), status);
  });
}

bool FieldChanged(const Value& field, const Value& shown) noexcept {
  try {
    return ToDouble(field) != ToDouble(shown);
  } catch (...) {
    return true;
  }
}

bool KeepPendingEdit(Procedure& p, Children& c, State& st) {
  // Nothing reached the HMI: the fields keep the operator's values and keys 10 and 11 stay armed, so
  // the edit can be accepted again or discarded instead of vanishing behind an idle footer.
  ArmConfirmKeys(p, c, st);
  return false;
}

}  // namespace pressidor
