#pragma once
// Values for the targets that take any value: the kinds that are neither text nor array, drawn the same way
// by each, so that one input means the same scalar to all of them.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

#include "platform/value.h"

namespace pressidor::fuzz {

// Kinds 0 to kScalarKinds - 1 of MakeScalar.
inline constexpr int kScalarKinds = 8;

// Empty, Null, Boolean, Byte, Integer, Long, Single, Double for kind 0 to 7; the floating kinds from any bits,
// NaNs, infinities and subnormals included.
inline Value MakeScalar(FuzzedDataProvider& in, int kind) {
  switch (kind) {
    case 0: return Value();
    case 1: return Value::Null();
    case 2: return Value::Boolean(in.ConsumeBool());
    case 3: return Value::Byte(in.ConsumeIntegral<std::uint8_t>());
    case 4: return Value::Integer(in.ConsumeIntegral<std::int16_t>());
    case 5: return Value::Long(in.ConsumeIntegral<std::int32_t>());
    case 6: {
      const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return Value::Single(f);
    }
    default: {
      const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return Value::Double(d);
    }
  }
}

}  // namespace pressidor::fuzz
