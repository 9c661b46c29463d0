// Positions of spin controls: a logarithmic scale of 90 steps a decade (each
// a tenth of the decade's first value: 0 is 1.0, 1 is 1.1, 90 is 10, -1 is
// 0.99), and tenths for spins that step by 0.1.
#pragma once

class CWnd;

namespace WindowUtility {

// The 32-bit position of an up-down control (its error flag not looked at); 0 for a null control.
int GetSpinPos32(CWnd* spin);

double LogPositionToValue(int pos);
// For value > 0. A value that rounds to the next decade lands on its first
// position (9.96 gives 90). Values are held within [1e-300, 1e300] (NaN and
// values <= 0 give the position of 1e-300), so the result always fits.
int ValueToLogPosition(double value);
// value x 10 rounded half away from zero, held within the int range.
int ValueToTenths(double value);

} // namespace WindowUtility
