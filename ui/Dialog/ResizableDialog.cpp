/*
 * Creates a dialog's size grip and makes a press on it count as a press on the window's lower
 * right corner.
 */
#include "ui/Dialog/ResizableDialog.h"

#include "platform/ui/Gdi.h"

namespace Dialog {

LRESULT CResizeGripper::CResizeGripperWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCHITTEST) {
        RECT client;
        GetClientRect(&client);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(&p);
        if (PtInRect(client, p))
            return HTBOTTOMRIGHT;
    }
    return CSizeGrip::WindowProc(msg, wParam, lParam);
}

void CResizeGripper::CreateGripper(CWnd* dialog, DialogUtility::CDialogSizeHelper* helper, int invalidate)
{
    grip.reset();
    auto made = std::make_unique<CResizeGripperWnd>();
    if (!made->Create(dialog, kStatusBarId))
        return;
    // Kept only once its window exists, so a failed creation leaves no grip and nothing is
    // registered with the helper.
    grip = std::move(made);
    if (helper)
        helper->AddPosition(grip.get(), DialogUtility::FactorBoth, invalidate);
}

} // namespace Dialog
