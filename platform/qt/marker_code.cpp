/*
 * Splits one integer into a scale choice and a marker value.
 */
#include "platform/qt/marker_code.h"

#include "platform/children.h"

namespace pressidor::qt {

MarkerReading DecodeSollMarke(std::int16_t code) {
  using R = MarkerReading::Range;
  if (code >= kPositiveMarkerOffset) return {R::Positive, code - static_cast<double>(kPositiveMarkerOffset)};
  // Must precede the test for negatives, which would take this code for a marker value.
  if (code == kNoMarker) return {R::Negative, std::nullopt};
  if (code < 0) return {R::Negative, static_cast<double>(code)};
  return {R::Unchanged, static_cast<double>(code)};
}

}  // namespace pressidor::qt
