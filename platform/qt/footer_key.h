#pragma once
// One key of the footer bar: background colour, picture, caption text, enabled or not.
//
// The caption stands in the bottom quarter of the key, with or without a picture, so that every key's text
// sits on one line across the bar; the picture is centred above it, at its own size when it fits.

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

  const QImage& Picture() const { return picture_; }
  const QString& Caption() const { return caption_; }
  const QColor& Colour() const { return colour_; }

  // Where the picture and the caption are drawn, in the key's pixels, while the key is not pressed;
  // empty without a picture or a caption.
  QRect PictureRect() const;
  QRect CaptionRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Draw(QPainter& p) const;
  QImage picture_;
  QString caption_;
  QColor colour_;
  struct Looks;
  std::unique_ptr<Looks> looks_;
};

}  // namespace pressidor::qt
