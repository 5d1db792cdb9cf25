/*
 * Turns the program's arguments into a PanelOptions or one error text, and composes the --help
 * text. Three flags without a value are matched directly in ParseCommandLine; every other name is
 * looked up in ValueOptions, whose setter checks the value and either stores it or returns the
 * error to show. Parsing ends at the first error. Language codes and dialog names are taken from
 * project_files and host rather than spelled out here, while the defaults quoted in the help are
 * plain text and have to be kept in step by hand.
 */
#include "apps/panel/panel_options.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>
#include <map>

#include "apps/cli/command_line.h"
#include "host/host_keys.h"
#include "platform/mqtt/variable_service.h"
#include "platform/project_files.h"

namespace pressidor::panel {

namespace {

// A whole decimal number in [low, high], nothing else around it.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused, while "-5" is
  // read. "12x" is refused because ptr stops at the x, before end; "99999999999" overflows int and
  // comes back in ec. The range is tested last, once value is known to be set.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

using Setter = std::function<std::string(PanelOptions&, const std::string&)>;  // "" or the error

// The keys are whole option names, dashes included, as ParseCommandLine looks them up. A setter
// must return "" only when it has stored the value, since any other text ends the parse. The table
// is built at the first call and shared by later ones.
const std::map<std::string, Setter>& ValueOptions() {
  static const std::map<std::string, Setter> options{
      {"--project",
       [](PanelOptions& o, const std::string& v) -> std::string {
         // An empty value gets this far from "--project=" or from an empty argument after the
         // name, so the setter has to refuse it itself.
         if (v.empty()) return "--project needs a directory";
         o.project = v;
         return "";
       }},
      {"--machine",
       [](PanelOptions& o, const std::string& v) -> std::string {
         // The result is stored before it is tested: a refused number leaves the option unset, and
         // the error returned next ends the parse. The limits are those of a short, usually -32768
         // to 32767.
         o.machine = WholeNumber(v, SHRT_MIN, SHRT_MAX);
         return o.machine ? "" : "--machine needs a machine number, not '" + v + "'";
       }},
      {"--level",
       [](PanelOptions& o, const std::string& v) -> std::string {
         o.level = WholeNumber(v, 0, 5);
         return o.level ? "" : "--level needs an access level from 0 to 5, not '" + v + "'";
       }},
      {"--width",
       [](PanelOptions& o, const std::string& v) -> std::string {
         // The range only bounds the number; the comparison below picks the three classes, so 900
         // passes here and is still refused. Unlike the other numeric setters, this one leaves the
         // option untouched on an error.
         const auto w = WholeNumber(v, 800, 1280);
         if (w && (*w == 800 || *w == 1024 || *w == 1280)) {
           o.width = w;
           return "";
         }
         return "--width needs 800, 1024 or 1280, not '" + v + "'";
       }},
      {"--language",
       [](PanelOptions& o, const std::string& v) -> std::string {
         const auto& all = Languages();
         // The comparison is exact, so upper and lower case count as different codes.
         if (std::find(all.begin(), all.end(), v) == all.end())
           return "--language needs " + project_files::LanguageCodes("or") + ", not '" + v + "'";
         o.language = v;
         return "";
       }},
      {"--variables",
       [](PanelOptions& o, const std::string& v) -> std::string {
         // rfind with position 0 can match only at the start, which makes it a test for the
         // prefix. Only the scheme is looked at here; host, port and prefix are stored as typed.
         if (v.rfind("mqtt://", 0) != 0 && v.rfind("mqtts://", 0) != 0)
           return "--variables needs mqtt://HOST[:PORT][/PREFIX] or mqtts://..., not '" + v + "'";
         o.variables = v;
         return "";
       }},
      {"--mqtt-settings",
       [](PanelOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "--mqtt-settings needs a file name";
         o.mqtt_settings = v;
         return "";
       }},
      {"--log-size-mb",
       [](PanelOptions& o, const std::string& v) -> std::string {
         o.log_size_mb = WholeNumber(v, 1, 1024);
         return o.log_size_mb ? "" : "--log-size-mb needs a size in MB from 1 to 1024, not '" + v + "'";
       }},
      {"--log-files",
       [](PanelOptions& o, const std::string& v) -> std::string {
         o.log_files = WholeNumber(v, 1, 100);
         return o.log_files ? "" : "--log-files needs a number of files from 1 to 100, not '" + v + "'";
       }},
      {"--open",
       [](PanelOptions& o, const std::string& v) -> std::string {
         // The host's own lookup decides what counts as a dialog, and the error takes its list of
         // names from the host too.
         if (!host::DialogNamed(v)) return "--open needs " + host::ActionNames(true, "or") + ", not '" + v + "'";
         o.open = v;
         return "";
       }},
      {"--screenshot",
       [](PanelOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "--screenshot needs a file name";
         o.screenshot = v;
         return "";
       }},
  };
  return options;
}

// The languages laid out right to left, for --help.
std::string Mirrored() {
  // The separator goes before each code but the first, so two codes a and b give "a, b" and a
  // single one stands without a comma.
  std::string codes;
  for (const project_files::Language& l : project_files::kLanguages)
    if (l.right_to_left) codes += (codes.empty() ? "" : ", ") + std::string(l.code);
  return codes;
}

}  // namespace

const std::vector<std::string>& Languages() {
  // The lambda runs once, at the first call, and copies the codes in table order. The returned
  // reference stays valid until the program ends, so callers may keep it.
  static const std::vector<std::string> languages = [] {
    std::vector<std::string> codes;
    for (const project_files::Language& l : project_files::kLanguages) codes.push_back(l.code);
    return codes;
  }();
  return languages;
}

// Works from left to right, so an option given twice keeps its last value. On an error the options
// set before it are still in the result, and help or version may be among them: a caller has to
// decide which of the two it looks at first.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      result.options.help = true;
      continue;
    }
    if (arg == "--version") {
      result.options.version = true;
      continue;
    }
    if (arg == "--fullscreen") {
      result.options.fullscreen = true;
      continue;
    }
    std::string name = arg, value;
    bool has_value = false;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    const auto option = ValueOptions().find(name);
    if (option == ValueOptions().end()) {
      // The message quotes the argument as typed, with any "=value". A leading dash makes it an
      // unknown option, anything else a stray argument.
      result.error = arg.rfind("-", 0) == 0 ? cli::Unknown(arg) : "unexpected argument '" + arg + "'";
      return result;
    }
    // has_value, not an empty value, decides whether the next argument is used: "--project="
    // passes on "" instead of swallowing what follows.
    if (!has_value) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs a value";
        return result;
      }
      // The next argument is taken whatever it looks like, which is what lets "--machine -3" work.
      // Advancing i here keeps the loop from reading the value again as an option.
      value = args[++i];
    }
    if (std::string error = option->second(result.options, value); !error.empty()) {
      result.error = std::move(error);
      return result;
    }
  }
  return result;
}

// The text between the raw string marks is printed as it stands, so its line breaks and
// indentation are the layout on the terminal, and a source comment placed inside would be printed
// too. The exit statuses listed at the end repeat the kExit constants of the header; change both
// together.
std::string HelpText(const std::string& program) {
  return "Usage: " + program + R"( [options]

Shows the Pressidor gauge page on one screen of the panel's size, with a machine
simulator moving the actual pressures towards their setpoints.

Options:
  --project DIR       the project directory (default: the bundled demo project)
  --machine N         show machine N (sets "Ch-1.intern<.aktuelle_maschine>";
                      default: the project's value, 1 in the demo)
  --level N           the operator's access level, 0 to 5; 5 unlocks service mode
                      (sets "Ch-1.intern<.passwort>"; default: the project's
                      value); refused when the project has users (users.json),
                      as the demo has: then the level comes from a login
  --width W           the panel's width class: 800, 1024 or 1280; the screen is
                      800x600, 1024x768 or 1280x1024 (sets "parameter<.aufloesung>";
                      default: the project's value when it is one of these, else
                      1280; 1280 in the demo)
  --language L        )" +
         project_files::LanguageCodes("or") + "; " + Mirrored() + R"( lays the page out right to left
                      (sets "Ch-1.param_client<.arabisch>"; default: )" +
         project_files::StartLanguage(true) + R"( when the
                      project asks for Arabic layout, else )" +
         project_files::StartLanguage(false) + R"()
  --fullscreen        fill the display, for panel PCs (or "fullscreen": true in
                      project.json)
  --open DIALOG       open a dialog of the panel at start, also for a screenshot:
                      )" +
         host::ActionNames(true, "or") + R"(
  --screenshot FILE   render the page offscreen after its first refresh, save it
                      as a PNG of the screen's size and exit (default: show the
                      page; with no display, save ./pressidor-panel.png)
  --log-size-mb N     the error log moves to NAME.1.log beyond N MB (default 4)
  --log-files N       rotated error logs kept beside it (default 4)
  -h, --help          show this text
  --version           show the version
)" + mqtt::VariablesOptionHelp() +
         R"(
Without --variables the HMI variables live in this program, starting from the
project's variables.json, and the machine simulator runs here; with it they
come from the broker, where pressidor-mqtt simulate runs the simulator.

Without a display (neither DISPLAY nor WAYLAND_DISPLAY set, nor QT_QPA_PLATFORM
naming a screen such as eglfs or linuxfb) the page is rendered offscreen and
saved as a screenshot; the program says where.

A project directory holds variables.json (the initial variable values),
project.json (panel settings), texts/<language>.json, help/<language>.html,
users.json (the users who may log in; see pressidor-users), the pictures
beneath Standard/ and Pressidor/Pressidor.ini with the preset database
Pressidor/Pressidor.mdb. When the database is missing but
Pressidor/presets.csv exists, the database is created from it. The audit trail
of every login and change goes to Pressidor/audit.db (see pressidor-audit); the
panel does not start where it cannot write it. A screenshot takes no input and
changes nothing, so it needs no audit trail and works on a read-only project,
such as the installed demo: to run the panel on that, copy it to a folder of
your own first.

project.json: "entry_permitted", "default_level" (the level without a login,
default 0), "auto_logout_minutes" (default 10; 0 never), "print_dir" (default
a Pressidor folder in the user's documents), "fullscreen", "panel_id" (default
the computer's name) and "keys", which maps footer keys to actions (default
1 help, 2 print, 3 login, 7 info, 8 alarms, 9 machine, 11 leave); the actions
are )" + host::ActionNames(false, "and") +
         R"(. A setting not among these is
warned of at start and ignored.

Closing the window or SIGTERM ends the panel with exit status 0.

Failure reports of the page go to stderr and to the error log named at start.

Exit status:
  0   success, or the panel was left
  1   a missing or broken project, or the page could not be saved
  2   a wrong command line
  3   no display device for QT_QPA_PLATFORM (eglfs, linuxfb)
)";
}

}  // namespace pressidor::panel
