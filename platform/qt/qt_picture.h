#pragma once
// Pictures as Qt images, loaded with the image formats Qt has (bmp, gif, png, jpeg) as an image viewer shows them.

#include <QImage>

#include "platform/picture.h"

namespace pressidor::qt {

class QtPicture : public Picture {
 public:
  QtPicture(std::string path, QImage image) : path_(std::move(path)), image_(std::move(image)) {}
  const std::string& Path() const override { return path_; }
  const QImage& Image() const { return image_; }

 private:
  std::string path_;
  QImage image_;
};

class QtPictureLoader : public PictureLoader {
 public:
  // Throws 53 for a missing file, 481 "Invalid picture" for one Qt cannot decode.
  PicturePtr Load(const std::string& path) override;
};

// The image of a picture that came from a QtPictureLoader; a null image for any other picture or none.
QImage ImageOf(const PicturePtr& picture);

}  // namespace pressidor::qt
