#pragma once
// Where each variable lives on the broker: prefix + "/var/" + the name as one topic level.
//
// A name becomes one level by percent-encoding ("%" and two upper-case hex digits) every byte that MQTT gives a
// meaning to or that would split or spoil the level: "/", "+", "#", "%" itself, the control characters
// 0x00-0x1F and 0x7F, and every byte of a sequence that is not valid UTF-8 or that encodes a C1 control
// (U+0080-U+009F), a UTF-16 surrogate or a non-character. All else stays as it is, so "Ch1.A_T_pressidor<.mA_druk_ist>"
// is its own topic level. Only the canonical encoding decodes, so a name has exactly one topic and back.

#include <optional>
#include <string>

namespace pressidor::mqtt {

// The name as one topic level; never fails.
std::string EncodeTopicLevel(const std::string& name);
// The name a topic level stands for; nullopt when the level is not the canonical encoding of any name.
std::optional<std::string> DecodeTopicLevel(const std::string& level);

// Whether a prefix can lead topics: not empty, at most 1024 bytes, no "+", "#", empty level, leading "$",
// control character or invalid UTF-8. "/" between levels is allowed ("plant/hall2").
bool IsValidPrefix(const std::string& prefix);

std::string VariableTopic(const std::string& prefix, const std::string& name);
// The variable name of a topic under the prefix; nullopt for any other topic.
std::optional<std::string> VariableOfTopic(const std::string& prefix, const std::string& topic);

// The retained status and heartbeat of one client (protocol.h), and the client a status topic belongs to.
std::string StatusTopic(const std::string& prefix, const std::string& client_id);
std::optional<std::string> ClientOfStatusTopic(const std::string& prefix, const std::string& topic);
// Requests to a variable's owner to change it, and the variable a request topic is for.
std::string SetTopic(const std::string& prefix, const std::string& name);
std::optional<std::string> VariableOfSetTopic(const std::string& prefix, const std::string& topic);
// The owners' answers to one client's requests.
std::string ReplyTopic(const std::string& prefix, const std::string& client_id);

// The panels' shared alarm of one gauge (1 to 8) of a machine, its designation as one level, and what an
// alarm topic names; nullopt for a topic that is no canonical alarm topic.
std::string AlarmTopic(const std::string& prefix, const std::string& machine, int gauge);
std::string AlarmsFilter(const std::string& prefix);  // every alarm of the plant
struct AlarmOfTopic {
  std::string machine;
  int gauge = 0;
};
std::optional<AlarmOfTopic> AlarmTopicNames(const std::string& prefix, const std::string& topic);
bool IsAlarmTopic(const std::string& prefix, const std::string& topic);

// The longest topic MQTT can carry, in bytes.
inline constexpr std::size_t kMaxTopicBytes = 65535;

}  // namespace pressidor::mqtt
