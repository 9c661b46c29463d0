// Pictures of windows: the client area as the window paints it, or the
// whole window with its frame.
//
// Both are the window's own pixels, rendered by the window itself, so they
// come out the same whatever covers the window, wherever it stands and
// whatever frame a window manager gives it: the frame is drawn as a plain
// border around the rendered window, as large as the manager's.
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
