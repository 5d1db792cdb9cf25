/*
 * Turns a value into a share of the sweep and then a Qt angle, and lists tick values through one
 * stepping helper.
 */
#include "platform/qt/dial_scale.h"

#include <algorithm>
#include <cmath>

namespace pressidor::qt {

double DialScale::Fraction(double value) const {
  if (max <= min) return 0;
  return std::clamp((value - min) / (max - min), -kOverrun, 1 + kOverrun);
}

// Subtracted because the arc runs clockwise: half way gives 210 - 120 = 90, straight up.
double DialScale::AngleOf(double value) const { return kStartDegrees - kSweepDegrees * Fraction(value); }

namespace {
std::vector<double> Steps(double min, double max, double step) {
  std::vector<double> out;
  if (step <= 0 || max <= min) return out;
  // Rounding the count keeps the last tick when the division falls just short of a whole number.
  const long n = std::lround((max - min) / step);
  for (long i = 0; i <= n; ++i) out.push_back(min + static_cast<double>(i) * step);
  return out;
}
}  // namespace

std::vector<double> DialScale::MajorTicks() const { return Steps(min, max, major_step); }

std::vector<double> DialScale::MinorTicks() const {
  std::vector<double> out;
  const long ratio = major_step > 0 ? std::lround(major_step / minor_step) : 0;
  long i = 0;
  for (double v : Steps(min, max, minor_step))
    if (ratio <= 0 || (i++ % ratio) != 0) out.push_back(v);
  return out;
}

}  // namespace pressidor::qt
