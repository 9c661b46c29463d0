// A vertical level bar: the level in green rising from the bottom, with the
// threshold (black), a falling peak-hold line (lime green) and the maximum
// since the last reset (red) over it, on a linear 0..1 or logarithmic
// floor..1 scale.
#pragma once

#include "platform/ui/Window.h"

#include <cstdint>

namespace Control {

class CLevelMeterCtrl : public CWnd {
public:
    CLevelMeterCtrl();

    void SetScaleMin(double bottom);
    void SetLinear(bool linear);
    void SetLogFloor(double floor);
    // Places rawThreshold on the scale; -1 when there is none or it lies below the scale.
    double UpdateThreshold();
    // Feeds one level. True exactly when the peak-hold line has just fallen
    // from above the threshold to at or below it; never without a threshold.
    bool SetLevel(double x);
    // Level and peak hold back to none; a full reset clears the maximum too.
    void ResetLevels(bool full);

    // The scale value of a level: x itself on the linear scale; on the
    // logarithmic one -1 at or below the floor.
    double MapLevel(double x) const;

    double scaleTop = 1.0;
    double scaleBottom = 0;
    double level = -1;
    double maximum = -1;
    double peakHold = -1;
    double threshold = -1;
    std::int32_t linear = 1;
    double logFloor = 1e-6;
    double logSlope;
    double logOffset;
    double fallAcceleration = 1.0; // scale units per s^2; +inf drops at once
    double fallSpeed = 0;          // scale units per s, at most 1
    std::uint32_t lastTick = 0;
    double rawMaximum = -1;
    double rawThreshold = -1; // -1: no threshold

protected:
    // Milliseconds of a free-running 32-bit clock.
    virtual std::uint32_t GetTick() const;

    bool OnEraseBkgnd(CDC*) override { return true; }
    void OnPaint() override;

private:
    void Changed();
};

} // namespace Control
