// The tool bar driven through its messages and synthetic clicks offscreen.
#include "TestSupport.h"

#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr int kOpen = 57601, kSave = 57604, kRange = 33105, kMove = 33106, kPlay = 33301;

struct CommandLog : CWnd {
    std::vector<std::string> log;
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        log.push_back("cmd " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)) +
                      (reinterpret_cast<HWND>(l) == from ? " bar" : " other"));
        return true;
    }
    HWND from = nullptr;
};

TBBUTTON Button(int image, int id, BYTE style = TBSTYLE_BUTTON)
{
    TBBUTTON b;
    b.iBitmap = image;
    b.idCommand = id;
    b.fsStyle = style;
    return b;
}

TBBUTTON Separator()
{
    TBBUTTON b;
    b.fsStyle = TBSTYLE_SEP;
    return b;
}

class ToolBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        parent.Create(nullptr, RECT{0, 0, 400, 200});
        parent.ShowWindow(true);
        ASSERT_TRUE(bar.Create(&parent));
        parent.from = bar.GetSafeHwnd();
        QImage strip(5 * CToolBar::kImageWidth, CToolBar::kImageHeight, QImage::Format_ARGB32);
        strip.fill(Qt::black);
        bar.SetStrip(strip);
        ASSERT_TRUE(bar.AddButtons({Button(0, kOpen), Button(1, kSave), Separator(), Button(2, kRange, TBSTYLE_CHECK),
                                    Button(3, kMove, TBSTYLE_CHECK), Separator(), Button(4, kPlay)}));
    }
    void TearDown() override { parent.DestroyWindow(); }
    void ClickButton(int id, QPoint offset = {})
    {
        RECT r{};
        ASSERT_TRUE(bar.GetItemRect(bar.CommandToIndex(id), &r)) << id;
        const QPointF at = QPointF((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        const QPointF to = at + QPointF(offset);
        QWidget* w = bar.GetWidget();
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    CommandLog parent;
    CToolBar bar;
};

TEST_F(ToolBarFixture, ClicksReachTheParentOnlyForShownEnabledButtons)
{
    const struct {
        const char* what;
        std::function<void()> action;
        std::vector<std::string> expected;
    } cases[] = {
        {"push button", [&] { ClickButton(kOpen); }, {"cmd 57601 0 bar"}},
        {"check button", [&] { ClickButton(kRange); }, {"cmd 33105 0 bar"}},
        {"released elsewhere", [&] { ClickButton(kSave, QPoint(300, 0)); }, {}},
        {"disabled by code", [&] { bar.EnableButton(kPlay, false); }, {}},
        {"greyed button", [&] { ClickButton(kPlay); }, {}},
        {"checked by code", [&] { bar.CheckButton(kMove); }, {}},
    };
    for (const auto& c : cases) {
        parent.log.clear();
        c.action();
        EXPECT_EQ(parent.log, c.expected) << c.what;
    }
    // A click toggles a check button; changes by code stick until changed again.
    EXPECT_TRUE(bar.IsButtonChecked(kRange));
    EXPECT_TRUE(bar.IsButtonChecked(kMove));
    EXPECT_FALSE(bar.IsButtonEnabled(kPlay));
    parent.log.clear();
    ClickButton(kRange);
    EXPECT_FALSE(bar.IsButtonChecked(kRange));
    // Enabling by code clears a checked state.
    bar.EnableButton(kMove, true);
    EXPECT_FALSE(bar.IsButtonChecked(kMove));
    EXPECT_TRUE(bar.IsButtonEnabled(kMove));
}

TEST_F(ToolBarFixture, HiddenButtonsTakeNoPlaceAndNoClicks)
{
    RECT saveBefore{}, rangeBefore{}, rangeAfter{};
    ASSERT_TRUE(bar.GetItemRect(1, &saveBefore));
    ASSERT_TRUE(bar.GetItemRect(3, &rangeBefore));
    ASSERT_TRUE(bar.HideButton(kSave));
    EXPECT_TRUE(bar.IsButtonHidden(kSave));
    RECT r;
    EXPECT_FALSE(bar.GetItemRect(1, &r));
    ASSERT_TRUE(bar.GetItemRect(3, &rangeAfter));
    EXPECT_EQ(rangeAfter.left, rangeBefore.left - (saveBefore.right - saveBefore.left));

    // A click where the hidden button was reaches the button that moved there.
    QWidget* w = bar.GetWidget();
    const QPointF at((saveBefore.left + saveBefore.right) / 2, (saveBefore.top + saveBefore.bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    EXPECT_EQ(parent.log, std::vector<std::string>{"cmd 33105 0 bar"});

    EXPECT_FALSE(bar.HideButton(12345)); // unknown command ids change nothing
    EXPECT_EQ(bar.CommandToIndex(12345), -1);
    EXPECT_EQ(bar.GetState(12345), -1);
}

TEST_F(ToolBarFixture, ButtonsRoundTripWithTheirStatesAndTheBarSitsOnTop)
{
    bar.CheckButton(kRange);
    bar.EnableButton(kPlay, false);
    const std::vector<TBBUTTON> all = bar.GetButtons();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[3].fsState, TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_EQ(all[6].fsState, 0);
    EXPECT_EQ(all[2].fsStyle, TBSTYLE_SEP);

    // Rebuilt from the kept records: the states come along.
    ASSERT_TRUE(bar.DeleteAllButtons());
    EXPECT_EQ(bar.GetButtons().size(), 0u);
    ASSERT_TRUE(bar.AddButtons({all[3], all[6]}));
    EXPECT_TRUE(bar.IsButtonChecked(kRange));
    EXPECT_FALSE(bar.IsButtonEnabled(kPlay));
    EXPECT_EQ(bar.CommandToIndex(kPlay), 1);

    const QRect g = bar.GetWidget()->geometry();
    EXPECT_EQ(g.top(), 0);
    EXPECT_EQ(g.width(), 400);
    EXPECT_GE(g.height(), CToolBar::kImageHeight);
}

} // namespace
