/*
 * Checks a tooltip control and a popup menu against one small owner window, with hand-built mouse
 * messages and a substituted menu chooser standing in for the user. The tooltip tests register a
 * tool rectangle, relay moves to the control, then read whether the tip is shown and with what
 * text; text supplied on demand comes from the owner's OnNotify. The menu test picks ids through
 * the chooser and looks at the return value or at the commands that reach OnCommand.
 */
#include "TestSupport.h"

#include "platform/ui/Menu.h"
#include "platform/ui/ToolTip.h"

#include <cwchar>

using testing_support::EnsureApp;

namespace {

// A window that answers the tip's text request with a counter.
class TipOwner : public CWnd {
public:
    CToolTipCtrl tip;
    int served = 0;
    // Keeps the answer alive after OnNotify returns: lpszText only points into this string, so a
    // local one would leave it dangling.
    std::wstring text;
    std::vector<UINT> commands;

protected:
    bool OnNotify(WPARAM, LPARAM lParam, LRESULT*) override
    {
        // Only hdr is read until the code is known, since other notifications carry other
        // structures behind the same header.
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info->hdr.code != TTN_GETDISPINFOW)
            return false;
        ++served;
        text = L"value " + std::to_wstring(served);
        info->lpszText = text.data();
        return true;
    }
    bool OnCommand(WPARAM id, LPARAM) override
    {
        commands.push_back(static_cast<UINT>(id));
        return true;
    }
};

// By Win32 convention lParam holds the client position and pt the screen position; here pt is
// simply 100 further on each axis, so 50, 50 gives 150, 150.
MSG Move(CWnd* w, int x, int y)
{
    return MSG{w->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, POINT{x + 100, y + 100}};
}

} // namespace

TEST(ToolTip, TextOnDemandActivationAndLeave)
{
    EnsureApp();
    TipOwner w;
    w.Create(nullptr, RECT{0, 0, 100, 100});
    ASSERT_TRUE(w.tip.Create(&w));
    // With no initial delay the tip appears within RelayEvent itself, so the checks below need no
    // event pumping.
    w.tip.SetDelayTime(TTDT_INITIAL, 0);
    TOOLINFOW info;
    info.hwnd = w.GetSafeHwnd();
    info.uId = 1;
    info.rect = RECT{10, 10, 90, 90};
    info.lpszText = LPSTR_TEXTCALLBACKW;
    ASSERT_TRUE(w.tip.AddTool(info));

    MSG outside = Move(&w, 5, 5);
    w.tip.RelayEvent(&outside);
    EXPECT_FALSE(w.tip.IsShown());
    MSG inside = Move(&w, 50, 50);
    w.tip.RelayEvent(&inside);
    EXPECT_TRUE(w.tip.IsShown());
    EXPECT_EQ(w.tip.GetShownText(), L"value 1");
    w.tip.Update(); // asks again
    EXPECT_EQ(w.tip.GetShownText(), L"value 2");
    w.tip.SetTipTextColor(0x0000FF);
    EXPECT_EQ(w.tip.GetTipTextColor(), 0x0000FFu);

    MSG leave{w.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0, 0, POINT{0, 0}};
    w.tip.RelayEvent(&leave);
    EXPECT_FALSE(w.tip.IsShown());

    w.tip.Activate(false);
    w.tip.RelayEvent(&inside);
    EXPECT_FALSE(w.tip.IsShown());
    // Still the two requests from the first showing and from Update: an inactive tip does not ask
    // for text either.
    EXPECT_EQ(w.served, 2);
    w.tip.Activate(true);
    w.tip.RelayEvent(&inside);
    EXPECT_TRUE(w.tip.IsShown());

    // Reading back and changing the tool.
    TOOLINFOW back;
    back.hwnd = w.GetSafeHwnd();
    // The window and the id together name the tool; id 2 was never added, so the second lookup
    // fails.
    back.uId = 1;
    ASSERT_TRUE(w.tip.GetToolInfo(back));
    EXPECT_TRUE(EqualRect(back.rect, info.rect));
    back.uId = 2;
    EXPECT_FALSE(w.tip.GetToolInfo(back));

    // An initial delay defers the tip to a timer.
    w.tip.Activate(false);
    // Switching off and on hides the tip shown just before, so the next move starts a new initial
    // delay.
    w.tip.Activate(true);
    w.tip.SetDelayTime(TTDT_INITIAL, 20);
    w.tip.RelayEvent(&inside);
    EXPECT_FALSE(w.tip.IsShown());
    EXPECT_TRUE(platform::ui::PumpUntil([&] { return w.tip.IsShown(); }, 3000));
}

TEST(PopupMenu, ChooserSeamReturnsIdsAndRespectsState)
{
    EnsureApp();
    TipOwner w;
    w.Create(nullptr, RECT{0, 0, 10, 10});
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 35000, L"オートレンジ");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 35002, L"全体を表示");
    menu.AppendMenu(MF_STRING, 35005, L"データ点情報を表示");
    menu.CheckMenuItem(35005, MF_CHECKED);
    EXPECT_TRUE(menu.SetDefaultItem(35000));
    // The separator counts as an item: three texts and one separator make 4.
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_TRUE(menu.GetMenuState(35005) & MF_CHECKED);

    POINT seen{0, 0};
    UINT pick = 35005;
    // The chooser captures pick by reference, so assigning pick later changes the answer without
    // installing it again.
    platform::ui::SetMenuChooser([&](const CMenu& m, POINT p) {
        seen = p;
        EXPECT_EQ(m.GetItems().size(), 4u);
        return pick;
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 30, 40, &w), 35005u);
    EXPECT_EQ(seen.x, 30);
    EXPECT_EQ(seen.y, 40);
    pick = 35002; // greyed: cannot be chosen
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &w), 0u);
    pick = 4242; // no such item
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &w), 0u);
    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    pick = 35000;
    // Here the result only tells success; the id comes separately, and the events must be pumped
    // before commands is read.
    EXPECT_NE(menu.TrackPopupMenu(0, 0, 0, &w), 0u);
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return !w.commands.empty(); }, 3000));
    EXPECT_EQ(w.commands[0], 35000u);
    // The chooser refers to this test's locals, so it must be removed before they go out of scope.
    platform::ui::SetMenuChooser({});
}

TEST(ToolTip, ATextGivenByPointerIsCopiedAtOnce)
{
    EnsureApp();
    TipOwner w;
    w.Create(nullptr, RECT{0, 0, 100, 100});
    ASSERT_TRUE(w.tip.Create(&w));
    w.tip.SetDelayTime(TTDT_INITIAL, 0);
    wchar_t buffer[32] = L"first";
    TOOLINFOW info;
    info.hwnd = w.GetSafeHwnd();
    info.uId = 1;
    info.rect = RECT{0, 0, 100, 100};
    info.lpszText = buffer;
    ASSERT_TRUE(w.tip.AddTool(info));
    // Overwritten after AddTool but before the first showing: a control that had kept the pointer
    // would show "reused".
    std::wcscpy(buffer, L"reused"); // the owner's buffer serves something else meanwhile
    MSG inside = Move(&w, 50, 50);
    w.tip.RelayEvent(&inside);
    EXPECT_EQ(w.tip.GetShownText(), L"first");
}
