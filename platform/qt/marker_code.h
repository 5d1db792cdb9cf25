#pragma once
// The dial's setpoint marker code. The dial is not told its gauge's range; the code tells it:
//   code >= 10000        the 0 to 1000 scale, marker at code - 10000
//   code == -100         the -100 to 0 scale, no marker (a setpoint of 0 or more on a negative-range gauge)
//   code < 0 otherwise   the -100 to 0 scale, marker at code
//   0 <= code < 10000    the scale stays as it is, marker at code (only a setpoint rounding to 0 from
//                        below gives such a code)

#include <cstdint>
#include <optional>

namespace pressidor::qt {

struct MarkerReading {
  enum class Range { Positive, Negative, Unchanged } range = Range::Unchanged;
  std::optional<double> marker;  // value on the scale; nullopt for no marker
};

MarkerReading DecodeSollMarke(std::int16_t code);

}  // namespace pressidor::qt
