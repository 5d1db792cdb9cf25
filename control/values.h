#pragma once
// Classic comparisons of HMI values as the page's conditions make them.

#include "platform/value.h"

namespace pressidor {

// A flag that counts as set; Empty and Null count as not set, anything that is no boolean fails.
inline bool ToBoolNullFalse(const Value& v) { return v.IsNull() ? false : ToBool(v); }

// Whether a value is greater than a number; a Null comparison never holds, a text that is no number fails.
inline bool IsGreater(const Value& v, double than) { return v.IsNull() ? false : ToDouble(v) > than; }

}  // namespace pressidor
