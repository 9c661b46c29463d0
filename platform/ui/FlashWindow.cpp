/*
 * Draws attention to a window, by a coloured frame inside its top-level widget and by the window
 * system's own alert. FlashWindowEx resolves the handle to the top-level widget, turns count and
 * timeout into one duration and starts either effect or both. The frame is kept as a child object
 * of that widget and found again on later calls, so a second flash restarts the same timer and
 * reuses the same strips.
 */
#include "platform/ui/FlashWindow.h"

#include "platform/ui/WindowRecord.h"

#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace {

// The frame of a flashing caption: four strips along the inner edges of a
// top-level window, above its children, letting the pointer through. A
// child of the window, so it goes with it.
class CaptionFlash : public QObject {
public:
    static CaptionFlash* Find(QWidget* top)
    {
        // The class has no Q_OBJECT macro, so dynamic_cast picks it out of the direct children.
        for (QObject* child : top->children())
            if (auto* flash = dynamic_cast<CaptionFlash*>(child))
                return flash;
        return nullptr;
    }
    static CaptionFlash& Of(QWidget* top)
    {
        CaptionFlash* flash = Find(top);
        return flash ? *flash : *new CaptionFlash(top);
    }

    void Start(int ms)
    {
        Place();
        for (QWidget* edge : edges) {
            edge->show();
            // Children added to the window after the strips would cover them, so each start raises
            // the strips again.
            edge->raise();
        }
        timer.start(ms);
    }
    void Stop()
    {
        timer.stop();
        for (QWidget* edge : edges)
            edge->hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == top && event->type() == QEvent::Resize && timer.isActive())
            Place();
        return false;
    }

private:
    explicit CaptionFlash(QWidget* window) : QObject(window), top(window)
    {
        const COLORREF c = platform::ui::kFlashFrameColor;
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        for (QWidget*& edge : edges) {
            edge = new QWidget(window);
            edge->setAttribute(Qt::WA_TransparentForMouseEvents);
            edge->setFocusPolicy(Qt::NoFocus);
            edge->setAutoFillBackground(true);
            edge->setPalette(palette);
            edge->hide();
        }
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { Stop(); });
        window->installEventFilter(this);
    }

    void Place()
    {
        // A 200 by 100 window has k = 4: strips of 200 by 4 at y 0 and y 96, and sides 92 high
        // from y 4, so the corners are covered once.
        const int w = top->width(), h = top->height(), k = std::min({platform::ui::kFlashFrameWidth, w, h});
        edges[0]->setGeometry(0, 0, w, k);
        edges[1]->setGeometry(0, h - k, w, k);
        edges[2]->setGeometry(0, k, k, std::max(0, h - 2 * k));
        edges[3]->setGeometry(w - k, k, k, std::max(0, h - 2 * k));
    }

    QWidget* top;
    std::array<QWidget*, 4> edges{};
    QTimer timer;
};

} // namespace

bool FlashWindowEx(const FLASHWINFO* info)
{
    platform::ui::WindowRecord* rec = info ? platform::ui::Lookup(info->hwnd) : nullptr;
    if (!rec)
        return false;
    QWidget* top = platform::ui::Outer(rec)->window();
    if (!top)
        return true;
    // FLASHW_STOP is 0, so it has no bit to test and is matched by equality.
    if (info->dwFlags == FLASHW_STOP) {
        if (CaptionFlash* flash = CaptionFlash::Find(top))
            flash->Stop();
        return true;
    }
    // Multiplying in 64 bits avoids wrap-around, and the cap of 86,400,000 ms fits the timer's
    // int. Three flashes of 500 ms give 1500.
    const int ms = static_cast<int>(std::min<unsigned long long>(
        static_cast<unsigned long long>(std::max<DWORD>(1, info->dwTimeout)) * std::max<UINT>(1, info->uCount),
        24ULL * 3600 * 1000));
    if (info->dwFlags & FLASHW_CAPTION)
        CaptionFlash::Of(top).Start(ms);
    if ((info->dwFlags & FLASHW_TRAY) && top->windowHandle())
        top->windowHandle()->alert(ms);
    return true;
}
