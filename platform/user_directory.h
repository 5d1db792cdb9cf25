#pragma once
// The people who may log in at the panel, with their access levels.

#include <string>
#include <vector>

namespace pressidor {

struct UserAccount {
  std::string name;
  int level = 0;  // 0 to 5
};

class UserDirectory {
 public:
  virtual ~UserDirectory() = default;
  // Every user in the directory's order; throws a Failure when the directory cannot be read or is malformed.
  virtual std::vector<UserAccount> Users() = 0;
  // Whether the secret is the named user's; false for an unknown user; throws a Failure when the directory
  // cannot be read, which callers count as a wrong secret.
  virtual bool CheckSecret(const std::string& name, const std::string& secret) = 0;
};

}  // namespace pressidor
