#pragma once
// Independent references for the transform tests: the defining sums, computed
// term by term in long double with exactly reduced angles.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace dsptest {

using Vec = std::vector<double>;

// cos and sin of 2*pi*m/period for an integer m, reduced exactly first.
inline long double CosTurn(std::int64_t m, std::int64_t period)
{
    m %= period;
    if (m < 0)
        m += period;
    return std::cos(2.0L * 3.141592653589793238462643383279L * m / period);
}
inline long double SinTurn(std::int64_t m, std::int64_t period)
{
    m %= period;
    if (m < 0)
        m += period;
    return std::sin(2.0L * 3.141592653589793238462643383279L * m / period);
}

// cos and sin of 2*pi*m/period for every m, computed once per reference call.
class TurnTable {
public:
    explicit TurnTable(std::int64_t period) : period_(period), c_(period), s_(period)
    {
        for (std::int64_t m = 0; m < period; ++m) {
            c_[m] = CosTurn(m, period);
            s_[m] = SinTurn(m, period);
        }
    }
    long double Cos(std::int64_t m, std::int64_t) const { return c_[Index(m)]; }
    long double Sin(std::int64_t m, std::int64_t) const { return s_[Index(m)]; }

private:
    std::size_t Index(std::int64_t m) const
    {
        m %= period_;
        return std::size_t(m < 0 ? m + period_ : m);
    }
    std::int64_t period_;
    std::vector<long double> c_, s_;
};

inline Vec RandomValues(std::size_t n, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Vec v(n);
    for (auto& x : v)
        x = dist(gen);
    return v;
}

// X_k = sum x_j e^(sign*2pi*i*j*k/N) over N = n/2 interleaved points.
inline Vec ComplexDFT(const Vec& a, int sign)
{
    const TurnTable t(std::int64_t(a.size()) / 2);
    const std::int64_t N = a.size() / 2;
    Vec out(a.size());
    for (std::int64_t k = 0; k < N; ++k) {
        long double re = 0, im = 0;
        for (std::int64_t j = 0; j < N; ++j) {
            const long double c = t.Cos(j * k, N), s = sign * t.Sin(j * k, N);
            re += a[2 * j] * c - a[2 * j + 1] * s;
            im += a[2 * j] * s + a[2 * j + 1] * c;
        }
        out[2 * k] = double(re);
        out[2 * k + 1] = double(im);
    }
    return out;
}

// Packed real layout: a[0] = R_0, a[1] = R_(n/2), a[2k] = R_k, a[2k+1] = I_k.
inline Vec RealForward(const Vec& x)
{
    const TurnTable t(std::int64_t(x.size()));
    const std::int64_t n = x.size();
    Vec out(n);
    for (std::int64_t k = 0; k <= n / 2; ++k) {
        long double r = 0, s = 0;
        for (std::int64_t j = 0; j < n; ++j) {
            r += x[j] * t.Cos(j * k, n);
            s += x[j] * t.Sin(j * k, n);
        }
        if (k == 0)
            out[0] = double(r);
        else if (k == n / 2)
            out[1] = double(r);
        else {
            out[2 * k] = double(r);
            out[2 * k + 1] = double(s);
        }
    }
    return out;
}

// y_m = (R_0 + (-1)^m R_(n/2))/2 + sum (R_k cos + I_k sin)
inline Vec RealInverse(const Vec& a)
{
    const TurnTable t(std::int64_t(a.size()));
    const std::int64_t n = a.size();
    Vec out(n);
    for (std::int64_t m = 0; m < n; ++m) {
        long double y = (a[0] + ((m & 1) ? -a[1] : a[1])) / 2.0L;
        for (std::int64_t k = 1; k < n / 2; ++k)
            y += a[2 * k] * t.Cos(k * m, n) + a[2 * k + 1] * t.Sin(k * m, n);
        out[m] = double(y);
    }
    return out;
}

// DCT: direction >= 0: sum a_j cos(pi j (k+1/2)/n); < 0: sum a_j cos(pi (j+1/2) k/n)
inline Vec DCT(const Vec& a, int direction)
{
    const TurnTable t(4 * std::int64_t(a.size()));
    const std::int64_t n = a.size();
    Vec out(n);
    for (std::int64_t k = 0; k < n; ++k) {
        long double c = 0;
        for (std::int64_t j = 0; j < n; ++j)
            c += a[j] * (direction >= 0 ? t.Cos(j * (2 * k + 1), 4 * n) : t.Cos((2 * j + 1) * k, 4 * n));
        out[k] = double(c);
    }
    return out;
}

inline Vec DST(const Vec& a, int direction)
{
    const TurnTable t(4 * std::int64_t(a.size()));
    const std::int64_t n = a.size();
    Vec out(n);
    if (direction >= 0) {
        for (std::int64_t k = 0; k < n; ++k) {
            long double s = 0;
            for (std::int64_t j = 1; j <= n; ++j)
                s += (j == n ? a[0] : a[j]) * t.Sin(j * (2 * k + 1), 4 * n);
            out[k] = double(s);
        }
    } else {
        for (std::int64_t k = 1; k <= n; ++k) {
            long double s = 0;
            for (std::int64_t j = 0; j < n; ++j)
                s += a[j] * t.Sin((2 * j + 1) * k, 4 * n);
            out[k == n ? 0 : k] = double(s);
        }
    }
    return out;
}

// n + 1 values: C_k = sum_{j=0..n} a_j cos(pi j k / n)
inline Vec CosineRDFT(const Vec& a)
{
    const TurnTable t(2 * (std::int64_t(a.size()) - 1));
    const std::int64_t n = a.size() - 1;
    Vec out(n + 1);
    for (std::int64_t k = 0; k <= n; ++k) {
        long double c = 0;
        for (std::int64_t j = 0; j <= n; ++j)
            c += a[j] * t.Cos(j * k, 2 * n);
        out[k] = double(c);
    }
    return out;
}

// n values: S_k = sum_{j=1..n-1} a_j sin(pi j k / n), S_0 = 0
inline Vec SineRDFT(const Vec& a)
{
    const TurnTable t(2 * std::int64_t(a.size()));
    const std::int64_t n = a.size();
    Vec out(n);
    for (std::int64_t k = 1; k < n; ++k) {
        long double s = 0;
        for (std::int64_t j = 1; j < n; ++j)
            s += a[j] * t.Sin(j * k, 2 * n);
        out[k] = double(s);
    }
    return out;
}

inline double MaxAbsDiff(const Vec& a, const Vec& b, std::size_t count = 0)
{
    if (count == 0)
        count = a.size();
    double m = 0;
    for (std::size_t i = 0; i < count; ++i)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// Rounding bound for inputs in [-1, 1]: a structural fault is off by O(1).
inline double Tolerance(std::size_t n) { return 4e-15 * double(n) + 1e-14; }

} // namespace dsptest
