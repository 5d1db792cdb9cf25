// The shared alarm messages: any payload is refused with a reason or gives an event that says nothing
// contradictory, and that event sent again reads back the same; every machine and gauge has one alarm topic
// and back, and only canonical alarm topics name one.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "host/alarm_message.h"
#include "platform/mqtt/topic_names.h"

namespace pressidor {
namespace {

std::string Text(const AlarmEvent& e) {
  auto t = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("-"); };
  return e.machine + "/" + std::to_string(e.gauge) + " since " + std::to_string(e.since_ms) + " until " +
         t(e.until_ms) + " by '" + e.acked_by + "' at " + t(e.acked_at_ms) + " value " + std::to_string(e.value) +
         " peak " + std::to_string(e.peak) + " limit " + std::to_string(e.limit) + " panel '" + e.panel + "'";
}

void Payload(const std::string& payload) {
  std::string problem;
  const auto e = host::ParseAlarmPayload(payload, "A", 3, &problem);
  if (!e) {
    FUZZ_CHECK(!problem.empty(), payload);
    return;
  }
  FUZZ_CHECK(e->since_ms > 0, Text(*e));
  FUZZ_CHECK(!e->until_ms || *e->until_ms >= e->since_ms, Text(*e));
  FUZZ_CHECK(e->Acknowledged() == !e->acked_by.empty(), Text(*e));
  const auto again = host::ParseAlarmPayload(host::AlarmPayload(*e, 1), "A", 3, &problem);
  FUZZ_CHECK(again.has_value(), Text(*e) + ": " + problem);
  FUZZ_CHECK(Text(*again) == Text(*e), Text(*e) + " came back as " + Text(*again));
}

void Topic(FuzzedDataProvider& in) {
  const std::string prefix = "pressidor";
  const std::string machine = in.ConsumeRandomLengthString(24);
  const int gauge = in.ConsumeIntegralInRange(1, 8);
  const std::string topic = mqtt::AlarmTopic(prefix, machine, gauge);
  const auto names = mqtt::AlarmTopicNames(prefix, topic);
  FUZZ_CHECK(names && names->machine == machine && names->gauge == gauge, topic);
  const std::string any = prefix + "/alarm/" + in.ConsumeRemainingBytesAsString();
  if (const auto found = mqtt::AlarmTopicNames(prefix, any))
    FUZZ_CHECK(mqtt::AlarmTopic(prefix, found->machine, found->gauge) == any, any);
}

}  // namespace
}  // namespace pressidor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool())
    pressidor::Payload(in.ConsumeRemainingBytesAsString());
  else
    pressidor::Topic(in);
  return 0;
}
