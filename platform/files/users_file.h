#pragma once
// The users of a project in its "users.json": a name, an access level and the Argon2id hash of the user's PIN
// or password (libsodium's crypto_pwhash_str), never the secret itself.
//
//   { "users": [ { "name": "operator", "level": 2, "secret": "$argon2id$v=19$m=65536,t=2,p=1$..." } ] }
//
// The file is read afresh at every question, so that pressidor-users changes a running panel's users. No
// failure message ever quotes a secret or a hash.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/project_files.h"
#include "platform/user_directory.h"

namespace pressidor::files {

inline constexpr const char* kUsersFile = project_files::kUsersFile;
inline constexpr int kMaxUserNameBytes = 64;
inline constexpr int kMinSecretBytes = 4;
inline constexpr int kMaxSecretBytes = 128;
// A file larger than this is no users file the tool wrote (about 150 bytes a user).
inline constexpr long long kMaxUsersFileBytes = 1024 * 1024;
// The most a hash may cost, in KiB of memory and KiB times passes: about a second on a panel PC, four times the
// tool's own cost (64 MiB, 2 passes). A hash beyond it would freeze a login for long or take gigabytes.
inline constexpr long long kMaxHashMemoryKib = 256 * 1024;
inline constexpr long long kMaxHashWorkKib = 4 * 64 * 1024 * 2;

struct HashCost {
  long long memory_kib = 0, passes = 0;
  int lanes = 0;
};
// The cost an Argon2id hash text names; nullopt for any other text.
std::optional<HashCost> CostOf(const std::string& hash);
// Why the hash cannot be a user's secret, or "": no Argon2id hash, or a cost outside what a login may take.
std::string HashCostProblem(const std::string& hash);
// Whether the hash is cheaper than the one pressidor-users makes, and so quicker to guess.
bool CheaperThanTheTool(const std::string& hash);

struct StoredUser {
  std::string name;
  int level = 0;
  std::string secret_hash;
};

// The users in file order. Throws 53 for a missing file, 70 or 75 when it cannot be read, 13 naming the place
// for anything else than a regular file of at most kMaxUsersFileBytes in the format above: a name that is
// empty, too long, has control characters or marks that turn the writing direction or is given twice (letter
// case aside), a level outside 0 to 5, a secret that is no Argon2id hash or costs more than a login may take.
std::vector<StoredUser> LoadUsers(const std::filesystem::path& file);

// Replaces the file in one step with one readable by its owner only. Throws 75 when it cannot; the old file
// then stays as it was.
void SaveUsers(const std::filesystem::path& file, const std::vector<StoredUser>& users);

// The Argon2id hash of the secret at libsodium's interactive cost. Throws 7 when the memory for it is lacking.
std::string HashSecret(const std::string& secret);
// Whether the secret gives that hash; false for anything that is no Argon2id hash.
bool SecretMatches(const std::string& hash, const std::string& secret);

// Why a name cannot be a user's name, or "".
std::string UserNameProblem(const std::string& name);

class UsersFile : public UserDirectory {
 public:
  explicit UsersFile(std::filesystem::path file) : file_(std::move(file)) {}

  // As LoadUsers.
  std::vector<UserAccount> Users() override;
  // As LoadUsers when the file is unusable.
  bool CheckSecret(const std::string& name, const std::string& secret) override;

  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace pressidor::files
