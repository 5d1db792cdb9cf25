#pragma once
// One key of the footer bar: background colour, picture, caption text, enabled or not.
//
// The caption stands in the bottom quarter of the key, with or without a picture, so that every key's text
// sits on one line across the bar; its font shrinks until the caption fits that line. The picture is centred
// above it, at its own size when it fits. A key may look disabled while it stays enabled (idle: the page has
// nothing for it to do now), and shows a ring while it has the keyboard's focus; Enter or Space presses it.

#include <QAbstractButton>
#include <QImage>
#include <memory>

namespace pressidor::qt {

class FooterKey : public QAbstractButton {
 public:
  explicit FooterKey(QWidget* parent);
  ~FooterKey() override;

  // Each returns at once when nothing changes.
  void SetPicture(const QImage& picture);
  void SetCaption(const QString& caption);
  void SetColour(const QColor& colour);
  void SetIdle(bool idle);
  void SetFocusRing(bool ring);

  // The host's mark on the key of something waiting for the operator (the alarms): a badge at its top corner
  // with the text ("" for none), and its face lit red while `lit`, so that the key flashes as the host turns
  // `lit` on and off. Drawn whether the key is enabled or not. Returns at once when nothing changes.
  void SetMark(const QString& badge, bool lit);
  const QString& Badge() const { return badge_; }
  bool Lit() const { return lit_; }

  const QImage& Picture() const { return picture_; }
  const QString& Caption() const { return caption_; }
  const QColor& Colour() const { return colour_; }
  bool Idle() const { return idle_; }
  bool FocusRing() const { return ring_; }
  // Whether the key shows as one to press: enabled and not idle.
  bool LooksActive() const { return isEnabled() && !idle_; }

  // Where the picture and the caption are drawn, in the key's pixels, while the key is not pressed;
  // empty without a picture or a caption.
  QRect PictureRect() const;
  QRect CaptionRect() const;
  // The caption's font: bold, as large as the line allows, smaller where the caption would not fit it.
  QFont CaptionFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Draw(QPainter& p) const;
  QImage picture_;
  QString caption_;
  QColor colour_;
  bool idle_ = false;
  bool ring_ = false;
  QString badge_;
  bool lit_ = false;
  struct Looks;
  std::unique_ptr<Looks> looks_;
};

}  // namespace pressidor::qt
