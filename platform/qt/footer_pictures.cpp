/*
 * Finds a picture by project name, first as named and then under other extensions, and remembers
 * the outcome. Each Load also leaves in last_source_ where the picture came from or why there is
 * none.
 */
#include "platform/qt/footer_pictures.h"

#include <QFileInfo>

#include "platform/failure.h"
#include "platform/qt/picture_file.h"

namespace pressidor::qt {

QImage KeyPictures::LoadFile(const std::string& name, std::string* path) {
  try {
    *path = project_.ProjectFilePath(name);
  } catch (const Failure& f) {
    *path = f.description;
    return {};
  }
  const QString file = QString::fromStdString(*path);
  if (!QFileInfo(file).isFile()) return {};
  return ReadPictureFile(file);
}

QImage KeyPictures::Load(const std::string& name) {
  if (name.find_first_not_of(' ') == std::string::npos) {
    last_source_ = "no picture";
    return {};
  }
  if (auto it = cache_.find(name); it != cache_.end()) {
    last_source_ = it->second.isNull() ? "none found for " + name : "cached " + name;
    return it->second;
  }
  std::string path;
  QImage image = LoadFile(name, &path);
  if (image.isNull()) {
    const auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: "a.b/key" has no extension and is its own
    // stem.
    const std::string stem =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? name.substr(0, dot) : name;
    for (const char* ext : {".png", ".gif", ".bmp"}) {
      if (stem + ext == name) continue;
      image = LoadFile(stem + ext, &path);
      if (!image.isNull()) break;
    }
  }
  last_source_ = image.isNull() ? "none found for " + name : path;
  // Failures are kept too, so a file that appears later is not found by this object.
  cache_[name] = image;
  return image;
}

}  // namespace pressidor::qt
