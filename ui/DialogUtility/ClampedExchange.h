// The numbers of clamping data exchange: what a dialog field's text becomes
// when it is saved into a variable, and what a variable shows when it is
// loaded into the field. The number is limited first to at most max and then
// to at least min, so min wins when the bounds cross. The dialog's exchange
// functions read and write the control texts around these.
#pragma once

#include <string>

class CDataExchange;

namespace DialogUtility {

// Saving reads the control (an integer field as a dialog reads one, a double
// by its leading number) and stores the clamped number; loading shows the
// clamped value and leaves the variable as it is.
void DDX_ClampedInt(CDataExchange* pDX, int id, int& value, int min, int max);
void DDX_ClampedUInt(CDataExchange* pDX, int id, unsigned& value, unsigned min, unsigned max);
void DDX_ClampedDouble(CDataExchange* pDX, int id, double& value, double min, double max);

// Text as a dialog reads an integer field: optional blanks around an
// optionally signed run of digits, a number however long (one beyond the
// type reads as the type's nearest bound, so it clamps to min or max);
// anything else reads as 0.
int ReadClampedInt(const std::wstring& text, int min, int max);
// As above; a negative number reads as 0.
unsigned ReadClampedUInt(const std::wstring& text, unsigned min, unsigned max);
// The leading number of the text as the C library reads it ("0x10" too) in
// the "C" locale, 0 when there is none; a text that reads as not-a-number
// gives min.
double ReadClampedDouble(const std::wstring& text, double min, double max);

// The clamped value as the field shows it ("%d", "%u", "%.15g"); the
// variable itself is left as it is.
std::wstring ShowClampedInt(int value, int min, int max);
std::wstring ShowClampedUInt(unsigned value, unsigned min, unsigned max);
std::wstring ShowClampedDouble(double value, double min, double max);

template <class T>
T ClampMaxThenMin(T value, T min, T max)
{
    if (value > max)
        value = max;
    if (!(value >= min)) // NaN too
        value = min;
    return value;
}

} // namespace DialogUtility
