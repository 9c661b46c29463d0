/*
 * Equalises samples by mixing the input with an allpass copy of itself: where the two agree in
 * phase their difference vanishes, where they oppose their sum does. SetParameters computes the
 * coefficients and clears the history, so a change of settings restarts from silence. Process
 * feeds a block through the virtual ProcessSample, one sample at a time and in order.
 */
#include "common/DSP/IIRFilter.h"

#include <cmath>

namespace DSP {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
} // namespace

void CIIRFilterBase::Process(std::size_t count, const double* in, double* out)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = ProcessSample(in[i]);
}

double CIIRFilter1::Allpass(double x)
{
    const double a = (b1 * x1 + b0 * x) - a1 * y1;
    x1 = x;
    y1 = a;
    return a;
}

void CShelvingFilter::SetParameters(double gain, double normalisedFrequency, bool low)
{
    V0 = gain;
    lowShelf = low;
    const double t = std::tan(kPi * normalisedFrequency);
    // For a cut the gain moves the allpass corner too, which makes a cut by g the exact inverse of
    // a boost by 1 / g.
    double k;
    if (gain >= 1.0)
        k = (t - 1.0) / (t + 1.0);
    else if (low)
        k = (t - gain) / (t + gain);
    else
        k = (gain * t - 1.0) / (gain * t + 1.0);
    b0 = k;
    b1 = 1.0;
    a1 = k;
    Reset();
}

double CShelvingFilter::ProcessSample(double x)
{
    const double a = Allpass(x);
    // At 0 Hz a equals x, so a low shelf with V0 = 4 gives 1.5 * 2x + x = 4x and a high shelf
    // leaves x alone.
    return lowShelf ? ((V0 - 1.0) * 0.5) * (x + a) + x : ((V0 - 1.0) * 0.5) * (x - a) + x;
}

double CIIRFilter2::Allpass(double x)
{
    const double y = (((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1) - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void CPeakFilter::SetParameters(double gain, double normalisedFrequency, double width)
{
    V0 = gain;
    const double t = std::tan(kPi * normalisedFrequency * width);
    const double k = gain >= 1.0 ? (t - 1.0) / (t + 1.0) : (t - gain) / (t + gain);
    // d places the centre, where the allpass returns -x and the output becomes V0 x; k sets only
    // the width.
    const double d = -std::cos(kTwoPi * normalisedFrequency);
    b0 = -k;
    b1 = d - k * d;
    b2 = 1.0;
    a1 = b1;
    a2 = -k;
    Reset();
}

double CPeakFilter::ProcessSample(double x)
{
    const double a = Allpass(x);
    return ((V0 - 1.0) * 0.5) * (x - a) + x;
}

} // namespace DSP
