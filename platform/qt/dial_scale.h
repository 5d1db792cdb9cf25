#pragma once
// The dial's scale: its range, its ticks and the value-to-angle mapping. Angles are degrees as Qt counts
// them: 0 at three o'clock, counter-clockwise positive.

#include <vector>

#include "platform/children.h"

namespace pressidor::qt {

struct DialScale {
  double min = kPositiveScaleMin, max = kPositiveScaleMax;
  double major_step = 100, minor_step = 20;

  static DialScale Positive() { return {kPositiveScaleMin, kPositiveScaleMax, 100, 20}; }
  static DialScale Negative() { return {kNegativeScaleMin, kNegativeScaleMax, 10, 2}; }

  // The arc runs clockwise from lower left (210 degrees) to lower right (-30 degrees).
  static constexpr double kStartDegrees = 210;
  static constexpr double kSweepDegrees = 240;
  // How far past an end a value may push the needle, as a share of the sweep: a pegged needle shows.
  static constexpr double kOverrun = 0.03;

  // Where the value lies on the arc, 0 at min and 1 at max, held within the overrun.
  double Fraction(double value) const;
  double AngleOf(double value) const;
  std::vector<double> MajorTicks() const;
  std::vector<double> MinorTicks() const;  // without the major ones

  bool operator==(const DialScale&) const = default;
};

}  // namespace pressidor::qt
