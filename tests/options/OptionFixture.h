// An option sheet on a stand-in owner window, over a settings record of the
// test's own that saves into a temporary INI file.
#pragma once

#include "Options/OptionDlg.h"
#include "Options/OptionDlgPage.h"
#include "Options/OptionPages.h"
#include "Options/OptionResources.h"
#include "platform/ui/Controls.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace options_test {

// Records what the sheet tells its owner.
class FakeOwner : public Dialog::IOptionDlgOwner {
public:
    void ApplySystemProfile(const CSystemProfile& oldProfile, const CSystemProfile& newProfile) override
    {
        applied.push_back({oldProfile, newProfile});
    }
    void ShowOptionDlg(bool show) override { shown = show; }
    bool IsOptionDlgShown() const override { return shown; }
    CWnd* GetOwnerWindow() override { return &window; }

    struct Change {
        CSystemProfile before, after;
    };
    std::vector<Change> applied;
    bool shown = true;
    CWnd window;
};

class OptionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::EnsureApplication();
        std::string error;
        ASSERT_TRUE(Dialog::LoadOptionResources(resources, &error)) << error;
        platform::ui::SetResources(&resources);
        ini = dir.filePath("Korvex.ini").toStdString();
        CSystemProfile::SetProfileFileName(ini);
        CSystemProfile::Environment env;
        env.screenSize = [](int) { return SIZE{1600, 900}; };
        CSystemProfile::SetEnvironment(env);
        owner.window.Create(nullptr, RECT{0, 0, 200, 200});
    }
    void TearDown() override
    {
        sheet.reset();
        owner.window.DestroyWindow();
        CSystemProfile::SetProfileFileName("");
        CSystemProfile::SetEnvironment({});
        platform::ui::SetResources(nullptr);
    }
    // The sheet and its window; pages 11-13 follow settings.System.EnableHiddenProfile.
    Dialog::COptionDlg& Open()
    {
        sheet = std::make_unique<Dialog::COptionDlg>(&owner, &settings);
        EXPECT_TRUE(sheet->CreateSheet(&owner.window));
        return *sheet;
    }
    // The page of a number, shown (made on first show).
    Dialog::COptionDlgPage& Page(int number)
    {
        sheet->SelectPage(number);
        Dialog::COptionDlgPage* p = sheet->GetPageByNumber(number);
        EXPECT_TRUE(p && p->IsInitialized()) << number;
        return *p;
    }
    static std::wstring Text(CWnd& page, UINT id) { return page.GetDlgItemText(id); }
    // As a person types: the new text, then the edit is left.
    static void Type(CWnd& page, UINT id, const std::wstring& text)
    {
        CWnd* edit = page.GetDlgItem(id);
        edit->SetWindowText(text);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit->GetSafeHwnd()));
    }
    static void Choose(CWnd& page, UINT id, int index)
    {
        CWnd* combo = page.GetDlgItem(id);
        combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    static void Click(CWnd& window, UINT id) { window.GetDlgItem(id)->SendMessage(BM_CLICK); }
    static bool Enabled(CWnd& window, UINT id) { return window.GetDlgItem(id)->IsWindowEnabled(); }
    // A spin moved by the person to a position: the page hears WM_VSCROLL.
    static void Spin(CWnd& page, UINT id, int pos)
    {
        auto* spin = static_cast<CSpinButtonCtrl*>(page.GetDlgItem(id));
        spin->SetPos32(pos);
        page.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos & 0xFFFF),
                         reinterpret_cast<LPARAM>(spin->GetSafeHwnd()));
    }
    static int SpinPos(CWnd& page, UINT id) { return static_cast<CSpinButtonCtrl*>(page.GetDlgItem(id))->GetPos32(); }

    QTemporaryDir dir;
    std::string ini;
    platform::ui::ResourceFile resources;
    FakeOwner owner;
    CSystemProfile settings;
    std::unique_ptr<Dialog::COptionDlg> sheet;
};

} // namespace options_test
