#include "platform/qt/qt_picture.h"

#include <QFileInfo>

#include "platform/failure.h"
#include "platform/qt/picture_file.h"

namespace pressidor::qt {

PicturePtr QtPictureLoader::Load(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isFile()) FailStandard(ErrorNumber::FileNotFound);
  // The page's pictures are backgrounds, held for as long as the page shows: in their palette when they have one.
  QImage image = ReadPictureFile(file, PaletteFormat::Kept);
  if (image.isNull()) FailStandard(ErrorNumber::InvalidPicture);
  return std::make_shared<QtPicture>(path, std::move(image));
}

QImage ImageOf(const PicturePtr& picture) {
  if (auto* p = dynamic_cast<const QtPicture*>(picture.get())) return p->Image();
  return {};
}

}  // namespace pressidor::qt
