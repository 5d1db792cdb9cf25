#include "platform/qt/bounds_rules.h"

#include <cmath>
#include <initializer_list>

namespace pressidor::qt {

BoundsProblem CheckBounds(double min, double max, double pass, double abs_min, double abs_max) {
  for (double v : {min, max, pass, abs_min, abs_max})
    if (!std::isfinite(v)) return BoundsProblem::NotANumber;
  if (min < abs_min) return BoundsProblem::MinBelowAbsolute;
  if (max > abs_max) return BoundsProblem::MaxAboveAbsolute;
  if (min > max) return BoundsProblem::MinAboveMax;
  if (pass != std::floor(pass)) return BoundsProblem::PassNotWhole;
  if (pass < 0 || pass > 32767) return BoundsProblem::PassOutOfRange;
  return BoundsProblem::None;
}

}  // namespace pressidor::qt
