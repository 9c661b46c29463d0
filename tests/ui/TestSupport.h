// Helpers shared by the window-layer and graph tests.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

inline void EnsureApp() { platform::ui::EnsureApplication(); }

// A memory context with a compatible bitmap of the size given, filled with one colour.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    Canvas(int w, int h, COLORREF fill = 0xFFFFFF)
    {
        EnsureApp();
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(nullptr, w, h);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(RECT{0, 0, w, h}, fill);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    QImage& Image() { return bitmap.GetImage(); }
    // The pixels of one row as a string: '#' where the colour is c, '.' elsewhere.
    std::string Row(int y, COLORREF c, int x0 = 0, int x1 = -1) const
    {
        if (x1 < 0)
            x1 = bitmap.GetSize().cx;
        std::string s;
        for (int x = x0; x < x1; ++x)
            s += At(x, y) == c ? '#' : '.';
        return s;
    }
    std::string Column(int x, COLORREF c, int y0 = 0, int y1 = -1) const
    {
        if (y1 < 0)
            y1 = bitmap.GetSize().cy;
        std::string s;
        for (int y = y0; y < y1; ++y)
            s += At(x, y) == c ? '#' : '.';
        return s;
    }
};

// Pixel words compared without their unused top byte.
inline bool SameRgb(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        auto* pa = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        auto* pb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((pa[x] ^ pb[x]) & 0xFFFFFF)
                return false;
    }
    return true;
}

// A deterministic patterned background, so XOR effects cannot hide in a flat colour.
inline void FillPattern(CDC& dc, int w, int h)
{
    std::uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            dc.SetPixel(x, y, (s >> 8) & 0xFFFFFF);
        }
}

} // namespace testing_support
