// Helpers shared by the window-layer and graph tests.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "tests/ui/MemoryCanvas.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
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

// Keys as Qt's X11 layer delivers them. The X server stamps each with its
// time and hands it to the window with the keyboard; Qt passes it on from
// there as it chooses: to the focus widget of an open popup (a dropped list)
// while there is one, else to the window's focus widget, a press after its
// shortcut check, which takes the same way. Each part goes out anew, as a
// key may close the popup or the window.
inline unsigned long& ServerTime()
{
    static unsigned long now = 1000;
    return now;
}
// A person's strokes lie this far apart; a key is released this long after its press.
constexpr unsigned long kStrokeMs = 150, kPressMs = 60;
// The server repeats a held key after a delay, at a rate, each time as a
// release and a press of one moment.
constexpr unsigned long kRepeatDelayMs = 660, kRepeatMs = 40;

inline QWindow* KeyboardWindow()
{
    if (QWindow* w = QGuiApplication::focusWindow())
        return w;
    QWidget* active = QApplication::activeWindow();
    return active ? active->windowHandle() : nullptr;
}

// One key event from the server; false when no window has the keyboard.
inline bool SendKey(QEvent::Type t, int key, Qt::KeyboardModifiers mods, const QString& text, unsigned scan,
                    bool repeat, unsigned long time)
{
    QWindow* to = KeyboardWindow();
    if (!to)
        return false;
    QKeyEvent e(t, key, mods, scan, 0, 0, text, repeat);
    e.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(to, &e);
    return true;
}

inline bool SendPress(int key, Qt::KeyboardModifiers mods, const QString& text, unsigned scan, bool repeat,
                      unsigned long time)
{
    return SendKey(QEvent::ShortcutOverride, key, mods, text, scan, repeat, time) &&
           SendKey(QEvent::KeyPress, key, mods, text, scan, repeat, time);
}

// A key pressed and released.
inline void Type(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}, unsigned scan = 0)
{
    const unsigned long at = ServerTime() += kStrokeMs;
    ASSERT_NE(KeyboardWindow(), nullptr) << "no window has the keyboard";
    if (SendPress(key, mods, text, scan, false, at))
        SendKey(QEvent::KeyRelease, key, mods, text, scan, false, at + kPressMs);
}

// Whether Qt marks a held key's repeats as such: it does when it has read
// the repeat's press by the time it hands on the release, and on a real
// server it often has not.
enum class RepeatMarks { Marked, Unmarked };

// A key held down: pressed, repeated by the server that many times, then released.
inline void TypeHeld(int key, Qt::KeyboardModifiers mods, const QString& text, unsigned scan, int repeats,
                     RepeatMarks marks = RepeatMarks::Marked)
{
    const unsigned long at = ServerTime() += kStrokeMs;
    const bool marked = marks == RepeatMarks::Marked;
    if (!SendPress(key, mods, text, scan, false, at))
        return;
    unsigned long now = at + kRepeatDelayMs;
    for (int i = 0; i < repeats; ++i, now += kRepeatMs)
        if (!SendKey(QEvent::KeyRelease, key, mods, text, scan, marked, now) ||
            !SendPress(key, mods, text, scan, marked, now))
            return;
    SendKey(QEvent::KeyRelease, key, mods, text, scan, false, now);
    ServerTime() = now;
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
