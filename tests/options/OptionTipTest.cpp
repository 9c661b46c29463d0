// The option window's tips under a pointer that a person moves: an X server
// of the program's own, the pointer moved on it from outside.
#include "OptionFixture.h"
#include "tests/support/PointerDisplay.h"
#include "ui/Dialog/WindowSettings.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <functional>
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
    // The option window with its capture page on the screen, the pointer off it.
    bool ShowCapturePage()
    {
        Dialog::COptionDlg& dlg = Open();
        dlg.MoveWindow(RECT{100, 100, 100 + 700, 100 + 640});
        dlg.ShowWindow(true);
        auto& capture = Page(0);
        return PointerDisplay::WaitFor([&] { return capture.GetWidget()->isVisible(); }) &&
               PointerDisplay::MoveTo(QPoint(20, 20));
    }
};

constexpr UINT kTree = 1380, kDevice = 1349, kDefaults = 1242;

// A point of a page that no control covers: its bare background.
QPoint Background(CWnd& page)
{
    QWidget* w = page.GetWidget();
    for (int y = w->height() - 10; y > 0; y -= 10)
        for (int x = 10; x < w->width(); x += 10)
            if (!w->childAt(x, y))
                return w->mapToGlobal(QPoint(x, y));
    return {};
}

// A point of a page's bare background or of a group frame (both pass the
// pointer on to the option window) that the one shown tip covers.
QPoint BackgroundUnderTheTip(CWnd& page)
{
    const std::vector<QLabel*> tips = PointerDisplay::TipWindows();
    QWidget* w = page.GetWidget();
    if (tips.size() != 1)
        return {};
    const QRect tip = tips[0]->geometry();
    for (int y = tip.top() + 2; y < tip.bottom(); y += 2)
        for (int x = tip.left() + 2; x < tip.right(); x += 2)
            if (const QPoint local = w->mapFromGlobal(QPoint(x, y)); w->rect().contains(local)) {
                const QWidget* under = w->childAt(local);
                if (!under || qobject_cast<const QGroupBox*>(under))
                    return QPoint(x, y);
            }
    return {};
}

// The middle of a page's label whose text holds the words.
QPoint Label(CWnd& page, const QString& words)
{
    for (QLabel* label : page.GetWidget()->findChildren<QLabel*>())
        if (label->text().contains(words))
            return label->mapToGlobal(label->rect().center());
    return {};
}

} // namespace

TEST_F(OptionTipFixture, PageTipsComeAndGoWithThePointerAndThePage)
{
    ASSERT_TRUE(ShowCapturePage());
    Dialog::COptionDlg& dlg = *sheet;
    auto& capture = Page(0);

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

// A page passes the pointer over its background and its labels on to the
// option window beneath (so that dragging it drags the window): the tip still
// goes as soon as the pointer is off its control, as in every dialog.
TEST_F(OptionTipFixture, APageTipGoesWhenThePointerLeavesItsControl)
{
    Dialog::BindWindowSettings({[] { return true; }, [] { return true; }});
    ASSERT_TRUE(ShowCapturePage());
    Dialog::COptionDlg& dlg = *sheet;
    auto& capture = Page(0);

    // Onto the tree first: Qt takes no move to where it saw the pointer last.
    Expect(CentreOf(dlg.GetDlgItem(kTree)), {L"オプションページを選択します。"}, "page tree");
    const std::wstring device = L"録音に使用するキャプチャーデバイスを選択します。";
    RECT list;
    capture.GetDlgItem(kDevice)->GetWindowRect(&list);
    // Resting on the list's lower edge, its tip lies below it, over the page.
    const QPoint lowerEdge(list.left + 10, list.bottom - 2);
    const struct {
        const char* onto;
        QPoint rest;
        std::function<QPoint()> at;
    } cases[] = {
        {"the page's background", CentreOf(capture.GetDlgItem(kDevice)), [&] { return Background(capture); }},
        {"a label", CentreOf(capture.GetDlgItem(kDevice)),
         [&] { return Label(capture, QStringLiteral("キャプチャーデバイス")); }},
        // One move onto the place the tip covers: the tip takes no pointer.
        {"the page's background or a frame under the tip", lowerEdge, [&] { return BackgroundUnderTheTip(capture); }},
    };
    for (const auto& c : cases) {
        Expect(c.rest, {device}, std::string("device list before ") + c.onto);
        const QPoint at = c.at();
        ASSERT_FALSE(at.isNull()) << c.onto;
        Expect(at, {}, c.onto);
    }
}
