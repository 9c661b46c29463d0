// A gain curve over frequency, given by points and applied to the bins of a
// real transform (the layout of DSP::ForwardRealFFT).
//
// Between points the gain is interpolated linearly, on linear axes or on
// logarithmic ones (ln gain over ln bin position); a flat point keeps its
// gain up to the next one. With smoothing, corners become transition curves:
// a half-sine between two flat stretches, a cubic Hermite curve otherwise.
//
// Use: AddPoint while collecting; Prepare(n) for transforms of 2n values
// (sorts once, then builds the response for the scale 2n / divisor bins per
// Hz); then Gain and Apply, which only read and may run on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "common/fast_stl/fast_vector.h"
#include <string>

namespace DSP {

class IFrequencyFilter {
public:
    virtual void Prepare(std::uint64_t n) = 0;
    // Multiplies count complex bins (re, im pairs) standing for bins
    // firstBin ... firstBin + count - 1.
    virtual void Apply(double* bins, std::size_t count, std::size_t firstBin) const = 0;
    // value times the gain at the bin.
    virtual double Gain(double value, double bin) const = 0;
    virtual ~IFrequencyFilter() = default;
};

class CFrequencyFilterBase : public IFrequencyFilter {
public:
    CFrequencyFilterBase(std::uint64_t divisor, double smoothing, bool logarithmic)
        : divisor(divisor), smoothing(smoothing), logarithmic(logarithmic)
    {
    }
    void Prepare(std::uint64_t n) override { scale = divisor ? 2.0 * static_cast<double>(n) / divisor : 0.0; }

    std::uint64_t divisor; // the sample rate in Hz
    double scale = 0;      // bins per Hz
    double smoothing;      // Hz on linear axes, a fraction of the corner on logarithmic ones
    bool logarithmic;
    int state = 0; // 0 collecting, 1 sorted, 2 built
};

class CFrequencyFilter : public CFrequencyFilterBase {
public:
    enum Kind { Constant = 0, Segment = 1, Transition = 2 };

    struct Curve {
        bool halfSine = false;
        // Cubic: c3, c2, c1, c0. Half-sine: amplitude, angular factor, phase, offset.
        double a = 0, b = 0, c = 1, d = 0;
        double operator()(double x) const;
    };

    struct Point {
        std::uint64_t order = 0; // insertion index; the tie-break of the sort
        double frequency = 0;
        double position = 0; // bin position, set by the build
        double gain = 1;
        bool flat = false;
        bool logarithmic = false;
        int kind = Constant;
        double slope = 1.0;
        double intercept = 0;
        Curve curve;
        // The point's gain function at bin position x.
        double GainAt(double x) const;
    };

    CFrequencyFilter(std::uint64_t divisor, double smoothing, bool logarithmic)
        : CFrequencyFilterBase(divisor, smoothing, logarithmic)
    {
    }

    // Appends a point while collecting; ignored once prepared.
    void AddPoint(double frequency, double gain, bool flat);
    // Adds the points of a filter data file: one "%lf, %lf, %d" point per
    // line (frequency, ratio, flat flag), "#" starts a comment, other lines
    // are ignored. False when the path is empty, the response is already
    // built or the file cannot be opened or read, or is no regular file.
    bool LoadFile(const std::string& path);

    void Prepare(std::uint64_t n) override;
    void Apply(double* bins, std::size_t count, std::size_t firstBin) const override;
    double Gain(double value, double bin) const override;

    // The points in order; transitions the filter made have kind Transition.
    const std::list<Point>& GetPoints() const { return points; }

private:
    void SortAndClean();
    void Build();

    std::list<Point> points;
};

class IProgress;

// Filters a whole channel by one transform (zero-phase, circular over the
// length padded to a power of two); fewer than two samples empty it.
void ApplyFrequencyFilterFFT(fast_stl::fast_vector<double>& channel, CFrequencyFilter& filter, IProgress* progress);

} // namespace DSP
