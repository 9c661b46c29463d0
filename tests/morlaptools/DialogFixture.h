// The tool dialogs on a stand-in owner window, driven modally through the
// dialog driver as a person would use them.
#pragma once

#include "ToolStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace morlaptools_test {

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::EnsureApplication();
        owner.Create(nullptr, RECT{0, 0, 200, 200});
    }
    void TearDown() override
    {
        platform::ui::SetDialogDriver({});
        owner.DestroyWindow();
    }
    // Runs the dialog modally; `act` plays the person and ends it (Cancel when it does not).
    static INT_PTR Run(CDialog& dialog, std::function<void(CDialog&)> act)
    {
        platform::ui::SetDialogDriver([&](CDialog& d) {
            if (&d == &dialog)
                act(d);
        });
        const INT_PTR result = dialog.DoModal();
        platform::ui::SetDialogDriver({});
        return result;
    }
    static void Type(CWnd& dialog, UINT id, const std::wstring& text)
    {
        CWnd* edit = dialog.GetDlgItem(id);
        edit->SetWindowText(text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit->GetSafeHwnd()));
    }
    static void Choose(CWnd& dialog, UINT id, int index)
    {
        CWnd* combo = dialog.GetDlgItem(id);
        combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    static void Click(CWnd& dialog, UINT id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }
    static bool Enabled(CWnd& dialog, UINT id) { return dialog.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Visible(CWnd& dialog, UINT id) { return dialog.GetDlgItem(id)->IsWindowVisible(); }
    static std::wstring Text(CWnd& dialog, UINT id) { return dialog.GetDlgItemText(id); }

    CWnd owner;
};

} // namespace morlaptools_test
