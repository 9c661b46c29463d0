// The built-in transforms: split-radix decimation in frequency on interleaved
// complex data, worked depth-first in leaves that fit the first-level cache,
// twiddles made per step by recurrences (no table, no heap, no work array),
// and real, cosine and sine transforms built on the complex one.
//
// This file is compiled twice (see fft.cmake): KORVEX_FFT_BUILD names the
// namespace of the build. The AVX2 build lets the compiler fuse every product
// and sum into one multiply-add; the SSE2 build rounds them separately.

#include "common/DSP/FFT/Builds.h"
#include "common/DSP/FFT/RealPair.h"

#include <cmath>
#include <cstdint>
#include <utility>

#ifndef KORVEX_FFT_BUILD
#error "KORVEX_FFT_BUILD must name the build (Avx2 or Sse2)"
#endif

namespace DSP::FFT::KORVEX_FFT_BUILD {
namespace {

using i64 = std::int64_t;

#define KX_INLINE inline __attribute__((always_inline))

constexpr double kPi = 3.141592653589793;
constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kCos1_8 = 0.9238795325112867;  // cos(pi/8)
constexpr double kSin1_8 = 0.3826834323650898;  // sin(pi/8)
constexpr double kCos1_16 = 0.9807852804032304; // cos(pi/16)
constexpr double kSin1_16 = 0.19509032201612828;
constexpr double kCos3_16 = 0.8314696123025452; // cos(3pi/16)
constexpr double kSin3_16 = 0.5555702330196022;

// Twiddle recurrences are reseeded from the library every this many values.
constexpr i64 kStepReseed = 64;
constexpr i64 kRotationReseed = 128;

struct Cx {
    double r, i;
};

// cos(m*pi/16) for m = 0..8
constexpr double kCosTable[9] = {1.0, kCos1_16, kCos1_8, kCos3_16, kSqrtHalf, kSin3_16, kSin1_8, kSin1_16, 0.0};

constexpr double Cos16(int m)
{
    m = ((m % 32) + 32) % 32;
    if (m > 16)
        m = 32 - m;
    return m <= 8 ? kCosTable[m] : -kCosTable[16 - m];
}

// e^(i*k*pi/16) from the exact constants
constexpr Cx Turn16(int k) { return {Cos16(k), Cos16(k - 8)}; }

// ---------------------------------------------------------------------------
// Butterflies of one step: the four points p, p+s, p+2s, p+3s (s in doubles).

KX_INLINE void Store(double* p, double r, double i)
{
    p[0] = r;
    p[1] = i;
}

KX_INLINE void MulStore(double* p, double r, double i, double wr, double wi)
{
    p[0] = r * wr - i * wi;
    p[1] = r * wi + i * wr;
}

// Type-1 step: the quarters receive (u0+u2)+(u1+u3), (u0+u2)-(u1+u3),
// ((u0-u2)+i(u1-u3))*w1 and ((u0-u2)-i(u1-u3))*w3. Conj reads the conjugate
// of the input (the first step of the backward direction).
template <bool Conj, bool Twiddle>
KX_INLINE void Butterfly1(double* p, i64 s, double w1r, double w1i, double w3r, double w3i)
{
    const double x0r = p[0], x1r = p[s], x2r = p[2 * s], x3r = p[3 * s];
    double x0i = p[1], x1i = p[s + 1], x2i = p[2 * s + 1], x3i = p[3 * s + 1];
    if constexpr (Conj) {
        x0i = -x0i;
        x1i = -x1i;
        x2i = -x2i;
        x3i = -x3i;
    }
    const double ar = x0r + x2r, ai = x0i + x2i;
    const double br = x0r - x2r, bi = x0i - x2i;
    const double cr = x1r + x3r, ci = x1i + x3i;
    const double dr = x1r - x3r, di = x1i - x3i;
    Store(p, ar + cr, ai + ci);
    Store(p + s, ar - cr, ai - ci);
    const double er = br - di, ei = bi + dr;
    const double fr = br + di, fi = bi - dr;
    if constexpr (Twiddle) {
        MulStore(p + 2 * s, er, ei, w1r, w1i);
        MulStore(p + 3 * s, fr, fi, w3r, w3i);
    } else {
        Store(p + 2 * s, er, ei);
        Store(p + 3 * s, fr, fi);
    }
}

// Type-2 step (half-bin shifted block), with c = e^(i*pi/4):
// ((u0+iu2) +- c(u1+iu3))*w1 and ((u0-iu2) -+ conj(c)(u1-iu3))*w3.
template <bool Twiddle>
KX_INLINE void Butterfly2(double* p, i64 s, double w1r, double w1i, double w3r, double w3i)
{
    const double x0r = p[0], x1r = p[s], x2r = p[2 * s], x3r = p[3 * s];
    const double x0i = p[1], x1i = p[s + 1], x2i = p[2 * s + 1], x3i = p[3 * s + 1];
    const double ar = x0r - x2i, ai = x0i + x2r;                         // u0 + i*u2
    const double cr = x0r + x2i, ci = x0i - x2r;                         // u0 - i*u2
    const double pr = x1r - x3i, pi = x1i + x3r;                         // u1 + i*u3
    const double qr = x1r + x3i, qi = x1i - x3r;                         // u1 - i*u3
    const double br = (pr - pi) * kSqrtHalf, bi = (pr + pi) * kSqrtHalf; // c * p
    const double dr = (qr + qi) * kSqrtHalf, di = (qi - qr) * kSqrtHalf; // conj(c) * q
    if constexpr (Twiddle) {
        MulStore(p, ar + br, ai + bi, w1r, w1i);
        MulStore(p + s, ar - br, ai - bi, w1r, w1i);
        MulStore(p + 2 * s, cr - dr, ci - di, w3r, w3i);
        MulStore(p + 3 * s, cr + dr, ci + di, w3r, w3i);
    } else {
        Store(p, ar + br, ai + bi);
        Store(p + s, ar - br, ai - bi);
        Store(p + 2 * s, cr - dr, ci - di);
        Store(p + 3 * s, cr + dr, ci + di);
    }
}

// ---------------------------------------------------------------------------
// Unrolled kernels for blocks of 8 and 16 points: the step carried down to
// single points with constant twiddles. Output in bit-reversed order.

template <int L, int T>
KX_INLINE void Kernel(double* a);

template <int L, int T, int J>
KX_INLINE void KernelPoint(double* a)
{
    constexpr int q = L / 4;
    constexpr int k1 = (T == 1 ? 32 / L : 16 / L) * J; // angle in units of pi/16
    constexpr Cx w1 = Turn16(k1), w3 = Turn16(3 * k1);
    if constexpr (T == 1)
        Butterfly1<false, (J != 0)>(a + 2 * J, 2 * q, w1.r, w1.i, w3.r, w3.i);
    else
        Butterfly2<(J != 0)>(a + 2 * J, 2 * q, w1.r, w1.i, w3.r, w3.i);
}

template <int L, int T, int... J>
KX_INLINE void KernelStep(double* a, std::integer_sequence<int, J...>)
{
    (KernelPoint<L, T, J>(a), ...);
}

template <int L, int T>
KX_INLINE void Kernel(double* a)
{
    if constexpr (L == 2) {
        const double x0r = a[0], x0i = a[1], x1r = a[2], x1i = a[3];
        if constexpr (T == 1) {
            Store(a, x0r + x1r, x0i + x1i);
            Store(a + 2, x0r - x1r, x0i - x1i);
        } else {
            Store(a, x0r - x1i, x0i + x1r);
            Store(a + 2, x0r + x1i, x0i - x1r);
        }
    } else if constexpr (L >= 4) {
        constexpr int q = L / 4;
        KernelStep<L, T>(a, std::make_integer_sequence<int, q>{});
        Kernel<q, 1>(a);
        Kernel<q, 2>(a + 2 * q);
        Kernel<q, 1>(a + 4 * q);
        Kernel<q, T>(a + 6 * q);
    }
}

// ---------------------------------------------------------------------------
// The step on a block of L >= 32 points. Twiddles w1(j) = e^(i*d*j) and
// w3(j) = e^(3i*d*j), d = 2pi/L (type 1) or pi/L (type 2), for j < q/2 by a
// three-term recurrence; those of q - j follow by symmetry.

template <int T, bool Conj>
KX_INLINE void Butterfly(double* p, i64 s, double w1r, double w1i, double w3r, double w3i)
{
    if constexpr (T == 1)
        Butterfly1<Conj, true>(p, s, w1r, w1i, w3r, w3i);
    else
        Butterfly2<true>(p, s, w1r, w1i, w3r, w3i);
}

// Butterflies of j (twiddles w1, w3) and of its mirror q - j.
template <int T, bool Conj>
KX_INLINE void ButterflyPair(double* a, i64 j, i64 q, double w1r, double w1i, double w3r, double w3i)
{
    const i64 s = 2 * q;
    Butterfly<T, Conj>(a + 2 * j, s, w1r, w1i, w3r, w3i);
    if constexpr (T == 1) {
        // w1(q-j) = i*conj(w1(j)), w3(q-j) = -i*conj(w3(j))
        Butterfly<T, Conj>(a + 2 * (q - j), s, w1i, w1r, -w3i, -w3r);
    } else {
        // w1(q-j) = e^(i*pi/4)*conj(w1(j)), w3(q-j) = e^(3i*pi/4)*conj(w3(j))
        Butterfly<T, Conj>(a + 2 * (q - j), s, (w1r + w1i) * kSqrtHalf, (w1r - w1i) * kSqrtHalf,
                           (w3i - w3r) * kSqrtHalf, (w3r + w3i) * kSqrtHalf);
    }
}

template <int T, bool Conj = false>
void Step(double* a, i64 L)
{
    const i64 q = L / 4;
    const i64 s = 2 * q;
    const double delta = (T == 1 ? 2.0 * kPi : kPi) / static_cast<double>(L);
    const double cd = std::cos(delta), sd = std::sin(delta);
    const double c3 = cd * (1.0 - 4.0 * sd * sd); // cos 3d
    const double s3 = sd * (4.0 * cd * cd - 1.0); // sin 3d
    const double k1 = 2.0 * sd, k3 = 2.0 * s3;

    // j = 0: no multiplication
    if constexpr (T == 1)
        Butterfly1<Conj, false>(a, s, 1, 0, 1, 0);
    else
        Butterfly2<false>(a, s, 1, 0, 1, 0);

    // (w1, w3) at j and j + 1; the first pass does j = 1 alone.
    double u1r = 1.0, u1i = 0.0, v1r = cd, v1i = sd;
    double u3r = 1.0, u3i = 0.0, v3r = c3, v3i = s3;
    ButterflyPair<T, Conj>(a, 1, q, v1r, v1i, v3r, v3i);

    for (i64 j = 2; j < q / 2; j += 2) {
        if (j % kStepReseed == 0) {
            const double x = delta * static_cast<double>(j);
            u1r = std::cos(x);
            u1i = std::sin(x);
            v1r = u1r * cd - u1i * sd;
            v1i = u1i * cd + u1r * sd;
            u3r = u1r * (1.0 - 4.0 * u1i * u1i);
            u3i = u1i * (4.0 * u1r * u1r - 1.0);
            v3r = v1r * (1.0 - 4.0 * v1i * v1i);
            v3i = v1i * (4.0 * v1r * v1r - 1.0);
        } else {
            u1r -= k1 * v1i;
            u1i += k1 * v1r;
            v1r -= k1 * u1i;
            v1i += k1 * u1r;
            u3r -= k3 * v3i;
            u3i += k3 * v3r;
            v3r -= k3 * u3i;
            v3i += k3 * u3r;
        }
        ButterflyPair<T, Conj>(a, j, q, u1r, u1i, u3r, u3i);
        ButterflyPair<T, Conj>(a, j + 1, q, v1r, v1i, v3r, v3i);
    }

    // j = q/2 with exact constants
    if constexpr (T == 1)
        Butterfly<T, Conj>(a + q, s, kSqrtHalf, kSqrtHalf, -kSqrtHalf, kSqrtHalf);
    else
        Butterfly<T, Conj>(a + q, s, kCos1_8, kSin1_8, kSin1_8, kCos1_8);
}

template <int T>
KX_INLINE void StepOf(double* a, i64 L)
{
    Step<T>(a, L);
}

// Leaf of 128 or 256 points whose own step is done: each quarter gets its
// step, then its four sub-blocks their kernels, one quarter after the other.
template <int Sub>
void LeafQuarter(double* a, i64 L, int type)
{
    const i64 q = L / 4;
    if (type == 1) {
        StepOf<1>(a, L);
        Kernel<Sub, 1>(a);
        Kernel<Sub, 2>(a + 2 * q);
        Kernel<Sub, 1>(a + 4 * q);
        Kernel<Sub, 1>(a + 6 * q);
    } else {
        StepOf<2>(a, L);
        Kernel<Sub, 1>(a);
        Kernel<Sub, 2>(a + 2 * q);
        Kernel<Sub, 1>(a + 4 * q);
        Kernel<Sub, 2>(a + 6 * q);
    }
}

void Leaf(double* a, i64 L, int type)
{
    const i64 q = L / 4; // 32 or 64 points
    if (q == 32) {
        LeafQuarter<8>(a, q, 1);
        LeafQuarter<8>(a + 2 * q, q, 2);
        LeafQuarter<8>(a + 4 * q, q, 1);
        LeafQuarter<8>(a + 6 * q, q, type);
    } else {
        LeafQuarter<16>(a, q, 1);
        LeafQuarter<16>(a + 2 * q, q, 2);
        LeafQuarter<16>(a + 4 * q, q, 1);
        LeafQuarter<16>(a + 6 * q, q, type);
    }
}

// Depth first: a block (own step done) is finished quarter by quarter, from
// the last quarter towards the first, each down to its leaves before the next.
void Block(double* a, i64 L, int type)
{
    if (L <= 256) {
        Leaf(a, L, type);
        return;
    }
    const i64 q = L / 4;
    const int types[4] = {1, 2, 1, type};
    for (int p = 3; p >= 0; --p) {
        double* b = a + 2 * p * q;
        if (types[p] == 1)
            Step<1>(b, q);
        else
            Step<2>(b, q);
        Block(b, q, types[p]);
    }
}

// ---------------------------------------------------------------------------
// Bit reversal of N complex points in place; Negate also conjugates every
// point (the last stage of the backward direction).

template <bool Negate>
void BitReverse(double* a, i64 N)
{
    i64 j = 0;
    for (i64 i = 0; i < N; ++i) {
        if (i < j) {
            const double tr = a[2 * i], ti = a[2 * i + 1];
            a[2 * i] = a[2 * j];
            a[2 * i + 1] = Negate ? -a[2 * j + 1] : a[2 * j + 1];
            a[2 * j] = tr;
            a[2 * j + 1] = Negate ? -ti : ti;
        } else if (Negate && i == j) {
            a[2 * i + 1] = -a[2 * i + 1];
        }
        i64 m = N >> 1;
        while (m >= 1 && (j & m)) {
            j ^= m;
            m >>= 1;
        }
        j |= m;
    }
}

// Real values a[j] <-> a[bitrev(j)], N values.
void RealBitReverse(double* a, i64 N)
{
    i64 j = 0;
    for (i64 i = 0; i < N; ++i) {
        if (i < j)
            std::swap(a[i], a[j]);
        i64 m = N >> 1;
        while (m >= 1 && (j & m)) {
            j ^= m;
            m >>= 1;
        }
        j |= m;
    }
}

// After a forward kernel in bit-reversed order: point k takes the forward
// result at (N - k) mod N, which is the backward transform.
void BackwardPermute(double* a, i64 N)
{
    BitReverse<false>(a, N);
    for (i64 i = 1, j = N - 1; i < j; ++i, --j) {
        std::swap(a[2 * i], a[2 * j]);
        std::swap(a[2 * i + 1], a[2 * j + 1]);
    }
}

// Complex DFT of n/2 points; Back selects the negative exponent.
template <bool Back>
void Complex(i64 n, double* a)
{
    if (n < 4)
        return;
    if (n == 4) {
        Kernel<2, 1>(a);
        return;
    }
    if (n == 8) {
        const double x0r = a[0], x0i = a[1], x1r = a[2], x1i = a[3];
        const double x2r = a[4], x2i = a[5], x3r = a[6], x3i = a[7];
        const double ar = x0r + x2r, ai = x0i + x2i, br = x0r - x2r, bi = x0i - x2i;
        const double cr = x1r + x3r, ci = x1i + x3i, dr = x1r - x3r, di = x1i - x3i;
        Store(a, ar + cr, ai + ci);
        Store(a + 4, ar - cr, ai - ci);
        if constexpr (Back) {
            Store(a + 2, br + di, bi - dr);
            Store(a + 6, br - di, bi + dr);
        } else {
            Store(a + 2, br - di, bi + dr);
            Store(a + 6, br + di, bi - dr);
        }
        return;
    }
    const i64 N = n / 2;
    if (n == 16 || n == 32) {
        if (n == 16)
            Kernel<8, 1>(a);
        else
            Kernel<16, 1>(a);
        if constexpr (Back)
            BackwardPermute(a, N);
        else
            BitReverse<false>(a, N);
        return;
    }
    Step<1, Back>(a, N);
    if (n == 64) {
        Kernel<8, 1>(a);
        Kernel<8, 2>(a + 16);
        Kernel<8, 1>(a + 32);
        Kernel<8, 1>(a + 48);
    } else if (n == 128) {
        Kernel<16, 1>(a);
        Kernel<16, 2>(a + 32);
        Kernel<16, 1>(a + 64);
        Kernel<16, 1>(a + 96);
    } else {
        Block(a, N, 1);
    }
    BitReverse<Back>(a, N);
}

// ---------------------------------------------------------------------------
// Real post- and pre-processing between n real values and n/2 complex points.
// For k = n/4-1 down to 1: wr = 1/2 - sin(2pi k/n)/2, wi = cos(2pi k/n)/2,
// i.e. with i = n/4 - k: wr = (1 - cos(i t))/2, wi = sin(i t)/2, t = 2pi/n.

template <bool Pre>
void RealProcess(i64 n, double* a)
{
    const i64 quarter = n / 4;
    const double t = 2.0 * kPi / static_cast<double>(n);
    const double ct = std::cos(t), st = std::sin(t), kt = 2.0 * st;
    double pc = 0, ps = 0, c = 0, s = 0; // angle (i-1)t and i t
    for (i64 i = 1; i < quarter; ++i) {
        if ((i - 1) % kRotationReseed == 0) {
            const double x = t * static_cast<double>(i);
            c = std::cos(x);
            s = std::sin(x);
            pc = c * ct + s * st;
            ps = s * ct - c * st;
        } else {
            const double nc = pc - kt * s, ns = ps + kt * c;
            pc = c;
            ps = s;
            c = nc;
            s = ns;
        }
        const double wr = 0.5 - 0.5 * c, wi = 0.5 * s;
        const i64 j = 2 * (quarter - i), m = n - j;
        RealPair<Pre>(wr, wi, a + j, a + m);
    }
}

void RealDFT(i64 n, i64 direction, double* a)
{
    if (direction >= 0) {
        if (n > 4) {
            Complex<false>(n, a);
            RealProcess<false>(n, a);
        } else if (n == 4) {
            Complex<false>(n, a);
        }
        const double x = a[0] - a[1];
        a[0] += a[1];
        a[1] = x;
    } else {
        a[1] = 0.5 * (a[0] - a[1]);
        a[0] -= a[1];
        if (n > 4) {
            RealProcess<true>(n, a);
            Complex<true>(n, a);
        } else if (n == 4) {
            Complex<true>(n, a);
        }
    }
}

// ---------------------------------------------------------------------------
// Cosine and sine rotations: for j = 1..n/2-1 with angle pi*j/(2n),
// wr = (c - s)/2, wi = (c + s)/2; then a[n/2] times sqrt(1/2).

template <bool Sine>
KX_INLINE void Rotate(double* a, i64 j, i64 m, double wr, double wi)
{
    const double x = a[j], y = a[m];
    if constexpr (Sine) {
        a[j] = wi * y - wr * x;
        a[m] = wr * y + wi * x;
    } else {
        a[j] = wr * x + wi * y;
        a[m] = wi * x - wr * y;
    }
}

template <bool Sine>
void Rotation(i64 n, double* a)
{
    if (n == 4) {
        Rotate<Sine>(a, 1, 3, 0.2705980500730985, 0.6532814824381883);
    } else if (n >= 8) {
        const double t = kPi / static_cast<double>(2 * n);
        const double ct = std::cos(t), st = std::sin(t), kt = 2.0 * st;
        double pc = 0, ps = 0, c = 0, s = 0;
        for (i64 j = 1; j < n / 2; ++j) {
            if ((j - 1) % kRotationReseed == 0) {
                const double x = t * static_cast<double>(j);
                c = std::cos(x);
                s = std::sin(x);
                pc = c * ct + s * st;
                ps = s * ct - c * st;
            } else {
                const double nc = pc - kt * s, ns = ps + kt * c;
                pc = c;
                ps = s;
                c = nc;
                s = ns;
            }
            Rotate<Sine>(a, j, n - j, 0.5 * (c - s), 0.5 * (c + s));
        }
    }
    a[n / 2] *= kSqrtHalf;
}

// Cosine (Sine = false) and sine transforms.
template <bool Sine>
void Trig(i64 n, i64 direction, double* a)
{
    if (direction < 0) {
        const double x = a[n - 1];
        for (i64 j = n - 2; j >= 2; j -= 2) {
            if constexpr (Sine) {
                a[j + 1] = -a[j] - a[j - 1];
                a[j] -= a[j - 1];
            } else {
                a[j + 1] = a[j] - a[j - 1];
                a[j] += a[j - 1];
            }
        }
        if constexpr (Sine) {
            a[1] = a[0] + x;
            a[0] -= x;
        } else {
            a[1] = a[0] - x;
            a[0] += x;
        }
        if (n > 4) {
            RealProcess<true>(n, a);
            Complex<true>(n, a);
        } else if (n == 4) {
            Complex<true>(n, a);
        }
        Rotation<Sine>(n, a);
    } else {
        Rotation<Sine>(n, a);
        if (n > 4) {
            Complex<false>(n, a);
            RealProcess<false>(n, a);
        } else if (n == 4) {
            Complex<false>(n, a);
        }
        if constexpr (Sine) {
            const double x = a[1] - a[0];
            a[0] += a[1];
            for (i64 j = 2; j < n; j += 2) {
                a[j - 1] = -a[j] - a[j + 1];
                a[j] -= a[j + 1];
            }
            a[n - 1] = x;
        } else {
            const double x = a[0] - a[1];
            a[0] += a[1];
            for (i64 j = 2; j < n; j += 2) {
                a[j - 1] = a[j] - a[j + 1];
                a[j] += a[j + 1];
            }
            a[n - 1] = x;
        }
    }
}

void ComplexDFT(i64 n, i64 direction, double* a)
{
    if (direction >= 0)
        Complex<false>(n, a);
    else
        Complex<true>(n, a);
}

void DCT(i64 n, i64 direction, double* a) { Trig<false>(n, direction, a); }
void DST(i64 n, i64 direction, double* a) { Trig<true>(n, direction, a); }

// Cosine transform of the n + 1 values of a real symmetric sequence.
void CosineRDFT(i64 n, double* a)
{
    i64 m = n / 2;
    for (i64 j = 0; j < m; ++j) {
        const double x = a[j], y = a[n - j];
        a[j] = x - y;
        a[n - j] = x + y;
    }
    double A = a[n];
    while (m >= 2) {
        DCT(m, 1, a);
        if (m > 2)
            RealBitReverse(a, m);
        const i64 h = m / 2;
        const double t = a[m];
        a[m] = a[0];
        a[0] = A - t;
        A += t;
        for (i64 j = 1; j < h; ++j) {
            const i64 k = m - j;
            const double x = a[m + k], y = a[m + j];
            a[m + j] = a[j];
            a[m + k] = a[k];
            a[j] = x - y;
            a[k] = x + y;
        }
        std::swap(a[h], a[m + h]);
        m = h;
    }
    const double t = a[1];
    a[1] = a[0];
    a[0] = A + t;
    a[n] = A - t;
    if (n > 2)
        RealBitReverse(a, n);
}

// Sine transform of the n values of a real antisymmetric sequence.
void SineRDFT(i64 n, double* a)
{
    i64 m = n / 2;
    for (i64 j = 1; j < m; ++j) {
        const double x = a[j], y = a[n - j];
        a[j] = x + y;
        a[n - j] = x - y;
    }
    a[0] = a[m];
    while (m >= 2) {
        DST(m, 1, a);
        if (m > 2)
            RealBitReverse(a, m);
        const i64 h = m / 2;
        for (i64 j = 1; j < h; ++j) {
            const i64 k = m - j;
            const double x = a[m + k], y = a[m + j];
            a[m + j] = a[j];
            a[m + k] = a[k];
            a[j] = x + y;
            a[k] = x - y;
        }
        a[m] = a[0];
        a[0] = a[m + h];
        a[m + h] = a[h];
        m = h;
    }
    a[1] = a[0];
    a[0] = 0.0;
    if (n > 2)
        RealBitReverse(a, n);
}

} // namespace

constinit const FFTEntries Entries{&ComplexDFT, &RealDFT, &DCT, &DST, &CosineRDFT, &SineRDFT};

} // namespace DSP::FFT::KORVEX_FFT_BUILD
