#include "platform/recording/recording_files.h"

#include <vector>

namespace pressidor {

namespace {

constexpr const char* kObject = "FileSystem";

bool IsValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += len;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Windows-1252 0x80 to 0x9F; the five undefined positions map to themselves.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

class MemoryTextFile : public TextFile {
 public:
  MemoryTextFile(Recorder& recorder, std::string path, std::vector<std::string> lines)
      : recorder_(recorder), path_(std::move(path)), lines_(std::move(lines)) {}

  bool ReadLine(std::string& line) override {
    const AccessSite site{kObject, "ReadLine", 0, Direction::Get, path_};
    recorder_.Check(site, kFileAccessError);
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
      more = inner_->ReadLine(line);
    } catch (...) {
      recorder_.LogFailureAndRethrow(site, {}, Value::String(path_));
    }
    if (more) recorder_.Log({kObject, "ReadLine", 0, Direction::Get, Value::String(line), Value::String(path_), false});
    return more;
  }

 private:
  Recorder& recorder_;
  std::string path_;
  std::unique_ptr<TextFile> inner_;
};

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TextAsUtf8(const std::string& bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) out += ch;
    else if (c < 0xA0) AppendUtf8(out, kCp1252High[c - 0x80]);
    else AppendUtf8(out, c);
  }
  return out;
}

std::vector<std::string> SplitTextLines(const std::string& bytes) {
  const std::string text = TextAsUtf8(bytes);
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

bool RecordingFiles::Exists(const std::string& path) {
  if (backend_) {
    try {
      return backend_->IsOrdinaryFile(path);
    } catch (...) {
      return false;
    }
  }
  return files_.count(path) != 0 && !BaseName(path).starts_with(".");
}

bool RecordingFiles::IsOrdinaryFile(const std::string& path) {
  const AccessSite site{kObject, "IsOrdinaryFile", 0, Direction::Get, path};
  const Value argument = Value::String(path);
  recorder_.Check(site, kFileAccessError, {}, argument);
  bool ordinary = false;
  try {
    ordinary = backend_ ? backend_->IsOrdinaryFile(path) : Exists(path);
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, {}, argument);
  }
  recorder_.Log({kObject, "IsOrdinaryFile", 0, Direction::Get, Value::Boolean(ordinary), argument, false});
  return ordinary;
}

std::unique_ptr<TextFile> RecordingFiles::OpenText(const std::string& path) {
  const AccessSite site{kObject, "OpenText", 0, Direction::Call, path};
  const Value argument = Value::String(path);
  recorder_.Check(site, kFileAccessError, {}, argument);
  std::unique_ptr<TextFile> file;
  try {
    if (backend_) {
      file = std::make_unique<ForwardedTextFile>(recorder_, path, backend_->OpenText(path));
    } else {
      const auto it = files_.find(path);
      if (it == files_.end())
        Fail(ErrorNumber::FileNotFound, std::string(StandardDescription(ErrorNumber::FileNotFound)) + " ('" + path + "')",
             kObject);
      file = std::make_unique<MemoryTextFile>(recorder_, path, SplitTextLines(it->second));
    }
  } catch (...) {
    recorder_.LogFailureAndRethrow(site, {}, argument);
  }
  recorder_.Log({kObject, "OpenText", 0, Direction::Call, {}, argument, false});
  return file;
}

PicturePtr RecordingPictures::Load(const std::string& path) {
  Recorder& recorder = files_.recorder();
  const AccessSite site{"PictureLoader", "Load", 0, Direction::Call, path};
  const Value argument = Value::String(path);
  recorder.Check(site, kFileAccessError, {}, argument);
  if (!files_.Exists(path)) {
    recorder.Log({"PictureLoader", "Load", 0, Direction::Call, {}, argument, true});
    Fail(ErrorNumber::FileNotFound, std::string(StandardDescription(ErrorNumber::FileNotFound)) + " ('" + path + "')",
         "PictureLoader");
  }
  recorder.Log({"PictureLoader", "Load", 0, Direction::Call, {}, argument, false});
  return std::make_shared<RecordingPicture>(path);
}

}  // namespace pressidor
