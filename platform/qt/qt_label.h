#pragma once
// Language label (VWSIndex): shows the catalogue text of its text key, or the key when the catalogue has none,
// on no ground of its own: what lies beneath it on the page shows through. Greyed text (the page's &H808080) is
// drawn as dark as it must be to be read on all of what lies beneath it.

#include <QWidget>
#include <memory>

#include "platform/qt/child_core.h"
#include "platform/qt/text_catalogue.h"

namespace pressidor::qt {

class QtLanguageLabel : public QWidget, public LanguageLabel, public ChildCore, public ShowsTexts {
 public:
  QtLanguageLabel(const ChildDesign& design, TwipsScale scale, EventSink sink, const TextCatalogue& texts,
                  QWidget* parent);
  ~QtLanguageLabel() override;

  void SetTextKey(const std::string& key) override;
  void SetTextColor(Colour colour) override;
  double FontSize() override;
  void SetFontSize(double points) override;
  // "LSU" + n: a bold sans font of n points; anything else fails 380.
  void SetFontClass(const std::string& font_class) override;
  // 0 left, 1 right, 2 centre; 3 to 5 the same read right to left, so mirrored. Outside 0 to 5 fails 380.
  std::int16_t Alignment() override;
  void SetAlignment(std::int16_t alignment) override;
  void Retranslate() override;

  // For tests and the host: what the label shows now.
  QString ShownText() const;
  Colour TextColor() const;
  // The colour the text was last drawn in, and where it stands in the label (absolute).
  QColor ShownColour() const;
  Qt::Alignment ShownAlignment() const;
  std::string TextKey() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The colour the text is drawn in.
  QColor Ink() const;
  struct State;
  std::unique_ptr<State> s_;
};

// The font of class "LSU" + n; false for a name of another form.
bool FontOfClass(const std::string& font_class, QFont* font);
// The absolute (screen) alignment and the reading direction belonging to a label alignment 0 to 5.
Qt::Alignment LabelAlignment(int alignment);
Qt::LayoutDirection LabelDirection(int alignment);

}  // namespace pressidor::qt
