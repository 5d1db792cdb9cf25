/*
 * Fills an MqttSettings from a URL, a settings file and the environment, and renders it as text.
 * The three Apply functions work on the same struct and overwrite what their source gives, so
 * where two set one field the later call wins. Bad input in the URL or file ends in Fail, and
 * fields assigned before that point keep their new values.
 */
#include "platform/mqtt/mqtt_settings.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/failure.h"
#include "platform/mqtt/topic_names.h"
#include "platform/value.h"

namespace pressidor::mqtt {

namespace {

constexpr const char* kSource = "HmiVariables";

[[noreturn]] void Bad(const std::string& why) { Fail(ErrorNumber::InvalidProcedureCall, why, kSource); }

// Also strips the '\r' that a file with CRLF line ends can leave before the newline. Blank text
// returns early, since npos is no valid start for substr.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A whole number in [low, high]; false for anything else.
bool ParseInt(const std::string& text, long low, long high, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "80x" leaves end at the 'x' and is
  // refused. A number too large for long shows only in errno, which is why it is cleared before
  // the call. On failure `out` stays untouched.
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

bool ParseBool(const std::string& text, bool& out) {
  if (text == "true" || text == "yes" || text == "1") return out = true, true;
  if (text == "false" || text == "no" || text == "0") return out = false, true;
  return false;
}

}  // namespace

bool IsMqttUrl(const std::string& url) { return url.rfind("mqtt://", 0) == 0 || url.rfind("mqtts://", 0) == 0; }

void ApplyUrl(MqttSettings& s, const std::string& url) {
  std::string rest;
  if (url.rfind("mqtt://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("mqtts://", 0) == 0) {
    rest = url.substr(8);
    s.tls = true;
    // Set before the authority is read, so that a port given in the URL still replaces it.
    s.port = 8883;
  } else {
    Bad("The variable service URL must start with mqtt:// or mqtts://");
  }
  const auto slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  if (authority.find('@') != std::string::npos)
    Bad("The variable service URL must not hold a user or password; use the settings file or the environment");
  std::string host, port;
  // An IPv6 address has colons of its own, so the port is looked for only after the bracket:
  // "[::1]:1884" gives host "::1" and port "1884".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) Bad("The variable service URL has an unclosed '[' in its host");
    host = authority.substr(1, close - 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') Bad("The variable service URL has text after its host");
      port = after.substr(1);
    }
  } else {
    const auto colon = authority.rfind(':');
    host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  if (host.empty()) Bad("The variable service URL names no broker host");
  // The cast keeps bytes above 127, negative where char is signed, from passing for control
  // characters.
  for (char c : host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '?' || c == '#')
      Bad("The broker host in the variable service URL is not valid");
  s.host = host;
  if (!port.empty() || (authority.size() && authority.back() == ':')) {
    long p = 0;
    if (!ParseInt(port, 1, 65535, p)) Bad("The broker port in the variable service URL must be 1 to 65535");
    s.port = static_cast<int>(p);
  }
  if (slash != std::string::npos) {
    const std::string prefix = rest.substr(slash + 1);
    if (!prefix.empty()) {
      if (!IsValidPrefix(prefix))
        Bad("The topic prefix in the variable service URL is not valid (no '+', '#', empty level, leading '$' or "
            "control character)");
      s.prefix = prefix;
    }
  }
}

void ApplySettingsFile(MqttSettings& s, const std::string& path) {
  // A directory opens as a stream that reads nothing, which would pass for a file without settings.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    Fail(ErrorNumber::FileNotFound, "MQTT settings file '" + path + "' is a directory, not a file", kSource);
  // A missing path is no directory to the check above, which reports errors through ec instead of
  // throwing; it fails here.
  std::ifstream in(path);
  if (!in) Fail(ErrorNumber::FileNotFound, "MQTT settings file '" + path + "' cannot be read", kSource);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    // '#' and ';' start a comment only at the beginning of a line; further on they belong to the
    // value, so a password may contain them.
    if (t.empty() || t[0] == '#' || t[0] == ';' || t == "[mqtt]") continue;
    // The first '=' splits the line, so "password = a=b" gives the value "a=b".
    const auto eq = t.find('=');
    const std::string where = "MQTT settings file '" + path + "' line " + DecimalText(number);
    if (eq == std::string::npos) Bad(where + ": expected key = value");
    const std::string key = Trim(t.substr(0, eq));
    const std::string value = Trim(t.substr(eq + 1));
    long n = 0;
    auto number_in = [&](long low, long high) {
      if (!ParseInt(value, low, high, n))
        Bad(where + ": " + key + " must be a whole number from " + DecimalText(low) + " to " + DecimalText(high));
      return n;
    };
    if (key == "client_id")
      s.client_id = value;
    else if (key == "user")
      s.user = value;
    else if (key == "password")
      s.password = value;
    else if (key == "ca_file")
      s.ca_file = value;
    else if (key == "tls") {
      if (!ParseBool(value, s.tls)) Bad(where + ": tls must be true or false");
    } else if (key == "keep_alive")
      s.keep_alive = std::chrono::seconds(number_in(5, 65535));
    else if (key == "write_timeout_ms")
      s.write_timeout = std::chrono::milliseconds(number_in(10, 60000));
    else if (key == "subscribe_timeout_ms")
      s.subscribe_timeout = std::chrono::milliseconds(number_in(10, 60000));
    else if (key == "connect_timeout_ms")
      s.connect_timeout = std::chrono::milliseconds(number_in(100, 600000));
    else if (key == "reconnect_min_ms")
      s.reconnect_min = std::chrono::milliseconds(number_in(10, 600000));
    else if (key == "reconnect_max_ms")
      s.reconnect_max = std::chrono::milliseconds(number_in(10, 600000));
    else
      Bad(where + ": unknown key '" + key + "'");
  }
  // Checked after the loop because the two keys may come in either order. With reconnect_min_ms =
  // 20000 and no maximum in the file, the default of 10000 is raised to 20000.
  if (s.reconnect_max < s.reconnect_min) s.reconnect_max = s.reconnect_min;
}

void ApplyEnvironment(MqttSettings& s) {
  auto take = [](const char* name, std::string& into) {
    // An empty variable counts as not set, so it cannot clear a value taken from the file.
    if (const char* v = std::getenv(name); v && *v) into = v;
  };
  take("PRESSIDOR_MQTT_USER", s.user);
  take("PRESSIDOR_MQTT_PASSWORD", s.password);
  take("PRESSIDOR_MQTT_CA_FILE", s.ca_file);
  take("PRESSIDOR_MQTT_CLIENT_ID", s.client_id);
}

std::string Describe(const MqttSettings& s) {
  // ApplyUrl stores an IPv6 host without its brackets; they are put back so that its colons do not
  // run into the port.
  const bool v6 = s.host.find(':') != std::string::npos;
  std::string d = std::string(s.tls ? "mqtts://" : "mqtt://") + (v6 ? "[" + s.host + "]" : s.host) + ":" +
                  DecimalText(s.port) + "/" + s.prefix + " as '" + s.client_id + "'";
  if (!s.user.empty()) d += ", with user name";
  if (!s.password.empty()) d += ", with password";
  return d;
}

}  // namespace pressidor::mqtt
