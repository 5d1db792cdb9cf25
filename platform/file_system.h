#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace pressidor {

// The largest text file the panel reads, in bytes (4 MiB); a larger one is refused before it is read.
inline constexpr std::size_t kMaxTextFileBytes = 4u << 20;

// A text file opened for reading line by line.
class TextFile {
 public:
  virtual ~TextFile() = default;
  // The next line without its line end (CR LF, a lone CR or a lone LF), as UTF-8; false at the end of the file. Throws
  // a Failure on a read error.
  virtual bool ReadLine(std::string& line) = 0;
};

// The files beneath the component.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whether an ordinary file exists under the path: read-only files count; hidden files (a name beginning with "."),
  // directories, devices, sockets and pipes do not. Throws a Failure when the test itself cannot be made.
  virtual bool IsOrdinaryFile(const std::string& path) = 0;
  // Why no ordinary file stands under the path, for a report ("does not exist", "is a directory", "is hidden"),
  // or "" when one does. Throws a Failure when that cannot be told.
  virtual std::string WhyNoOrdinaryFile(const std::string& path) = 0;
  // Opens a text file; text that is valid UTF-8 is read as such, anything else as Windows-1252.
  // Throws a Failure (53 file not found, 70 permission denied, 75 path/file access error) when it cannot be opened,
  // and 75 naming the file for one that is no text file: a directory, a pipe or a device, a file larger than
  // kMaxTextFileBytes, or one holding NUL bytes (binary, or UTF-16 text).
  virtual std::unique_ptr<TextFile> OpenText(const std::string& path) = 0;
};

}  // namespace pressidor
