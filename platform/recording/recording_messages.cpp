/*
 * Keeps the text of each message box and returns at once, adding a text only after the failure
 * check has passed.
 */
#include "platform/recording/recording_messages.h"

namespace pressidor {

void RecordingMessages::Show(const std::string& text) {
  const AccessSite site{"MessageBox", "Show", 0, Direction::Call, {}};
  recorder_.Check(site, static_cast<std::int32_t>(ErrorNumber::AutomationError), Value::String(text));
  texts_.push_back(text);
  recorder_.Log({"MessageBox", "Show", 0, Direction::Call, Value::String(text), {}, false});
}

}  // namespace pressidor
