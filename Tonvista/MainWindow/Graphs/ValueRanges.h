// Value ranges of the graphs as the auto range proposes them.
#pragma once

namespace Dialog {

// x rounded to `digits` significant digits, halves away from zero; 0 (and
// what is not a finite number) gives 0.
double RoundToSignificantDigits(double x, int digits);

} // namespace Dialog
