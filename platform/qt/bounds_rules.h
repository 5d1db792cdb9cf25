#pragma once
// What the bounds dialog holds its values to before it lets the entry finish.

#include <optional>
#include <string>

namespace pressidor::qt {

// The access levels a gauge may ask for: 5 is the highest an operator can have.
inline constexpr int kLowestPass = 0;
inline constexpr int kHighestPass = 5;

enum class BoundsProblem {
  None,
  MinBelowAbsolute,  // MinWert < AbsMinWert
  MaxAboveAbsolute,  // MaxWert > AbsMaxWert
  MinAboveMax,       // MinWert > MaxWert
  PassNotWhole,      // PassWert has a fraction
  PassOutOfRange,    // PassWert outside kLowestPass..kHighestPass
  NotANumber,        // any value NaN or infinite
};

// The first rule the values break, in the order above (NotANumber first); None when they hold.
BoundsProblem CheckBounds(double min, double max, double pass, double abs_min, double abs_max);

// A number as a technician types it: blanks around it allowed, "." or "," as the point; nullopt for anything
// else, an empty text included.
std::optional<double> ParseTypedNumber(const std::string& text);

}  // namespace pressidor::qt
