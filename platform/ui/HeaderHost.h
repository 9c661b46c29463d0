// The view behind a list's header window, and the mouse input of scrolling
// views (internal to the layer).
#pragma once

#include "platform/ui/Window.h"

#include <QHeaderView>

namespace platform::ui {

// Mouse input on the viewport of a scrolling control (a list's rows, a
// header's titles) as messages of the control's window: the layer's filter
// sits on the control's widget, which never sees its viewport's events.
// True when the event was taken.
bool TakeViewportMouse(HWND h, QEvent* e);

class HeaderHost : public QHeaderView {
public:
    explicit HeaderHost(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    HWND handle = nullptr; // set when the header's window is made
    bool pressed = false;  // the left button went down on the header
    int tracking = -1;     // the item whose divider the press is dragging

protected:
    bool viewportEvent(QEvent* e) override;
};

} // namespace platform::ui
