#include "platform/ui/FlashWindow.h"

#include "platform/ui/WindowRecord.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
platform::ui::FlashObserver g_observer;
}

namespace platform::ui {
void SetFlashObserver(FlashObserver observer) { g_observer = std::move(observer); }
} // namespace platform::ui

bool FlashWindowEx(const FLASHWINFO* info)
{
    platform::ui::WindowRecord* rec = info ? platform::ui::Lookup(info->hwnd) : nullptr;
    if (!rec)
        return false;
    if (g_observer)
        g_observer(*info);
    // The state lapses after the flash time (never 0, which would keep it
    // until the window is activated).
    QWidget* top = platform::ui::Outer(rec)->window();
    QWindow* window = top ? top->windowHandle() : nullptr;
    if (window && info->dwFlags != FLASHW_STOP)
        window->alert(static_cast<int>(std::max<DWORD>(1, info->dwTimeout) * std::max<UINT>(1, info->uCount)));
    return true;
}
