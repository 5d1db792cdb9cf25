#include "platform/qt/qt_picture.h"

#include <QFileInfo>
#include <QImageReader>

#include "platform/failure.h"

namespace pressidor::qt {

namespace {
constexpr std::int32_t kInvalidPicture = 481;
}

PicturePtr QtPictureLoader::Load(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isFile()) Fail(ErrorNumber::FileNotFound, StandardDescription(ErrorNumber::FileNotFound));
  QImageReader reader(file);
  QImage image = reader.read();
  if (image.isNull()) throw Failure(kInvalidPicture, "Invalid picture", "Pressidor");
  return std::make_shared<QtPicture>(path, std::move(image));
}

QImage ImageOf(const PicturePtr& picture) {
  if (auto* p = dynamic_cast<const QtPicture*>(picture.get())) return p->Image();
  return {};
}

}  // namespace pressidor::qt
