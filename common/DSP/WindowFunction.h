#pragma once
// Window functions. For n values, w = 2*pi/(n-1); f(i) is computed once for
// i < n/2 and applied to data[i] and data[n-1-i]; an odd middle value stays.

#include <cstddef>

namespace DSP {

class CWindowFunction {
public:
    virtual ~CWindowFunction() = default;
    virtual void Apply(double* data, std::size_t n) const = 0;
};

class CRectangularWindow : public CWindowFunction {
public:
    void Apply(double*, std::size_t) const override {}
};

class CHanningWindow : public CWindowFunction {
public:
    void Apply(double* data, std::size_t n) const override;
};

class CHammingWindow : public CWindowFunction {
public:
    void Apply(double* data, std::size_t n) const override;
};

class CBlackmanWindow : public CWindowFunction {
public:
    void Apply(double* data, std::size_t n) const override;
};

// Hamming times sin(x)/x, x running from -2pi at the ends to 0 at the centre.
class CFlatTopWindow : public CWindowFunction {
public:
    void Apply(double* data, std::size_t n) const override;
};

} // namespace DSP
