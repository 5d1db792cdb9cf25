/*
 * Simulates a container whose property reads, property writes and drawing calls all pass through
 * the recorder. Each operation is first checked for an injected failure and then recorded; setters
 * change their field only after that, so a failed write keeps the old value. Drawing calls also
 * collect shape records.
 */
#include "platform/recording/recording_container.h"

namespace pressidor {

namespace {
constexpr const char* kObject = "Container";
constexpr auto kAutomation = static_cast<std::int32_t>(ErrorNumber::AutomationError);

// Get picks one of these by the field's type. A const char* would choose the bool overload, so
// text must arrive as std::string.
Value AsValue(float f) { return Value::Single(f); }
Value AsValue(bool b) { return Value::Boolean(b); }
Value AsValue(const std::string& s) { return Value::String(s); }
}  // namespace

template <class T>
T RecordingContainer::Get(const char* member, T value) {
  recorder_.Check({kObject, member, 0, Direction::Get, {}}, kAutomation);
  recorder_.Log({kObject, member, 0, Direction::Get, AsValue(value), {}, false});
  return value;
}

// Only checks and logs; the calling setter stores the value afterwards.
void RecordingContainer::Put(const char* member, const Value& value) {
  recorder_.Check({kObject, member, 0, Direction::Put, {}}, kAutomation, value);
  recorder_.Log({kObject, member, 0, Direction::Put, value, {}, false});
}

float RecordingContainer::Width() { return Get("Width", width_); }
float RecordingContainer::Height() { return Get("Height", height_); }
float RecordingContainer::TwipsPerPixelX() { return Get("TwipsPerPixelX", tppx_); }
float RecordingContainer::TwipsPerPixelY() { return Get("TwipsPerPixelY", tppy_); }
std::string RecordingContainer::ComponentFilePath() { return Get("ComponentFilePath", path_); }
bool RecordingContainer::AutoRedraw() { return Get("AutoRedraw", auto_redraw_); }

void RecordingContainer::SetWidth(float twips) {
  Put("Width", Value::Single(twips));
  width_ = twips;
}

void RecordingContainer::SetHeight(float twips) {
  Put("Height", Value::Single(twips));
  height_ = twips;
}

void RecordingContainer::SetAutoRedraw(bool on) {
  Put("AutoRedraw", Value::Boolean(on));
  auto_redraw_ = on;
}

// The four coordinates are logged together as the argument array, and the colour takes the value
// slot.
void RecordingContainer::Line(float x1, float y1, float x2, float y2, Colour colour) {
  const Value args = Value::Array({Value::Single(x1), Value::Single(y1), Value::Single(x2), Value::Single(y2)});
  recorder_.Check({kObject, "Line", 0, Direction::Call, {}}, kAutomation, Value::Long(colour), args);
  // Copies the AutoRedraw state of this moment, so switching it later does not alter shapes
  // already drawn.
  shapes_.push_back({ShapeRecord::Kind::Line, x1, y1, x2, y2, colour, auto_redraw_});
  recorder_.Log({kObject, "Line", 0, Direction::Call, Value::Long(colour), args, false});
}

void RecordingContainer::Box(float x1, float y1, float x2, float y2, Colour colour) {
  const Value args = Value::Array({Value::Single(x1), Value::Single(y1), Value::Single(x2), Value::Single(y2)});
  recorder_.Check({kObject, "Box", 0, Direction::Call, {}}, kAutomation, Value::Long(colour), args);
  shapes_.push_back({ShapeRecord::Kind::Box, x1, y1, x2, y2, colour, auto_redraw_});
  recorder_.Log({kObject, "Box", 0, Direction::Call, Value::Long(colour), args, false});
}

void RecordingContainer::SetPicture(PicturePtr picture) {
  // Built before the move below empties the pointer. The log shows the picture's path, or Null
  // when the picture is cleared.
  const Value value = picture ? Value::String(picture->Path()) : Value::Null();
  Put("Picture", value);
  picture_ = std::move(picture);
}

}  // namespace pressidor
