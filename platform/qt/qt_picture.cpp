#include "platform/qt/qt_picture.h"

#include <QFileInfo>

#include "platform/failure.h"
#include "platform/qt/picture_file.h"

namespace pressidor::qt {

namespace {
constexpr std::int32_t kInvalidPicture = 481;
}

PicturePtr QtPictureLoader::Load(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isFile()) Fail(ErrorNumber::FileNotFound, StandardDescription(ErrorNumber::FileNotFound));
  QImage image = ReadPictureFile(file);
  if (image.isNull()) throw Failure(kInvalidPicture, "Invalid picture", "Pressidor");
  return std::make_shared<QtPicture>(path, std::move(image));
}

QImage ImageOf(const PicturePtr& picture) {
  if (auto* p = dynamic_cast<const QtPicture*>(picture.get())) return p->Image();
  return {};
}

}  // namespace pressidor::qt
