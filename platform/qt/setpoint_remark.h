#pragma once
// A line beside a setpoint field that says what the field does not: another writer's value for its gauge, or
// what became of the operator's change. It takes no click; an empty text hides it.

#include <QString>
#include <optional>

#include "control/state.h"
#include "platform/qt/page_overlay.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

class SetpointRemark : public PageOverlay {
 public:
  using PageOverlay::PageOverlay;

  // Shows the text right-aligned in `place` (page pixels), cut off with an ellipsis where it does not fit;
  // repaints only on a change.
  void Show(const QString& text, const QRect& place, const QFont& font) { ShowAt(text, place, font); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// What stands beside the field of a slot, as the page's held state tells: a conflict of the last change, that
// it is not confirmed, or another writer's value while an edit is pending; empty for none.
QString RemarkOf(const State& state, int slot, const TextCatalogue& texts);
// The note the page shows once when its last change came to this outcome; nullopt for none (done, on its way).
std::optional<DialogText> NoteOf(WriteState outcome);

}  // namespace pressidor::qt
