// The option window's tips under a pointer that a person moves: an X server
// of the program's own, the pointer moved on it from outside.
#include "OptionFixture.h"
#include "tests/support/PointerDisplay.h"
#include "ui/Dialog/WindowSettings.h"

#include <string>
#include <vector>

using korvex_test::PointerDisplay;

namespace {

QPoint CentreOf(CWnd* wnd)
{
    RECT r;
    wnd->GetClientRect(&r);
    return wnd->GetWidget()->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

class OptionTipFixture : public korvex_test::PointerDisplayTest<options_test::OptionFixture> {
protected:
    void SetUp() override
    {
        if (!display)
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        OptionFixture::SetUp();
        Dialog::BindWindowSettings({{}, [] { return true; }});
    }
    void TearDown() override
    {
        if (!display)
            return;
        OptionFixture::TearDown();
        Dialog::BindWindowSettings({});
    }
};

constexpr UINT kTree = 1380, kDevice = 1349, kDefaults = 1242;

} // namespace

TEST_F(OptionTipFixture, PageTipsComeAndGoWithThePointerAndThePage)
{
    Dialog::COptionDlg& dlg = Open();
    dlg.MoveWindow(RECT{100, 100, 100 + 700, 100 + 640});
    dlg.ShowWindow(true);
    auto& capture = Page(0);
    ASSERT_TRUE(PointerDisplay::WaitFor([&] { return capture.GetWidget()->isVisible(); }));
    ASSERT_TRUE(PointerDisplay::MoveTo(QPoint(20, 20)));

    const std::wstring device = L"録音に使用するキャプチャーデバイスを選択します。";
    Expect(CentreOf(dlg.GetDlgItem(kTree)), {L"オプションページを選択します。"}, "page tree");
    Expect(CentreOf(capture.GetDlgItem(kDevice)), {device}, "device list on the page");
    Expect(CentreOf(dlg.GetDlgItem(kTree)), {L"オプションページを選択します。"}, "back onto the tree");
    Expect(CentreOf(capture.GetDlgItem(kDefaults)),
           {L"このページの設定をデフォルトの値にします。\n他のページは変更しません。"}, "defaults button");
    Expect(CentreOf(capture.GetDlgItem(kDevice)), {device}, "device list again");

    // Another page while the tip shows: the tip goes with its page.
    dlg.SelectPage(1);
    EXPECT_TRUE(PointerDisplay::WaitFor([] { return PointerDisplay::ShownTips().empty(); }))
        << PointerDisplay::DescribeTips();
}
