#pragma once
// What the bounds dialog holds its values to before it lets the entry finish.

namespace pressidor::qt {

enum class BoundsProblem {
  None,
  MinBelowAbsolute,  // MinWert < AbsMinWert
  MaxAboveAbsolute,  // MaxWert > AbsMaxWert
  MinAboveMax,       // MinWert > MaxWert
  PassNotWhole,      // PassWert has a fraction
  PassOutOfRange,    // PassWert below 0, or beyond a 16-bit integer
  NotANumber,        // any value NaN or infinite
};

// The first rule the values break, in the order above (NotANumber first); None when they hold.
BoundsProblem CheckBounds(double min, double max, double pass, double abs_min, double abs_max);

}  // namespace pressidor::qt
