#pragma once
// A few words the site lays over the page beside the page's own children (a remark beside a field, the service
// banner): they take no touch and no focus, and an empty text hides them.

#include <QString>
#include <QWidget>

namespace pressidor::qt {

class PageOverlay : public QWidget {
 public:
  explicit PageOverlay(QWidget* page);
  // What it shows; empty while hidden.
  QString Text() const { return isVisible() ? text_ : QString(); }

 protected:
  // Shows the text at `place` (page pixels) in `font`, above the page's children; repaints only on a change.
  void ShowAt(const QString& text, const QRect& place, const QFont& font);
  const QString& ShownText() const { return text_; }

 private:
  QString text_;
};

}  // namespace pressidor::qt
