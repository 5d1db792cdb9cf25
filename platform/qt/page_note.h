#pragma once
// A short note on the page that goes by itself: why a field is locked, that the bounds were saved. It takes
// no click and holds up nothing, unlike a message box.

#include <QWidget>
#include <memory>

namespace pressidor::qt {

class PageNote : public QWidget {
 public:
  enum class Tone { Refusal, Success, Failure };
  // How long a note stays, in milliseconds.
  static constexpr int kShownMs = 4000;

  explicit PageNote(QWidget* page);
  ~PageNote() override;

  // Shows the text centred above `near` (in the page's pixels), or below it where there is no room above,
  // within the page; a note already shown gives way. The font is the page's label font.
  void Show(const QString& text, const QRect& near, Tone tone, const QFont& font);

  QString Text() const;
  Tone CurrentTone() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pressidor::qt
