#include "platform/qt/marker_code.h"

namespace pressidor::qt {

MarkerReading DecodeSollMarke(std::int16_t code) {
  using R = MarkerReading::Range;
  if (code >= 10000) return {R::Positive, code - 10000.0};
  if (code == -100) return {R::Negative, std::nullopt};
  if (code < 0) return {R::Negative, static_cast<double>(code)};
  return {R::Unchanged, static_cast<double>(code)};
}

}  // namespace pressidor::qt
