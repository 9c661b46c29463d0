// Shared by the graph part's tests: the main window opened on default
// settings, and messages as the window's loop would hand them to the part.
#pragma once

#include "GraphFixture.h"
#include "Settings/SystemProfile.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Accel.h"
#include "platform/ui/Messages.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <gtest/gtest.h>

#include <string>

class GraphPart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(GraphTesting::LoadResources()); }
    void SetUp() override { CSystemProfile::GetCurrent() = CSystemProfile(); }
    void TearDown() override { CSystemProfile::GetCurrent() = CSystemProfile(); }

    void Run(const std::function<void(Dialog::CTonvistaDlg&, Dialog::Graph&)>& body)
    {
        EXPECT_TRUE(GraphTesting::RunMainWindow([&](Dialog::CTonvistaDlg& dlg) { body(dlg, dlg.GetGraph()); }));
    }

    static POINT Centre(CWnd* w)
    {
        const RECT r = WindowUtility::GetWindowRect(w);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static MSG Wheel(CWnd* over, short delta, UINT keys = 0, POINT at = {-1, -1})
    {
        if (at.x < 0)
            at = Centre(over);
        MSG m;
        m.hwnd = over->GetSafeHwnd();
        m.message = WM_MOUSEWHEEL;
        m.wParam = MAKEWPARAM(static_cast<int>(keys), delta);
        m.lParam = MAKELPARAM(at.x, at.y);
        m.pt = at;
        return m;
    }
    static MSG Mouse(CWnd* to, UINT message, POINT screen, UINT keys = 0)
    {
        MSG m;
        m.hwnd = to->GetSafeHwnd();
        m.message = message;
        m.wParam = keys;
        m.pt = screen;
        return m;
    }
    static std::string Text(CWnd& w) { return GenericUtility::WideToUtf8(w.GetWindowText()); }
    // Types into an edit as a person would (marked modified), then leaves it.
    static void TypeAndLeave(Dialog::CTonvistaDlg& dlg, CEdit& edit, const std::string& text)
    {
        edit.SetWindowText(GenericUtility::Utf8ToWide(text));
        edit.SetModify(true);
        Leave(dlg, edit);
    }
    static void Leave(Dialog::CTonvistaDlg& dlg, CEdit& edit)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(edit.GetDlgCtrlID()), EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
    }
    // The up-down as its arrow moves it: new position, then the scroll notification.
    static void Spin(Dialog::CTonvistaDlg& dlg, CSpinButtonCtrl& spin, int pos)
    {
        spin.SetPos32(pos);
        dlg.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(spin.GetSafeHwnd()));
    }
};
