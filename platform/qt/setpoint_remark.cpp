/*
 * Works out the remark beside a setpoint field from the page's state, paints it in the place it is
 * given, and picks the note for a write's outcome.
 */
#include "platform/qt/setpoint_remark.h"

#include <QPainter>

#include "platform/qt/keypad_buffer.h"

namespace pressidor::qt {

namespace {
// Dark orange on the page grey: read as a warning, and not as the red of an alarm.
const QColor kRemark(176, 64, 0);
}  // namespace

void SetpointRemark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(kRemark);
  p.setFont(font());
  const QString shown = fontMetrics().elidedText(ShownText(), Qt::ElideRight, width());
  p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shown);
}

namespace {

QString TextOf(const Value& v) { return QString::fromStdString(ValueText(v)); }

}  // namespace

// The tests run by precedence: a conflict hides a value changed elsewhere, and that hides a
// missing confirmation. A slot outside 1 to kSlots gives no text, since slot - 1 indexes the
// arrays.
QString RemarkOf(const State& st, int slot, const TextCatalogue& texts) {
  if (slot < 1 || slot > kSlots) return {};
  const auto k = static_cast<std::size_t>(slot - 1);
  const SetpointWrite& w = st.Write;
  // The last write belongs to one machine and page offset; without this test its conflict would
  // also appear beside the same slot number on another page.
  const bool this_page = w.Machine == st.MachineName && w.PageOffset == st.PageOffset;
  if (this_page && !w.ConflictNow[k].IsEmpty()) {
    if (w.ConflictBy[k].empty()) return Words(texts, texts::kFieldConflict, TextOf(w.ConflictNow[k]));
    return Words(texts, texts::kFieldConflictBy, TextOf(w.ConflictNow[k]), QString::fromStdString(w.ConflictBy[k]));
  }
  if (!st.ChangedElsewhere[k].IsEmpty())
    return Words(texts, texts::kFieldChangedElsewhere, TextOf(st.ChangedElsewhere[k]));
  // Only a slot whose value was sent has something to confirm.
  if (this_page && w.Outcome == WriteState::NotConfirmed && !w.Sent[k].IsEmpty())
    return QString::fromStdString(texts.Text(texts::kFieldNotConfirmed));
  return {};
}

std::optional<DialogText> NoteOf(WriteState outcome) {
  switch (outcome) {
    case WriteState::Conflict: return texts::kWriteConflict;
    case WriteState::NotConfirmed: return texts::kWriteNotConfirmed;
    case WriteState::ArrivedLate: return texts::kWriteArrivedLate;
    case WriteState::Refused: return texts::kWriteRefused;
    case WriteState::None:
    case WriteState::Sending:
    case WriteState::Done: break;
  }
  return std::nullopt;
}

}  // namespace pressidor::qt
