// Helpers shared by the window-layer and graph tests.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "tests/ui/MemoryCanvas.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

inline void EnsureApp() { platform::ui::EnsureApplication(); }

// A left press and release on the widget, sent through the application (its
// event filters see them as they see the window system's input).
inline void Click(QWidget* w, QPoint at)
{
    const QPointF p(at);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A key as the window system delivers it: each part to the widget that has
// the keyboard then, which may change between them (a dropped list's popup
// has it, a key may close the popup).
inline void Type(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}, unsigned scan = 0)
{
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr) << "no widget has the keyboard";
    for (const QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, key, mods, scan, 0, 0, text);
        QApplication::sendEvent(to, &e);
        if (!(to = QApplication::focusWidget()))
            return;
    }
}

// A key held down: pressed, repeated by the window system that many times
// (a release and a press each, both marked as repeats), then released.
inline void TypeHeld(int key, Qt::KeyboardModifiers mods, const QString& text, unsigned scan, int repeats)
{
    const auto send = [&](QEvent::Type t, bool repeat) {
        QWidget* to = QApplication::focusWidget();
        if (!to)
            return false;
        QKeyEvent e(t, key, mods, scan, 0, 0, text, repeat);
        QApplication::sendEvent(to, &e);
        return true;
    };
    if (!send(QEvent::ShortcutOverride, false) || !send(QEvent::KeyPress, false))
        return;
    for (int i = 0; i < repeats; ++i)
        if (!send(QEvent::KeyRelease, true) || !send(QEvent::ShortcutOverride, true) || !send(QEvent::KeyPress, true))
            return;
    send(QEvent::KeyRelease, false);
}

// A test's resource text, read into the form the layer loads; a text that
// does not parse fails the test that reads it.
inline platform::ui::ResourceFile ParseResources(const char* text)
{
    platform::ui::ResourceFile r;
    std::string error;
    EXPECT_TRUE(r.Parse(text, &error)) << error;
    return r;
}

// A memory context with a compatible bitmap of the size given, filled with one colour.
struct Canvas : MemoryCanvas {
    Canvas(int w, int h, COLORREF fill = 0xFFFFFF) : MemoryCanvas(w, h) { dc.FillSolidRect(RECT{0, 0, w, h}, fill); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    QImage& Image() { return bitmap.GetImage(); }
    // The pixels of one row as a string: '#' where the colour is c, '.' elsewhere.
    std::string Row(int y, COLORREF c, int x0 = 0, int x1 = -1) const
    {
        return Run(x0, y, 1, 0, (x1 < 0 ? bitmap.GetSize().cx : x1) - x0, c);
    }
    std::string Column(int x, COLORREF c, int y0 = 0, int y1 = -1) const
    {
        return Run(x, y0, 0, 1, (y1 < 0 ? bitmap.GetSize().cy : y1) - y0, c);
    }

private:
    std::string Run(int x, int y, int dx, int dy, int n, COLORREF c) const
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += At(x + i * dx, y + i * dy) == c ? '#' : '.';
        return s;
    }
};

// "left,top,right,bottom", for comparing rectangles with readable failures.
inline std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A vector of the values given.
inline fast_stl::fast_vector<double> Values(std::initializer_list<double> v)
{
    fast_stl::fast_vector<double> s(v.size());
    std::copy(v.begin(), v.end(), s.begin());
    return s;
}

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
