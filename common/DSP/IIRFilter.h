// Recursive equaliser filters built on allpass sections: a first-order
// shelving filter and a second-order peak filter.
#pragma once

#include <cstddef>

namespace DSP {

class IIIRFilter {
public:
    // in and out may be the same buffer.
    virtual void Process(std::size_t count, const double* in, double* out) = 0;
    virtual double ProcessSample(double x) = 0;
    virtual void Reset() = 0;
    virtual ~IIIRFilter() = default;
};

class CIIRFilterBase : public IIIRFilter {
public:
    void Process(std::size_t count, const double* in, double* out) override;
    ~CIIRFilterBase() override = default;
};

// First-order allpass section.
class CIIRFilter1 : public CIIRFilterBase {
public:
    double ProcessSample(double x) override { return Allpass(x); }
    void Reset() override { x1 = y1 = 0.0; }

    double x1 = 0, y1 = 0;
    double b0 = 0, b1 = 0, a1 = 0;

protected:
    double Allpass(double x);
};

class CShelvingFilter : public CIIRFilter1 {
public:
    // Corner frequency normalised to the sample rate, in (0, 0.5).
    void SetParameters(double gain, double normalisedFrequency, bool lowShelf);
    double ProcessSample(double x) override;

    bool lowShelf = false;
    double V0 = 1.0;
};

// Second-order allpass section.
class CIIRFilter2 : public CIIRFilterBase {
public:
    double ProcessSample(double x) override { return Allpass(x); }
    void Reset() override { x1 = x2 = y1 = y2 = 0.0; }

    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

protected:
    double Allpass(double x);
};

class CPeakFilter : public CIIRFilter2 {
public:
    // The band is width x frequency wide; normalisedFrequency x width must
    // stay below 0.5 (see IsStable).
    void SetParameters(double gain, double normalisedFrequency, double width);
    double ProcessSample(double x) override;
    // The allpass is stable only while the band stays below half the rate.
    static bool IsStable(double normalisedFrequency, double width) { return normalisedFrequency * width < 0.5; }

    double V0 = 1.0;
};

} // namespace DSP
