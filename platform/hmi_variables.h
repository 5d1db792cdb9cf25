#pragma once
#include <cstdint>
#include <string>

#include "platform/value.h"

namespace pressidor {

// The HMI runtime's variables, read and written by name.
class HmiVariables {
 public:
  virtual ~HmiVariables() = default;
  // The variable's current value, an array variable whole; throws a Failure for an unknown name or an unreachable
  // runtime.
  virtual Value Read(const std::string& name) = 0;
  // Gives the variable the value, an array whole; throws a Failure when the write is not taken. Callers pass status 0
  // and never read it.
  virtual void Write(const std::string& name, const Value& value, std::int16_t& status) = 0;
};

}  // namespace pressidor
