/*
 * Turns gain points into a piecewise function of bin position and multiplies transform bins by it.
 * Points gather while state is 0; the first Prepare sorts and prunes them, and a Prepare that
 * changes the scale rebuilds positions, lines and corner curves. Gain and Apply then only walk the
 * list, ordered by position, and ask the point in force for its value. On logarithmic axes lines
 * and curves relate ln gain to ln position.
 */
#include "common/DSP/FrequencyFilter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

namespace DSP {

double CFrequencyFilter::Curve::operator()(double x) const
{
    if (halfSine)
        return std::sin(x * b + c) * a + d;
    return ((a * x + b) * x + c) * x + d;
}

// A logarithmic segment is a power law: from gain 1 at bin 10 to 0.01 at bin 1000 the slope is -1
// and the intercept ln 10, so bin 100 gives 0.1.
double CFrequencyFilter::Point::GainAt(double x) const
{
    switch (kind) {
    case Segment:
        return logarithmic ? std::exp(std::log(x) * slope + intercept) : x * slope + intercept;
    case Transition:
        return logarithmic ? std::exp(curve(std::log(x))) : curve(x);
    default:
        return gain;
    }
}

void CFrequencyFilter::AddPoint(double frequency, double gain, bool flat)
{
    if (state != 0)
        return;
    Point p;
    p.order = points.size();
    p.frequency = frequency;
    p.gain = gain;
    p.flat = flat;
    p.logarithmic = logarithmic;
    points.push_back(p);
}

void CFrequencyFilter::SortAndClean()
{
    state = 1;
    if (points.empty())
        return;
    // Points at one frequency keep the order they were added in, so the later one rules above a
    // step.
    points.sort([](const Point& x, const Point& y) {
        return x.frequency < y.frequency || (x.frequency == y.frequency && x.order < y.order);
    });

    Point& first = points.front();
    if (first.frequency != 0) {
        if (first.flat) {
            first.frequency = 0;
        } else {
            // The first point's ramp must still start at its own frequency, so a flat copy carries
            // its gain up from 0.
            Point zero = first;
            zero.order = std::numeric_limits<std::uint64_t>::max();
            zero.frequency = 0;
            zero.flat = true;
            points.push_front(zero);
        }
    }
    points.back().flat = true;

    // Equal gains: the first of two becomes flat, or goes when the
    // frequencies are equal too.
    for (auto p = points.begin(); std::next(p) != points.end();) {
        auto q = std::next(p);
        if (p->gain == q->gain) {
            if (p->frequency != q->frequency) {
                p->flat = true;
                p = q;
            } else {
                p = points.erase(p);
            }
        } else {
            p = q;
        }
    }
    // A flat point repeating the gain before it adds nothing.
    for (auto c = points.begin(); std::next(c) != points.end();) {
        // The last point, flat by now, can go too: gains 1, 0.5, 0.5 end as 1, 0.5. A point that
        // is not flat stays, as a ramp starts there.
        auto d = std::next(c);
        if (d->flat && d->gain == c->gain)
            points.erase(d);
        else
            c = d;
    }
}

void CFrequencyFilter::Prepare(std::uint64_t n)
{
    if (state == 0)
        SortAndClean();
    const double old = scale;
    CFrequencyFilterBase::Prepare(n);
    if (scale == old && state == 2)
        return;
    Build();
    state = 2;
}

void CFrequencyFilter::Build()
{
    // Old curves belong to the old scale; recomputing the positions also undoes the shift
    // smoothing gave the corners.
    points.remove_if([](const Point& p) { return p.kind == Transition; });
    for (auto& p : points)
        p.position = p.frequency * scale;

    for (auto p = points.begin(); p != points.end(); ++p) {
        auto q = std::next(p);
        // On logarithmic axes a segment cannot start at position 0 (ln 0):
        // the point holds its gain there instead of giving NaN.
        if (q == points.end() || p->flat || p->position == q->position || p->gain == q->gain ||
            (logarithmic && p->position <= 0)) {
            p->kind = Constant;
            continue;
        }
        p->kind = Segment;
        if (logarithmic) {
            const double x0 = std::log(p->position), x1 = std::log(q->position);
            p->slope = (std::log(q->gain) - std::log(p->gain)) / (x1 - x0);
            p->intercept = std::log(p->gain) - x0 * p->slope;
        } else {
            p->slope = (q->gain - p->gain) / (q->position - p->position);
            p->intercept = p->gain - p->position * p->slope;
        }
    }

    if (!(smoothing > 0) || points.size() < 2)
        return;

    // Value and slope of a point's function at coordinate x (ln x on
    // logarithmic axes), in the coordinates of the curve.
    auto valueAt = [&](const Point& p, double x) {
        if (p.kind == Segment)
            return x * p.slope + p.intercept;
        return logarithmic ? std::log(p.gain) : p.gain;
    };
    auto slopeOf = [](const Point& p) { return p.kind == Segment ? p.slope : 0.0; };

    for (auto q = std::next(points.begin()); q != points.end(); ++q) {
        // d is never a curve, since a curve goes in before its corner. Its position may already be
        // the end of its own curve, which keeps neighbouring curves from overlapping.
        const auto d = std::prev(q);
        const auto g = std::next(q);
        const bool hasG = g != points.end();
        double left, right;
        if (logarithmic) {
            const double a = smoothing;
            // c equals 1 / (a + c), so before the limits below the curve is a times the corner
            // wide: a = 1.5 gives c = 0.5 and m = 2, and a corner at 100 spans 50 to 200.
            const double c = (std::sqrt(a * a + 4) - a) / 2;
            double m = a + c;
            if (hasG)
                m = std::min(m, std::sqrt(g->position / q->position));
            if (d->position != 0)
                m = std::min(m, std::sqrt(q->position / d->position));
            left = q->position / m;
            right = q->position * m;
            if (!(left != q->position && right != q->position))
                continue;
        } else {
            // With points at 0, 100 and 120 and a width of 40 bins, the first curve takes 90 to
            // 110; the last then measures from 110 and takes 115 to 125. Equal positions give w =
            // 0, so a step stays hard.
            double w = std::min((q->position - d->position) / 2, smoothing * scale / 2);
            if (hasG)
                w = std::min(w, (g->position - q->position) / 2);
            if (!(w > 0))
                continue;
            left = q->position - w;
            right = q->position + w;
        }

        Point t;
        t.order = std::numeric_limits<std::uint64_t>::max();
        t.frequency = scale > 0 ? left / scale : 0;
        t.position = left;
        t.gain = d->GainAt(left);
        t.logarithmic = logarithmic;
        t.kind = Transition;
        t.slope = 1.0;

        const double x0 = logarithmic ? std::log(left) : left;
        const double x1 = logarithmic ? std::log(right) : right;
        const double y0 = valueAt(*d, x0), y1 = valueAt(*q, x1);
        const double m0 = slopeOf(*d), m1 = slopeOf(*q);
        Curve& curve = t.curve;
        if (x0 == x1) {
            curve = Curve{};
        } else if (m0 == 0 && m1 == 0) {
            // The sine runs from -pi/2 to pi/2, level at both ends. From gain 1 at 90 to 0.5 at
            // 110, a is -0.25 and d is 0.75.
            curve.halfSine = true;
            curve.a = (y1 - y0) / 2;
            curve.d = (y0 + y1) / 2;
            curve.b = std::numbers::pi / (x1 - x0);
            curve.c = -(x0 + x1) * curve.b / 2;
        } else {
            // Hermite through (x0, y0, m0) and (x1, y1, m1), expanded in x.
            const double span = x1 - x0;
            const double rise = (y1 - y0) / span;
            // With u = x - x0 the curve is y0 + m0 u + A u^2 + B u^3; the lines below multiply
            // this out because Curve evaluates in x itself.
            const double A = (3 * rise - 2 * m0 - m1) / span;
            const double B = (m0 + m1 - 2 * rise) / (span * span);
            curve.a = B;
            curve.b = A - 3 * B * x0;
            curve.c = m0 - 2 * A * x0 + 3 * B * x0 * x0;
            curve.d = y0 - m0 * x0 + A * x0 * x0 - B * x0 * x0 * x0;
        }
        // The curve rules from left until q takes over at right. Moving q does not shift its line,
        // whose slope and intercept are already fixed.
        points.insert(q, t);
        q->position = right;
    }
}

double CFrequencyFilter::Gain(double value, double bin) const
{
    if (points.empty())
        return value;
    // The first point whose successor lies beyond the bin; the last point
    // past the last position.
    auto p = points.begin();
    for (auto q = std::next(p); q != points.end() && !(q->position > bin); ++q)
        p = q;
    return value * p->GainAt(bin);
}

void CFrequencyFilter::Apply(double* bins, std::size_t count, std::size_t firstBin) const
{
    if (points.empty())
        return;
    // Bins rise, so p never steps back; each call starts at the first point, so blocks may come in
    // any order.
    auto p = points.begin();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t bin = firstBin + k;
        // A point is in force up to and including the integer part of its
        // successor's position.
        for (auto q = std::next(p); q != points.end() && static_cast<double>(bin) > std::floor(q->position); ++q)
            p = q;
        // At a step exactly on bin 10, bin 10 still gets the earlier gain here, while Gain already
        // uses the later one.
        const double gain = p->GainAt(static_cast<double>(bin));
        bins[2 * k] *= gain;
        bins[2 * k + 1] *= gain;
    }
}

} // namespace DSP
