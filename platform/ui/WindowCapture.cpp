#include "platform/ui/WindowCapture.h"

#include "platform/ui/WindowPlacement.h"
#include "platform/ui/WindowRecord.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// The colour of the frame drawn in place of the window manager's.
constexpr QRgb kFrameColour = 0xFFF0F0F0;

} // namespace

namespace platform::ui {

QImage GrabWindowImage(CWnd* wnd, bool clientOnly)
{
    const WindowRecord* rec = wnd ? Lookup(wnd->GetSafeHwnd()) : nullptr;
    if (!rec || !rec->widget)
        return {};
    EnsureApplication();
    const QImage client = rec->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A frame's whole window holds its menu bar as well as the client.
    QWidget* w = Outer(rec);
    if (clientOnly || !w->isWindow())
        return client;
    const RECT f = FrameRect(wnd);
    const QRect frame(f.left, f.top, f.right - f.left, f.bottom - f.top);
    const QImage inside = w == rec->widget ? client : w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (frame.size() == w->size())
        return inside;
    QImage whole(frame.size(), QImage::Format_RGB32);
    whole.fill(kFrameColour);
    QPainter p(&whole);
    p.drawImage(w->geometry().topLeft() - frame.topLeft(), inside);
    return whole;
}

} // namespace platform::ui

CWindowDC::CWindowDC(CWnd* wnd) : picture(platform::ui::GrabWindowImage(wnd, false))
{
    if (!picture.isNull())
        AttachSurface(&picture, nullptr);
}

CWindowDC::~CWindowDC() = default;
