#pragma once
// pressidor-users: the users of a project and their secrets.
//
//   pressidor-users PROJECT add NAME --level N | passwd NAME | remove NAME | list
//
// A secret is asked twice on the terminal, never echoed, and never taken from the command line; only its
// Argon2id hash is stored (users_file.h).

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pressidor::users {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Where the secret comes from.
class SecretPrompt {
 public:
  virtual ~SecretPrompt() = default;
  // Shows the prompt and reads one line without echo; nullopt when there is no terminal or it ended.
  virtual std::optional<std::string> Ask(const std::string& prompt) = 0;
};

// The controlling terminal (/dev/tty), with its echo off while a secret is typed and restored after,
// also when the program is interrupted.
class TerminalPrompt : public SecretPrompt {
 public:
  std::optional<std::string> Ask(const std::string& prompt) override;
};

// The arguments after the program name; results to out, messages to err; gives the exit status.
int RunUsersTool(const std::vector<std::string>& args, SecretPrompt& prompt, std::ostream& out, std::ostream& err);

std::string UsersHelp();

}  // namespace pressidor::users
