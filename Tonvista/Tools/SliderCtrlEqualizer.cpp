#include "Tools/SliderCtrlEqualizer.h"

#include "platform/ui/Messages.h"

#include <algorithm>

namespace Dialog {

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
}

void CSliderCtrlEqualizer::FollowPointer(POINT point)
{
    RECT client{};
    GetClientRect(&client);
    const bool vertical = (GetStyle() & TBS_VERT) != 0;
    // The thumb's centre stands half a thumb inside each end of the track.
    const int extent = vertical ? client.bottom - client.top : client.right - client.left;
    const int half = std::min(extent / 2, vertical ? (client.right - client.left) / 4 + 2 : extent / 20 + 2);
    const int start = (vertical ? client.top : client.left) + half;
    const int end = (vertical ? client.bottom : client.right) - half;
    SetPos(PositionAt(vertical ? point.y : point.x, start, end, GetRangeMin(), GetRangeMax()));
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
