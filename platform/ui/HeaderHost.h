// The view behind a list's header window (internal to the layer).
#pragma once

#include "platform/ui/Window.h"

#include <QHeaderView>

namespace platform::ui {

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
