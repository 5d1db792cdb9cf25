/*
 * Answers file checks, text reads and picture loads from byte strings held in memory or from a
 * backend file system. The logged calls keep one order: Check, which may throw an injected
 * failure, then the work, then a log entry with the result. OpenText hands out a reader that
 * repeats these steps for its lines and holds a reference to the recorder, so the recorder must
 * outlive it. Picture loading shares the same file store, but asks it through the unlogged Exists.
 */
#include "platform/recording/recording_files.h"

#include <vector>

#include "platform/text_decoding.h"

namespace pressidor {

namespace {

constexpr const char* kObject = "FileSystem";

// Owns lines that were decoded and split when the file was opened, so a later AddFile or
// RemoveFile does not disturb a reader already handed out.
class MemoryTextFile : public TextFile {
 public:
  MemoryTextFile(Recorder& recorder, std::string path, std::vector<std::string> lines)
      : recorder_(recorder), path_(std::move(path)), lines_(std::move(lines)) {}

  bool ReadLine(std::string& line) override {
    const AccessSite site{kObject, "ReadLine", 0, Direction::Get, path_};
    // Checked before next_ moves: an injected failure uses up no line, and the next successful
    // call still delivers the line that was due.
    recorder_.Check(site, kFileAccessError);
    // The end is neither logged nor written to the caller's line. With two lines stored, the third
    // call returns false.
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    recorder_.Log({kObject, "ReadLine", 0, Direction::Get, Value::String(line), Value::String(path_), false});
    return true;
  }

 private:
  Recorder& recorder_;
  std::string path_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// A file of the backend with the log and the injection of ReadLine in front.
class ForwardedTextFile : public TextFile {
 public:
  ForwardedTextFile(Recorder& recorder, std::string path, std::unique_ptr<TextFile> inner)
      : recorder_(recorder), path_(std::move(path)), inner_(std::move(inner)) {}

  bool ReadLine(std::string& line) override {
    const AccessSite site{kObject, "ReadLine", 0, Direction::Get, path_};
    recorder_.Check(site, kFileAccessError);
    bool more = false;
    try {
      // The backend can fail in the middle of a file. Such a failure is logged with the path and
      // then passed on to the caller.
      more = inner_->ReadLine(line);
    } catch (...) {
      recorder_.LogFailureAndRethrow(site, {}, Value::String(path_));
    }
    // The end of the file stays out of the log, as in MemoryTextFile, so a test sees one
    // successful entry per delivered line with either kind of reader.
    if (more) recorder_.Log({kObject, "ReadLine", 0, Direction::Get, Value::String(line), Value::String(path_), false});
    return more;
  }

 private:
  Recorder& recorder_;
  std::string path_;
  std::unique_ptr<TextFile> inner_;
};

// Takes both kinds of slash as separators: "a/b\c.txt" gives "c.txt", a bare "c.txt" comes back
// whole, and a path ending in a slash gives "".
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> SplitTextLines(const std::string& bytes) {
  // The whole text is decoded before it is split, so pos counts bytes of the decoded text and not
  // of the stored bytes.
  const std::string text = DecodeText(bytes);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::string line; NextLine(text, pos, line);) lines.push_back(line);
  return lines;
}

bool RecordingFiles::Exists(const std::string& path) {
  if (backend_) {
    try {
      // A backend that throws counts as having no such file, which keeps its failures away from
      // callers of Exists.
      return backend_->IsOrdinaryFile(path);
    } catch (...) {
      return false;
    }
  }
  // The path must match the stored key exactly. Only the last part is tested for the dot:
  // "/project/.x/a.bmp" can exist, "/project/x/.a.bmp" cannot.
  return files_.count(path) != 0 && !BaseName(path).starts_with(".");
}

bool RecordingFiles::IsOrdinaryFile(const std::string& path) {
  const AccessSite site{kObject, "IsOrdinaryFile", 0, Direction::Get, path};
  const Value argument = Value::String(path);
  recorder_.Check(site, kFileAccessError, {}, argument);
  bool ordinary = false;
  try {
    // The backend is asked directly, because Exists would turn its failure into a plain false and
    // the failure would be neither logged nor rethrown.
    ordinary = backend_ ? backend_->IsOrdinaryFile(path) : Exists(path);
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, {}, argument);
  }
  recorder_.Log({kObject, "IsOrdinaryFile", 0, Direction::Get, Value::Boolean(ordinary), argument, false});
  return ordinary;
}

std::string RecordingFiles::WhyNoOrdinaryFile(const std::string& path) {
  const AccessSite site{kObject, "WhyNoOrdinaryFile", 0, Direction::Get, path};
  const Value argument = Value::String(path);
  recorder_.Check(site, kFileAccessError, {}, argument);
  std::string why;
  try {
    // In memory, Exists refuses a path for two reasons, so finding the key in files_ after a
    // refusal means the name is hidden. An accepted path leaves why empty.
    if (backend_)
      why = backend_->WhyNoOrdinaryFile(path);
    else if (!Exists(path))
      why = files_.count(path) ? "is hidden (its name begins with a dot)" : "does not exist";
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, {}, argument);
  }
  recorder_.Log({kObject, "WhyNoOrdinaryFile", 0, Direction::Get, Value::String(why), argument, false});
  return why;
}

std::unique_ptr<TextFile> RecordingFiles::OpenText(const std::string& path) {
  const AccessSite site{kObject, "OpenText", 0, Direction::Call, path};
  const Value argument = Value::String(path);
  recorder_.Check(site, kFileAccessError, {}, argument);
  std::unique_ptr<TextFile> file;
  try {
    if (backend_) {
      // The backend opens inside the try, so its failure is logged as one of OpenText before any
      // wrapper exists.
      file = std::make_unique<ForwardedTextFile>(recorder_, path, backend_->OpenText(path));
    } else {
      // Failures raised in this branch also pass through the catch below, so a missing or
      // unsuitable file leaves a failure entry in the log.
      const auto it = files_.find(path);
      if (it == files_.end())
        Fail(ErrorNumber::FileNotFound,
             std::string(StandardDescription(ErrorNumber::FileNotFound)) + " ('" + path + "')", kObject);
      // The disk's rules for what is no text file.
      if (it->second.size() > kMaxTextFileBytes || it->second.find('\0') != std::string::npos)
        Fail(ErrorNumber::PathFileAccessError, "Path/File access error: '" + path + "' is not a text file", kObject);
      file = std::make_unique<MemoryTextFile>(recorder_, path, SplitTextLines(it->second));
    }
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, {}, argument);
  }
  recorder_.Log({kObject, "OpenText", 0, Direction::Call, {}, argument, false});
  return file;
}

PicturePtr RecordingPictures::Load(const std::string& path) {
  // Uses the file store's own recorder, so picture loads and file calls end up in one log in the
  // order they happened.
  Recorder& recorder = files_.recorder();
  const AccessSite site{"PictureLoader", "Load", 0, Direction::Call, path};
  const Value argument = Value::String(path);
  recorder.Check(site, kFileAccessError, {}, argument);
  // Exists writes no log entry, so a load appears only under "PictureLoader" and not as a file
  // access as well.
  if (!files_.Exists(path)) {
    // Nothing has been thrown yet at this point, so the failure entry is written by hand, its last
    // field true, before Fail leaves the method.
    recorder.Log({"PictureLoader", "Load", 0, Direction::Call, {}, argument, true});
    Fail(ErrorNumber::FileNotFound, std::string(StandardDescription(ErrorNumber::FileNotFound)) + " ('" + path + "')",
         "PictureLoader");
  }
  recorder.Log({"PictureLoader", "Load", 0, Direction::Call, {}, argument, false});
  // The bytes are not looked at: a stored file with any content, even none, loads as a picture.
  return std::make_shared<RecordingPicture>(path);
}

}  // namespace pressidor
