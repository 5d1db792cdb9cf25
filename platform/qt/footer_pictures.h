#pragma once
// Key pictures are project names ("Standard\F_Exit_1024.gif"). A picture in a format Qt cannot read (the
// ".wmf" key pictures) is looked for again under the same name with a readable extension.

#include <QImage>
#include <map>
#include <string>

#include "platform/project_service.h"

namespace pressidor::qt {

class KeyPictures {
 public:
  explicit KeyPictures(ProjectService& project) : project_(project) {}

  // The picture of a project name: the file itself, else the same name as .png, .gif or .bmp; a null image
  // when there is none or the project cannot map the name. Never throws. Images are kept by name.
  QImage Load(const std::string& name);
  // The file the last Load took its picture from, or why it found none.
  const std::string& LastSource() const { return last_source_; }

 private:
  QImage LoadFile(const std::string& name, std::string* path);

  ProjectService& project_;
  std::map<std::string, QImage> cache_;
  std::string last_source_;
};

}  // namespace pressidor::qt
