#pragma once
#include <cstdint>
#include <string>

#include "platform/value.h"

namespace pressidor {

// One preset row, copied as a whole value.
struct PresetDef {
  Value Bookmark;  // the row's key as a byte array
  std::string VarName;
  std::int16_t OffsetOrBitNo = 0;
  double AbsMin = 0;
  double AbsMax = 0;
  double Min = 0;
  double Max = 0;
  std::int16_t Pass = 0;
  // Every field above was read from its database row. A record that is not loaded (the start-up record, a row
  // with a field that failed to read) gives nobody a setpoint to edit and is never written back.
  bool Loaded = false;

  // The row as the engine gave it when it was loaded or last written, with its stored types. A write-back
  // changes the row only while it still holds these, and only where Min, Max or Pass differ from them.
  struct StoredRow {
    Value machine_type, var_name, offset_or_bitno, Min, Max, Pass;
  } Stored;
};

}  // namespace pressidor
