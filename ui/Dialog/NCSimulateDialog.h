// Dragging a window by its bare background: while the predicate holds, the
// client area answers the hit test with HitCode (HTCAPTION for dialogs, so a
// press runs the move loop; HTTRANSPARENT for property pages and sheets, so
// the press goes on to the window beneath). Child controls answer their own
// hit tests, so only the background drags.
#pragma once

#include "platform/ui/Window.h"
#include "ui/Dialog/WindowSettings.h"

#include <boost/function.hpp>
#include <utility>

namespace Dialog {

template <class Base, UINT HitCode>
class CNCSimulateDialog : public Base {
public:
    using Base::Base;
};

template <class Base, UINT HitCode>
class CNCSimulateDialogEx : public CNCSimulateDialog<Base, HitCode> {
    using Parent = CNCSimulateDialog<Base, HitCode>;

public:
    template <class... Args>
    explicit CNCSimulateDialogEx(Args&&... args)
        : Parent(std::forward<Args>(args)...), simulateCaption(GetWindowSettings().clientAreaSimulatesCaption)
    {
    }

    boost::function<bool()> simulateCaption;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_NCHITTEST)
            return OnNcHitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return Parent::WindowProc(msg, wParam, lParam);
    }

    virtual LRESULT OnNcHitTest(POINT screenPoint)
    {
        if (simulateCaption && simulateCaption()) {
            POINT p = screenPoint;
            this->ScreenToClient(&p);
            RECT client;
            this->GetClientRect(&client);
            if (PtInRect(client, p))
                return static_cast<LRESULT>(static_cast<std::uint32_t>(HitCode)); // zero-extended
        }
        return Parent::WindowProc(WM_NCHITTEST, 0, MAKELPARAM(screenPoint.x, screenPoint.y));
    }
};

} // namespace Dialog
