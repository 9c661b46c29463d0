/*
 * Turns pointer positions on a slider into values, so that the thumb goes to the pointer on a
 * press and while dragging. Setup and each resize measure the thumb's centre at both ends, and the
 * mouse handlers interpolate between these two points.
 */
#include "Tools/SliderCtrlEqualizer.h"

#include "platform/ui/Messages.h"

#include <algorithm>

namespace Dialog {

// Weights each end by the pointer's distance from the other: centres 10 and 110, pointer 35 and
// range -100..100 give (75 * -100 + 25 * 100) / 100 = -50. Beyond the ends the result is clamped.
int CSliderCtrlEqualizer::PositionAt(int pointer, int minCentre, int maxCentre, int min, int max)
{
    const int a = pointer - minCentre;
    const int b = maxCentre - pointer;
    if (a + b == 0)
        return min;
    return std::clamp((b * min + a * max) / (a + b), std::min(min, max), std::max(min, max));
}

void CSliderCtrlEqualizer::PreSubclassWindow()
{
    CSliderCtrl::PreSubclassWindow();
    // TBM_SETRANGE packs both ends into 16 bits each, so a negative end
    // is set on its own.
    SetRangeMin(-100);
    SetRangeMax(100);
    MeasureThumbCentres();
}

void CSliderCtrlEqualizer::OnSize(UINT type, int cx, int cy)
{
    CSliderCtrl::OnSize(type, cx, cy);
    MeasureThumbCentres();
}

void CSliderCtrlEqualizer::MeasureThumbCentres()
{
    const auto centreAt = [this](int pos) {
        SetPos(pos);
        RECT r{};
        GetThumbRect(&r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    // Measuring moves the thumb, so the position is kept first and put back last.
    const int pos = GetPos();
    minCentre = centreAt(GetRangeMin());
    maxCentre = centreAt(GetRangeMax());
    SetPos(pos);
}

void CSliderCtrlEqualizer::FollowPointer(POINT point)
{
    const bool vertical = (GetStyle() & TBS_VERT) != 0;
    SetPos(vertical ? PositionAt(point.y, minCentre.y, maxCentre.y, GetRangeMin(), GetRangeMax())
                    : PositionAt(point.x, minCentre.x, maxCentre.x, GetRangeMin(), GetRangeMax()));
}

void CSliderCtrlEqualizer::OnLButtonDown(UINT flags, POINT point)
{
    FollowPointer(point);
    CSliderCtrl::OnLButtonDown(flags, point);
}

void CSliderCtrlEqualizer::OnMouseMove(UINT flags, POINT point)
{
    if (flags & MK_LBUTTON)
        FollowPointer(point);
    CSliderCtrl::OnMouseMove(flags, point);
}

} // namespace Dialog
