/*
 * Paints a palette as a gradient, pixel by pixel, with currentScheme pointing into schemes so that
 * its offset is the palette number.
 */
#include "ui/Control/ColorBar.h"

namespace Control {

CColorBar::CColorBar()
{
    GraphUtility::BuildPalettes();
    for (int p = 0; p < 4; ++p)
        schemes[p] = GraphUtility::ColorMap{255.0, -0.0, GraphUtility::GetPalette(p)};
    currentScheme = &schemes[1];
}

void CColorBar::SetPalette(int p)
{
    currentScheme = &schemes[p == 0 || p == 2 || p == 3 ? p : 1];
    // Before the window is created there is nothing to repaint.
    if (GetSafeHwnd())
        InvalidateRect(nullptr, false);
}

void CColorBar::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    const int n = vertical ? client.bottom : client.right;
    const int across = vertical ? client.right : client.bottom;
    // The fraction below divides by n - 1: five pixels give 0, 0.25 up to 1, but one would divide
    // by zero.
    if (n <= 1)
        return;
    for (int i = 0; i < n; ++i) {
        const COLORREF c = currentScheme->Map((1.0 / (n - 1)) * i);
        for (int j = 0; j < across; ++j) {
            if (vertical)
                dc.SetPixel(j, n - 1 - i, c);
            else
                dc.SetPixel(i, j, c);
        }
    }
}

} // namespace Control
