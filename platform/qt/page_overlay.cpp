/*
 * Holds a text widget that stays hidden until it is given words, and returns early when a repeated
 * call would change nothing.
 */
#include "platform/qt/page_overlay.h"

namespace pressidor::qt {

PageOverlay::PageOverlay(QWidget* page) : QWidget(page) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void PageOverlay::ShowAt(const QString& text, const QRect& place, const QFont& font) {
  if (text.isEmpty()) {
    text_.clear();
    hide();
    return;
  }
  // While the page itself is hidden isVisible() is false, so such calls run in full.
  if (text == text_ && place == geometry() && font == this->font() && isVisible()) return;
  text_ = text;
  setFont(font);
  setGeometry(place);
  show();
  raise();
  update();
}

}  // namespace pressidor::qt
