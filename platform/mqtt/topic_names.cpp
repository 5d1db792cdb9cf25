/*
 * Maps variable, client and machine names to MQTT topics and back. EncodeTopicLevel escapes what
 * may not stand inside one topic level, and DecodeTopicLevel accepts only what the encoder would
 * produce, so a name and its level correspond one to one. The topic builders put such a level
 * under the prefix and a fixed word; their counterparts strip that head, decode the rest and give
 * nullopt for a foreign topic. The prefix is inserted as it stands, so it should be one that
 * IsValidPrefix accepts.
 */
#include "platform/mqtt/topic_names.h"

#include <cstdint>

namespace pressidor::mqtt {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Writes two upper-case hex digits: '/' is 0x2F, giving 2 and 15, hence "%2F". The unsigned
// parameter keeps both indexes within 0 to 15.
void Escape(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// '/' separates levels and '+' and '#' are wildcards in MQTT. '%' is escaped as well, so that a
// literal "%2F" in a name becomes "%252F" and is not read back as a slash.
bool MustEscapeAscii(unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '+' || c == '#' || c == '%'; }

// Length of the valid, acceptable UTF-8 sequence at s[i], or 0 when its bytes must be escaped one by one.
std::size_t AcceptableSequence(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len;
  char32_t cp;
  // The first byte gives the length and the top bits. For C3 A4 the length is 2 and cp starts at
  // 3; the second byte adds 0x24, giving 0xE4. C0, C1, F5 and above, and stray continuation bytes,
  // cannot begin a valid sequence.
  if (c >= 0xC2 && c <= 0xDF)
    len = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF)
    len = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4)
    len = 4, cp = c & 0x07;
  else
    return 0;
  // A sequence cut off by the end of the text is refused before the loop could read past it.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest code point that needs this length. E0 80 AF would decode to 0x2F, a slash in
  // three bytes; being below 0x800 it is refused.
  const char32_t min = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (cp < min || cp > 0x10FFFF) return 0;                                  // overlong or beyond Unicode
  if (cp <= 0x9F) return 0;                                                 // C1 controls
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;                               // surrogates
  // The mask matches the last two code points of each plane, such as 0xFFFE and 0x1FFFF.
  if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return 0;  // non-characters
  return len;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is not canonical
}

}  // namespace

std::string EncodeTopicLevel(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      if (MustEscapeAscii(c))
        Escape(out, c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (const std::size_t len = AcceptableSequence(name, i)) {
      out.append(name, i, len);
      i += len;
    } else {
      // Only this one byte is escaped and the scan resumes at the next, so valid characters after
      // a bad byte stay readable: the byte FF followed by "a" becomes "%FFa".
      Escape(out, c);
      ++i;
    }
  }
  return out;
}

std::optional<std::string> DecodeTopicLevel(const std::string& level) {
  std::string name;
  name.reserve(level.size());
  for (std::size_t i = 0; i < level.size(); ++i) {
    if (level[i] != '%') {
      name += level[i];
      continue;
    }
    // Two characters must follow the '%': "%2" has size 2, and 0 + 2 >= 2 refuses it, while "%2F"
    // passes.
    if (i + 2 >= level.size()) return std::nullopt;
    const int hi = HexValue(level[i + 1]), lo = HexValue(level[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    name += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Anything but the one encoding of the name (an escaped "A", raw "/") would give a second topic for it.
  if (EncodeTopicLevel(name) != level) return std::nullopt;
  return name;
}

// A prefix may span several levels, as in "plant/hall", but an outer or doubled slash would create
// an empty level. MQTT sets topics beginning with '$' apart for the broker's own use. '%' is
// allowed, because the prefix is compared as it stands and not decoded.
bool IsValidPrefix(const std::string& prefix) {
  if (prefix.empty() || prefix.size() > 1024 || prefix.front() == '$') return false;
  if (prefix.front() == '/' || prefix.back() == '/' || prefix.find("//") != std::string::npos) return false;
  for (std::size_t i = 0; i < prefix.size();) {
    const auto c = static_cast<unsigned char>(prefix[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F || c == '+' || c == '#') return false;
      ++i;
    } else if (const std::size_t len = AcceptableSequence(prefix, i)) {
      i += len;
    } else {
      return false;
    }
  }
  return true;
}

std::string VariableTopic(const std::string& prefix, const std::string& name) {
  return prefix + "/var/" + EncodeTopicLevel(name);
}

namespace {

// What follows the head must be a single level: for "p/var/a/b" the rest "a/b" holds a raw slash,
// which DecodeTopicLevel refuses. A topic ending right after the head yields an empty name, not
// nullopt.
std::optional<std::string> LevelUnder(const std::string& prefix, const char* kind, const std::string& topic) {
  const std::string head = prefix + "/" + kind + "/";
  if (topic.size() < head.size() || topic.compare(0, head.size(), head) != 0) return std::nullopt;
  return DecodeTopicLevel(topic.substr(head.size()));
}

}  // namespace

std::optional<std::string> VariableOfTopic(const std::string& prefix, const std::string& topic) {
  return LevelUnder(prefix, "var", topic);
}

std::string StatusTopic(const std::string& prefix, const std::string& client_id) {
  return prefix + "/status/" + EncodeTopicLevel(client_id);
}

std::optional<std::string> ClientOfStatusTopic(const std::string& prefix, const std::string& topic) {
  return LevelUnder(prefix, "status", topic);
}

std::string SetTopic(const std::string& prefix, const std::string& name) {
  return prefix + "/set/" + EncodeTopicLevel(name);
}

std::optional<std::string> VariableOfSetTopic(const std::string& prefix, const std::string& topic) {
  return LevelUnder(prefix, "set", topic);
}

std::string ReplyTopic(const std::string& prefix, const std::string& client_id) {
  return prefix + "/reply/" + EncodeTopicLevel(client_id);
}

// The gauge is not checked here, but AlarmTopicNames reads back only 1 to 8.
std::string AlarmTopic(const std::string& prefix, const std::string& machine, int gauge) {
  return prefix + "/alarm/" + EncodeTopicLevel(machine) + "/" + std::to_string(gauge);
}

std::string AlarmsFilter(const std::string& prefix) { return prefix + "/alarm/#"; }

// Wider than AlarmTopicNames: whatever follows the head counts, at any depth, as with the filter.
// The bare "PREFIX/alarm", which "#" matches too, does not.
bool IsAlarmTopic(const std::string& prefix, const std::string& topic) {
  const std::string head = prefix + "/alarm/";
  return topic.size() > head.size() && topic.compare(0, head.size(), head) == 0;
}

std::optional<AlarmOfTopic> AlarmTopicNames(const std::string& prefix, const std::string& topic) {
  if (!IsAlarmTopic(prefix, topic)) return std::nullopt;
  // 7 is the length of "/alarm/". With prefix "p", "p/alarm/A/3" leaves "A/3": the slash is at 1,
  // the size is 1 + 2, and the result is machine "A", gauge 3.
  const std::string rest = topic.substr(prefix.size() + 7);
  const auto slash = rest.find('/');
  // One level for the machine, one digit 1 to 8 for the gauge, nothing more.
  if (slash == std::string::npos || rest.size() != slash + 2 || rest[slash + 1] < '1' || rest[slash + 1] > '8')
    return std::nullopt;
  auto machine = DecodeTopicLevel(rest.substr(0, slash));
  if (!machine) return std::nullopt;
  return AlarmOfTopic{std::move(*machine), rest[slash + 1] - '0'};
}

}  // namespace pressidor::mqtt
