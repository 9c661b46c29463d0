// A memory context that draws into a compatible bitmap of its own: the
// surface of the graph tests, the benchmarks and the render tool.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

namespace testing_support {

struct MemoryCanvas {
    CDC dc;
    CBitmap bitmap;
    MemoryCanvas(int w, int h)
    {
        platform::ui::EnsureApplication();
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
    }
};

} // namespace testing_support
