/*
 * Turns the JSON users file into checked records, writes such records back, and makes and checks
 * password hashes. Reading passes through three stages: the raw bytes under a size limit, the JSON
 * parser, then a check of each entry, where the first bad one rejects the whole file. UsersFile
 * keeps only a path, so each of its questions runs these stages again and holds no state between
 * calls. The cost limits are applied both when a file is loaded and when a secret is compared.
 */
#include "platform/files/users_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/bounded_json.h"
#include "platform/failure.h"
#include "platform/value.h"

namespace pressidor::files {

namespace fs = std::filesystem;

namespace {

const char* const kSource = "UserDirectory";
const std::string kArgon2idPrefix = "$argon2id$";

[[noreturn]] void Malformed(const fs::path& file, const std::string& why) {
  Fail(ErrorNumber::TypeMismatch, "The users file '" + file.string() + "' cannot be used: " + why, kSource);
}

// sodium_init may be called repeatedly: it gives 0 the first time, 1 when already started, and a
// negative number only on failure.
void RequireSodium() {
  if (sodium_init() < 0) Fail(ErrorNumber::InternalError, "The password hashing library cannot start", kSource);
}

// Only a regular file of bounded size is read: a FIFO would hang the panel, a huge file would be read whole at
// every login. Opened without waiting, so that a FIFO with no writer does not hold the open either.
std::string ReadFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because building the message strings could change errno.
    const int error = errno;
    if (error == ENOENT) Fail(ErrorNumber::FileNotFound, "There is no users file '" + file.string() + "'", kSource);
    Fail(error == EACCES ? ErrorNumber::PermissionDenied : ErrorNumber::PathFileAccessError,
         "The users file '" + file.string() + "' cannot be read: " + std::strerror(error), kSource);
  }
  // Closes the descriptor on every way out, including the failures thrown below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor, not the path, so the answer holds for the very file that is read
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) Malformed(file, "it is no regular file");
  if (st.st_size > kMaxUsersFileBytes)
    Malformed(file, "it is larger than " + std::to_string(kMaxUsersFileBytes / 1024) + " KiB");
  // The spare byte reveals growth at the limit: a file of 1,048,576 bytes gets room for 1,048,577,
  // and filling it trips the check after the loop.
  std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(ErrorNumber::PathFileAccessError, "The users file '" + file.string() + "' cannot be read", kSource);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that grew while it was read is no more trusted than one that was large to begin with.
  if (got > static_cast<std::size_t>(kMaxUsersFileBytes))
    Malformed(file, "it is larger than " + std::to_string(kMaxUsersFileBytes / 1024) + " KiB");
  // Drops the unused zero bytes, at least the spare one when the size did not change.
  text.resize(got);
  return text;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

}  // namespace

std::optional<HashCost> CostOf(const std::string& hash) {
  HashCost c;
  int version = 0, used = 0;
  // %n stores the characters consumed and is not counted in the result, so 4 means the four
  // numbers. It is reached only if the "$" after the lanes matched; otherwise used stays 0.
  // "$argon2id$v=19$m=65536,t=2,p=1$" gives memory 65536, passes 2, lanes 1 and used 31.
  if (std::sscanf(hash.c_str(), "$argon2id$v=%d$m=%lld,t=%lld,p=%d$%n", &version, &c.memory_kib, &c.passes, &c.lanes,
                  &used) != 4 ||
      used == 0)
    return std::nullopt;
  return c;
}

std::string HashCostProblem(const std::string& hash) {
  const auto c = CostOf(hash);
  if (!c) return "its secret is no Argon2id hash; set it with pressidor-users passwd";
  if (c->lanes != 1 || c->memory_kib < 8 || c->passes < 1)
    return "its secret's hash has a cost the panel cannot check; set it with pressidor-users passwd";
  // The work limit is 524,288: 65,536 KiB may take 8 passes but not 9 (589,824), and the largest
  // memory, 262,144 KiB, may take 2.
  if (c->memory_kib > kMaxHashMemoryKib || c->memory_kib * c->passes > kMaxHashWorkKib)
    return "its secret's hash costs more than a login may take (m=" + std::to_string(c->memory_kib) +
           ", t=" + std::to_string(c->passes) + "); set it with pressidor-users passwd";
  return "";
}

bool CheaperThanTheTool(const std::string& hash) {
  // Falling short in either number is enough: m=131072,t=1 counts as cheaper despite its memory. A
  // text without a readable cost gives false.
  const auto c = CostOf(hash);
  return c && (c->memory_kib < static_cast<long long>(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) ||
               c->passes < static_cast<long long>(crypto_pwhash_OPSLIMIT_INTERACTIVE));
}

std::string UserNameProblem(const std::string& name) {
  // Must come first, since front() and back() below need a character.
  if (name.empty()) return "the name is empty";
  if (name.size() > static_cast<std::size_t>(kMaxUserNameBytes))
    return "the name is longer than " + std::to_string(kMaxUserNameBytes) + " bytes";
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
  // accented letter would be refused as a control.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "the name holds a control character";
  // In UTF-8: C1 controls (U+0080 to U+009F) and the marks that turn the writing direction, which can make a
  // name in a list or the trail read as another (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    // 0xC2, 0xD8 and 0xE2 only ever start a character in UTF-8, so testing at each byte cannot
    // match in the middle of one.
    const auto b0 = static_cast<unsigned char>(name[i]), b1 = static_cast<unsigned char>(name[i + 1]);
    if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) return "the name holds a control character";
    if (b0 == 0xD8 && b1 == 0x9C) return "the name holds a mark that turns the writing direction";
    if (i + 2 < name.size() && b0 == 0xE2) {
      // For example, U+202E is E2 80 AE and U+2066 is E2 81 A6.
      const auto b2 = static_cast<unsigned char>(name[i + 2]);
      if ((b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) ||
          (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9))
        return "the name holds a mark that turns the writing direction";
    }
  }
  if (name.front() == ' ' || name.back() == ' ') return "the name begins or ends with a blank";
  return "";
}

std::vector<StoredUser> LoadUsers(const fs::path& file) {
  const std::string text = ReadFile(file);
  nlohmann::json json;
  try {
    json = ParseJson(text);
  } catch (const JsonTooDeep& e) {
    Malformed(file, std::string("it is ") + e.what());
  } catch (const nlohmann::json::exception&) {
    // The parser's message quotes the text around the fault, which may be a hash.
    Malformed(file, "it is not JSON");
  }
  if (!json.is_object() || !json.contains("users") || !json["users"].is_array())
    Malformed(file, "it must be an object with a \"users\" array");
  std::vector<StoredUser> users;
  int place = 0;
  for (const auto& u : json["users"]) {
    ++place;
    // Counted from 1. Messages use the place until the name has passed its check, and the name
    // from then on.
    const std::string where = "user " + std::to_string(place);
    if (!u.is_object()) Malformed(file, where + " is no object");
    if (!u.contains("name") || !u["name"].is_string()) Malformed(file, where + " has no \"name\" text");
    StoredUser s;
    s.name = u["name"].get<std::string>();
    if (const std::string problem = UserNameProblem(s.name); !problem.empty()) Malformed(file, where + ": " + problem);
    const std::string who = "user '" + s.name + "'";
    // Compared as long long before narrowing: 4294967298 would otherwise become level 2 in a
    // 32-bit int. A level written 2.0 is no integer and is refused.
    if (!u.contains("level") || !u["level"].is_number_integer() || u["level"].get<long long>() < 0 ||
        u["level"].get<long long>() > 5)
      Malformed(file, who + " needs a \"level\" from 0 to 5");
    s.level = u["level"].get<int>();
    if (!u.contains("secret") || !u["secret"].is_string() ||
        u["secret"].get<std::string>().rfind(kArgon2idPrefix, 0) != 0)
      Malformed(file, who + " has no Argon2id hash as \"secret\"; set it with pressidor-users passwd");
    s.secret_hash = u["secret"].get<std::string>();
    if (const std::string problem = HashCostProblem(s.secret_hash); !problem.empty())
      Malformed(file, who + ": " + problem);
    for (const StoredUser& other : users)
      if (EqualIgnoringCase(other.name, s.name)) Malformed(file, who + " is given twice");
    users.push_back(std::move(s));
  }
  return users;
}

void SaveUsers(const fs::path& file, const std::vector<StoredUser>& users) {
  nlohmann::json list = nlohmann::json::array();
  for (const StoredUser& u : users) list.push_back({{"name", u.name}, {"level", u.level}, {"secret", u.secret_hash}});
  // Complete before any file is touched: dump throws on text that is not valid UTF-8, and the disk
  // is then unchanged.
  const std::string text = nlohmann::json{{"users", list}}.dump(2) + "\n";

  // The temporary file shares the target's directory because rename cannot cross file systems. A
  // bare "users.json" has no parent, hence ".".
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  auto fail = [&](const std::string& what) {
    const std::string why = std::strerror(errno);
    Fail(ErrorNumber::PathFileAccessError,
         "The users file '" + file.string() + "' cannot be written: " + what + ": " + why, kSource);
  };
  // mkstemp creates the file for its owner alone, so the hashes are never readable by others on the way.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail("no temporary file beside it");
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without progress.
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      fail("write");
    }
    written += static_cast<std::size_t>(n);
  }
  // The contents must reach the disk before the rename; otherwise a power cut could leave the name
  // on an empty or partial file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    fail("flush");
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    fail("rename");
  }
}

// Each call draws a new salt, so one secret gives different texts; compare with SecretMatches, not
// with ==.
std::string HashSecret(const std::string& secret) {
  RequireSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    Fail(ErrorNumber::OutOfMemory, "Not enough memory to hash the secret", kSource);
  return hash;
}

bool SecretMatches(const std::string& hash, const std::string& secret) {
  RequireSodium();
  // Checked before verifying, because verification spends whatever memory and passes the hash text
  // names.
  if (hash.rfind(kArgon2idPrefix, 0) != 0 || !HashCostProblem(hash).empty()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

std::vector<UserAccount> UsersFile::Users() {
  std::vector<UserAccount> out;
  for (const StoredUser& u : LoadUsers(file_)) out.push_back({u.name, u.level});
  return out;
}

bool UsersFile::CheckSecret(const std::string& name, const std::string& secret) {
  // The name must match exactly, letter case included, although LoadUsers refuses names differing
  // only in case. An unknown name gives false, while an unusable file throws.
  for (const StoredUser& u : LoadUsers(file_))
    if (u.name == name) return SecretMatches(u.secret_hash, secret);
  return false;
}

}  // namespace pressidor::files
