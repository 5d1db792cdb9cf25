#pragma once
// One key of the footer bar: background colour, picture, caption text, enabled or not.

#include <QAbstractButton>
#include <QImage>

namespace pressidor::qt {

class FooterKey : public QAbstractButton {
 public:
  explicit FooterKey(QWidget* parent);

  // Each returns at once when nothing changes.
  void SetPicture(const QImage& picture);
  void SetCaption(const QString& caption);
  void SetColour(const QColor& colour);

  const QImage& Picture() const { return picture_; }
  const QString& Caption() const { return caption_; }
  const QColor& Colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QString caption_;
  QColor colour_;
};

}  // namespace pressidor::qt
