// Pictures of windows: the client area as the window paints it, or the
// whole window with its frame.
//
// The client area is rendered by the window itself, so it comes out right
// even when the window is covered or off screen. The frame belongs to the
// window manager: it is read from the screen (X11), which shows it only
// while the window is visible and uncovered; where the screen cannot be
// read (no display, Wayland) the frame is drawn as a plain border around
// the rendered client area.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

#include <QImage>

namespace platform::ui {

// A 32-bit image (QImage::Format_RGB32); null for a window that does not exist.
QImage GrabWindowImage(CWnd* wnd, bool clientOnly);

} // namespace platform::ui

// A context over a picture of the whole window, frame included, taken when
// the context is made; copy from it with BitBlt. Drawing into it changes
// only the picture.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

private:
    QImage picture;
};
