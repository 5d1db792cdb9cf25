#pragma once
// The banner "Service mode" at the end of the page's heading while service mode is on: in service mode a touch
// on a field opens its bounds, not its setpoint, and the footer key's green alone is easily missed.

#include "platform/qt/page_overlay.h"

namespace pressidor::qt {

class ServiceBanner : public PageOverlay {
 public:
  using PageOverlay::PageOverlay;

  // Shows the text within `heading` (page pixels) at the end its text does not start from: the right end when
  // the heading reads from the left, the left end when it reads from the right. An empty text hides it.
  void Show(const QString& text, const QRect& heading, bool heading_from_right, const QFont& font);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pressidor::qt
