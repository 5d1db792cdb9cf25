#pragma once
// Files held in memory by path, or forwarded to another file system (the real
// disk in the scenario runner), and pictures that are just their path.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/picture.h"
#include "platform/recording/recorder.h"

namespace pressidor {

inline constexpr std::int32_t kFileAccessError = 75;  // "Path/File access error", what an injected file failure carries

class RecordingFiles : public FileSystem {
 public:
  explicit RecordingFiles(Recorder& recorder) : recorder_(recorder) {}

  // True for a stored file whose name does not begin with "."; injected: "file:NAME",
  // "FileSystem.IsOrdinaryFile" (75).
  bool IsOrdinaryFile(const std::string& path) override;
  // "does not exist" or "is hidden" for a path IsOrdinaryFile refuses, "" for one it takes; injected as
  // IsOrdinaryFile, with "FileSystem.WhyNoOrdinaryFile".
  std::string WhyNoOrdinaryFile(const std::string& path) override;
  // The stored bytes split at CR LF, a lone CR or a lone LF; bytes that are not valid UTF-8 are read as
  // Windows-1252. Fails 53 for a path not stored, 75 for bytes that are no text (a NUL byte, more than
  // kMaxTextFileBytes); injected: "file:NAME", "FileSystem.OpenText" (75), and
  // per line "FileSystem.ReadLine" (75, e.g. with FailNth).
  std::unique_ptr<TextFile> OpenText(const std::string& path) override;

  // Stores a file with exactly these bytes; neither logged nor failing.
  void AddFile(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  void RemoveFile(const std::string& path) { files_.erase(path); }
  // Forwards to another file system; injection and logging still happen here. nullptr goes back to memory.
  void SetBackend(FileSystem* backend) { backend_ = backend; }
  // Whether a file exists, without logging or injection; for the picture loader.
  bool Exists(const std::string& path);
  Recorder& recorder() { return recorder_; }

 private:
  Recorder& recorder_;
  std::map<std::string, std::string> files_;
  FileSystem* backend_ = nullptr;
};

// A picture is its path and nothing else.
class RecordingPicture : public Picture {
 public:
  explicit RecordingPicture(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const override { return path_; }

 private:
  std::string path_;
};

class RecordingPictures : public PictureLoader {
 public:
  explicit RecordingPictures(RecordingFiles& files) : files_(files) {}
  // Fails 53 when the file system has no such file; injected: "file:NAME", "PictureLoader.Load" (75).
  PicturePtr Load(const std::string& path) override;

 private:
  RecordingFiles& files_;
};

// Lines of a text as the text file reader splits them (CR LF, lone CR, lone LF), converted to UTF-8.
std::vector<std::string> SplitTextLines(const std::string& bytes);

}  // namespace pressidor
