// One equaliser band: a vertical slider of -100..100 whose thumb jumps to
// the pointer and follows it while the left button is down.
#pragma once

#include "platform/ui/Controls.h"

namespace Dialog {

class CSliderCtrlEqualizer : public CSliderCtrl {
public:
    // The position for a pointer at y (x for a horizontal slider), between
    // the thumb centres at the minimum and the maximum.
    static int PositionAt(int pointer, int minCentre, int maxCentre, int min, int max);

protected:
    void PreSubclassWindow() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;

private:
    void MeasureThumbCentres();
    void FollowPointer(POINT point);

    // The thumb's centre with the slider at its minimum and at its maximum,
    // as the control draws it: the track's ends depend on the style.
    POINT minCentre{};
    POINT maxCentre{};
};

} // namespace Dialog
