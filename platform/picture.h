#pragma once
#include <memory>
#include <string>

namespace pressidor {

// A loaded picture; implementations keep the image itself beside the path it came from.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual const std::string& Path() const = 0;
};

using PicturePtr = std::shared_ptr<const Picture>;

// Loads bitmap and GIF files by path.
class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  // The picture in the file; throws a Failure (53 when missing, 481 invalid picture) when it cannot be loaded.
  virtual PicturePtr Load(const std::string& path) = 0;
};

}  // namespace pressidor
