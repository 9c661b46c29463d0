// Progress interface of the console programs' long operations. A null
// pointer means nobody listens. Operations call SetTotal, SetPos(0), then
// SetPos or Step as they go.
#pragma once

#include <cstdint>

namespace DSP {

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void SetTotal(std::uint64_t n) = 0;
    virtual void SetPos(std::uint64_t n) = 0;
    virtual void Step(std::uint64_t n) = 0;
};

} // namespace DSP
