/*
 * Maintains a project's users file from the command line: adds and removes users, changes secrets,
 * and lists names with levels. RunUsersTool hands the arguments to Run and turns what it throws
 * into messages and exit codes. Run checks the command line and the paths, loads the whole user
 * list, changes it in memory and saves it back whole, so a failure before the save leaves the file
 * as it was. Secrets come through a SecretPrompt, and only their hash enters the list.
 * TerminalPrompt reads them from the controlling terminal with echo off and shares the saved
 * settings with a signal handler.
 */
#include "apps/users/users_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <ostream>

#include "apps/cli/command_line.h"
#include "platform/failure.h"
#include "platform/files/users_file.h"
#include "platform/value.h"

namespace pressidor::users {

namespace fs = std::filesystem;

namespace {

// The terminal's settings while its echo is off, for the signal handler to put back.
int g_tty = -1;
termios g_saved{};

// Puts the echo back, then raises the same signal again under its default action, so the process
// still ends as that signal would have ended it.
extern "C" void RestoreAndRaise(int signal) {
  if (g_tty >= 0) ::tcsetattr(g_tty, TCSAFLUSH, &g_saved);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Wipes the secrets' bytes before their memory goes back.
struct Wiped {
  std::optional<std::string>& a;
  std::optional<std::string>& b;
  ~Wiped() {
    for (auto* s : {&a, &b})
      if (*s && !(*s)->empty()) sodium_memzero((*s)->data(), (*s)->size());
  }
};

constexpr const char* kProgram = "pressidor-users";

// Thrown for a wrong command line; RunUsersTool answers it with kExitUsage, where other failures
// give kExitFailed.
struct Usage {
  std::string message;
};

// Matches the name exactly, letter case included, unlike the duplicate check in add; gives end()
// when there is none.
std::vector<files::StoredUser>::iterator Find(std::vector<files::StoredUser>& users, const std::string& name) {
  return std::find_if(users.begin(), users.end(), [&](const files::StoredUser& u) { return u.name == name; });
}

// Asks twice; "" and a message in *error when the two differ or the secret is unfit.
std::string NewSecret(SecretPrompt& prompt, const std::string& name, std::ostream& err, std::string* error) {
  std::optional<std::string> first = prompt.Ask("New PIN or password for " + name + ": "), second;
  // Holds references, so the second entry, assigned later, is wiped as well on every way out.
  Wiped wiped{first, second};
  if (!first) {
    *error = "no terminal to ask for the secret on (it is never read from the command line or a pipe)";
    return "";
  }
  second = prompt.Ask("The same again: ");
  if (!second || *first != *second) {
    *error = "the two entries differ; nothing changed";
    return "";
  }
  const std::string& secret = *first;
  if (secret.size() < static_cast<std::size_t>(files::kMinSecretBytes) ||
      secret.size() > static_cast<std::size_t>(files::kMaxSecretBytes)) {
    *error = "a secret needs " + DecimalText(files::kMinSecretBytes) + " to " + DecimalText(files::kMaxSecretBytes) +
             " characters; nothing changed";
    return "";
  }
  // Only a note: the secret is accepted all the same. Any byte outside '0' to '9' triggers it,
  // letters and UTF-8 umlauts alike.
  if (!std::all_of(secret.begin(), secret.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
    err << "pressidor-users: note: the panel's keypad has digits only; this secret needs a keyboard at the panel\n";
  return files::HashSecret(secret);
}

int Level(const std::string& text) {
  int level = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
  // The whole text must be one number: "3" passes, "3x" stops before the end, "" and "+3" do not
  // parse, and "6" is out of range.
  if (ec != std::errc() || end != text.data() + text.size() || level < 0 || level > 5)
    throw Usage{"--level needs an access level from 0 to 5, not '" + text + "'"};
  return level;
}

std::vector<files::StoredUser> LoadOrNone(const fs::path& file) {
  std::error_code ec;
  // A project without the file has no users yet, so the first add starts from an empty list.
  if (!fs::exists(file, ec)) return {};
  return files::LoadUsers(file);
}

int Run(const std::vector<std::string>& args, SecretPrompt& prompt, std::ostream& out, std::ostream& err) {
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    out << UsersHelp();
    return kExitOk;
  }
  if (std::find(args.begin(), args.end(), "--version") != args.end()) {
    out << cli::VersionText(kProgram);
    return kExitOk;
  }
  // Comes before the count, so that a lone unknown option is named instead of being reported as a
  // missing command.
  if (!args.empty() && args[0].rfind('-', 0) == 0) throw Usage{cli::Unknown(args[0])};
  if (args.size() < 2) throw Usage{"needs a project and a command"};
  const fs::path project = args[0];
  const std::string command = args[1];
  if (command != "add" && command != "passwd" && command != "remove" && command != "list")
    throw Usage{cli::Unknown(command)};
  if (std::string problem = cli::PathProblem(project, cli::PathKind::Directory, true); !problem.empty()) {
    err << kProgram << ": the project directory " << problem << "\n";
    return kExitFailed;
  }
  const fs::path file = project / files::kUsersFile;
  if (std::string problem = cli::PathProblem(file, cli::PathKind::File, false); !problem.empty()) {
    err << kProgram << ": the users file " << problem << "\n";
    return kExitFailed;
  }

  if (command == "list") {
    if (args.size() != 2) throw Usage{"list takes no more arguments"};
    for (const auto& u : LoadOrNone(file)) out << u.name << "\t" << u.level << "\n";
    return kExitOk;
  }
  if (args.size() < 3) throw Usage{command + " needs a user name"};
  const std::string name = args[2];
  std::vector<files::StoredUser> users = LoadOrNone(file);

  if (command == "add") {
    // Stays empty until a level is given, which tells a missing --level from level 0. When it is
    // given twice, the last one counts.
    std::optional<int> level;
    for (std::size_t i = 3; i < args.size(); ++i) {
      if (args[i] == "--level" && i + 1 < args.size()) {
        level = Level(args[++i]);
      } else if (args[i].rfind("--level=", 0) == 0) {
        level = Level(args[i].substr(8));
      } else if (args[i].rfind('-', 0) == 0) {
        throw Usage{cli::Unknown(args[i]) + ": add takes only --level N after the name"};
      } else {
        throw Usage{"add takes only --level N after the name, not '" + args[i] + "'"};
      }
    }
    if (!level) throw Usage{"add needs --level N"};
    // The name and its duplicates are checked before the prompt, so nobody types a secret for a
    // user who cannot be added.
    if (const std::string problem = files::UserNameProblem(name); !problem.empty()) {
      err << "pressidor-users: '" << name << "' cannot be a user: " << problem << "\n";
      return kExitFailed;
    }
    // Letter case aside as the users file compares names, umlauts too: a second one would make it unusable.
    for (const auto& u : users)
      if (UpperCase(u.name) == UpperCase(name)) {
        err << "pressidor-users: there is a user '" << u.name << "' already; use passwd to give a new secret\n";
        return kExitFailed;
      }
    std::string error;
    const std::string hash = NewSecret(prompt, name, err, &error);
    // An empty hash stands for failure; the reason is in error, and the file has not been touched.
    if (hash.empty()) {
      err << "pressidor-users: " << error << "\n";
      return kExitFailed;
    }
    users.push_back({name, *level, hash});
    files::SaveUsers(file, users);
    out << "added " << name << " at level " << *level << " to " << file.string() << "\n";
    return kExitOk;
  }

  if (args.size() != 3) throw Usage{command + " takes only the user's name"};
  const auto user = Find(users, name);
  if (user == users.end()) {
    err << "pressidor-users: there is no user '" << name << "' in " << file.string() << "\n";
    return kExitFailed;
  }
  if (command == "passwd") {
    std::string error;
    const std::string hash = NewSecret(prompt, name, err, &error);
    if (hash.empty()) {
      err << "pressidor-users: " << error << "\n";
      return kExitFailed;
    }
    user->secret_hash = hash;
    files::SaveUsers(file, users);
    out << "changed the secret of " << name << "\n";
    return kExitOk;
  }
  // Removing the last user saves an empty list and leaves the file in place, which is why the
  // warning below asks for its removal.
  users.erase(user);
  files::SaveUsers(file, users);
  out << "removed " << name << "\n";
  if (users.empty())
    err << "pressidor-users: no user is left, so nobody can log in; remove " << file.string()
        << " to start the panel with --level again\n";
  return kExitOk;
}

}  // namespace

std::optional<std::string> TerminalPrompt::Ask(const std::string& prompt) {
  // Opens the terminal itself, not standard input, so redirected input cannot answer the prompt.
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  termios saved{};
  const bool is_terminal = ::tcgetattr(tty, &saved) == 0;
  if (!is_terminal) {
    ::close(tty);
    return std::nullopt;
  }
  termios quiet = saved;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  // ECHONL still shows the newline, so the next prompt starts on a line of its own although the
  // typing is hidden.
  quiet.c_lflag |= ECHONL;
  // The settings are stored before g_tty marks them as usable, and the handlers are set before
  // echo goes off, so a signal arriving while it is off finds what to restore.
  g_saved = saved;
  g_tty = tty;
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, RestoreAndRaise);
  ::tcsetattr(tty, TCSAFLUSH, &quiet);
  (void)!::write(tty, prompt.data(), prompt.size());

  std::string line;
  bool ended = false;
  for (char c; !ended;) {
    const ssize_t n = ::read(tty, &c, 1);
    // A read interrupted by a signal is tried again; end of input or another error leaves the loop
    // with ended still false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c == '\n' || c == '\r') {
      ended = true;
    } else {
      line += c;
    }
  }
  ::tcsetattr(tty, TCSAFLUSH, &saved);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_DFL);
  g_tty = -1;
  ::close(tty);
  // Only a line closed with Enter counts: "12" followed by end of input is discarded, while Enter
  // alone returns an empty string, which differs from no answer.
  if (!ended) {
    sodium_memzero(line.data(), line.size());
    return std::nullopt;
  }
  return line;
}

std::string UsersHelp() {
  return R"(Usage: pressidor-users PROJECT add NAME --level N
   or: pressidor-users PROJECT passwd NAME
   or: pressidor-users PROJECT remove NAME
   or: pressidor-users PROJECT list

The users who may log in at the panels of a project, kept in PROJECT/users.json.

Commands:
  add NAME --level N   add a user with access level N (0 to 5); asks for the PIN
  passwd NAME          give the user a new PIN or password
  remove NAME          remove the user
  list                 the users and their levels

The PIN or password is asked twice on the terminal and never shown; it is
never taken from the command line or a pipe. Only its Argon2id hash is stored,
in a file readable by its owner alone. A PIN of digits can be typed on the
panel's keypad; a password with letters needs a keyboard at the panel.

While PROJECT/users.json exists, the panel starts at the project's
default_level and refuses --level.

Options:
  -h, --help           show this text
  --version            show the version

Exit status:
  0   success
  1   the command failed
  2   a wrong command line
)";
}

int RunUsersTool(const std::vector<std::string>& args, SecretPrompt& prompt, std::ostream& out, std::ostream& err) {
  try {
    return Run(args, prompt, out, err);
  } catch (const Usage& u) {
    err << cli::WrongUse(kProgram, u.message, UsersHelp());
    return kExitUsage;
  } catch (const Failure& f) {
    err << "pressidor-users: " << f.description << "\n";
  } catch (const std::exception& e) {
    err << "pressidor-users: " << e.what() << "\n";
  }
  return kExitFailed;
}

}  // namespace pressidor::users
