/*
 * Checks a gauge's limits and access level, stopping at the first broken rule, and reads typed
 * numbers.
 */
#include "platform/qt/bounds_rules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/qt/keypad_buffer.h"

namespace pressidor::qt {

BoundsProblem CheckBounds(double min, double max, double pass, double abs_min, double abs_max) {
  // Must come first: a NaN limit makes the comparisons below false and would pass as None.
  for (double v : {min, max, pass, abs_min, abs_max})
    if (!std::isfinite(v)) return BoundsProblem::NotANumber;
  if (min < abs_min) return BoundsProblem::MinBelowAbsolute;
  if (max > abs_max) return BoundsProblem::MaxAboveAbsolute;
  if (min > max) return BoundsProblem::MinAboveMax;
  if (pass != std::floor(pass)) return BoundsProblem::PassNotWhole;
  if (pass < kLowestPass || pass > kHighestPass) return BoundsProblem::PassOutOfRange;
  return BoundsProblem::None;
}

std::optional<double> ParseTypedNumber(const std::string& text) {
  std::string t = text;
  // "1,5" becomes "1.5"; likewise "1,234" becomes "1.234", so a comma never groups thousands.
  std::replace(t.begin(), t.end(), ',', '.');
  return ParseNumberText(t);
}

}  // namespace pressidor::qt
