// The tool bar driven through its messages and synthetic clicks offscreen.
#include "TestSupport.h"

#include "platform/ui/Resource.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolTip.h"
#include "platform/ui/WindowCapture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

// The expected log strings below spell these ids out as digits, so a changed value has to be
// changed there too.
constexpr int kOpen = 57601, kSave = 57604, kRange = 33105, kMove = 33106, kPlay = 33301;

struct CommandLog : CWnd {
    std::vector<std::string> log;
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        // The low word of the WPARAM is the command id, the high word the notification code, and
        // the LPARAM the sending window. A click on Open gives "cmd 57601 0 bar".
        log.push_back("cmd " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)) +
                      (reinterpret_cast<HWND>(l) == from ? " bar" : " other"));
        return true;
    }
    // Has to be set once the bar's window exists, as the log tells "bar" from "other" by comparing
    // the sender with this handle.
    HWND from = nullptr;
};

// The state is not set here, so a button starts with TBBUTTON's default; the click tests need that
// default to be enabled.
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
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // bar that was not created.
        ASSERT_TRUE(bar.Create(&parent));
        parent.from = bar.GetSafeHwnd();
        // Five images side by side, numbered 0 to 4, one for each real button below; separators
        // use none.
        QImage strip(5 * CToolBar::kImageWidth, CToolBar::kImageHeight, QImage::Format_ARGB32);
        strip.fill(Qt::black);
        bar.SetStrip(strip);
        // Separators count as items, so the indexes are Open 0, Save 1, Range 3, Move 4 and Play
        // 6. The tests below use some of these numbers directly.
        ASSERT_TRUE(bar.AddButtons({Button(0, kOpen), Button(1, kSave), Separator(), Button(2, kRange, TBSTYLE_CHECK),
                                    Button(3, kMove, TBSTYLE_CHECK), Separator(), Button(4, kPlay)}));
    }
    void TearDown() override { parent.DestroyWindow(); }
    void ClickButton(int id, QPoint offset = {})
    {
        RECT r{};
        ASSERT_TRUE(bar.GetItemRect(bar.CommandToIndex(id), &r)) << id;
        const QPointF at = QPointF((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The press lands in the button's centre whatever the offset; only the release moves. That
        // lets a test let go of the mouse away from the button it pressed.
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
    // The order matters: Play is disabled by one case and clicked by the next, and the checks
    // after the loop read the states that these cases leave behind.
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
    // The case in the table left Range checked, so this second click takes it back to unchecked.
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
    // A hidden button keeps its index but has no rectangle. Index 3 is therefore still Range,
    // which moves left by exactly the width Save had.
    EXPECT_FALSE(bar.GetItemRect(1, &r));
    ASSERT_TRUE(bar.GetItemRect(3, &rangeAfter));
    EXPECT_EQ(rangeAfter.left, rangeBefore.left - (saveBefore.right - saveBefore.left));

    // A click where the hidden button was reaches the button that moved there.
    QWidget* w = bar.GetWidget();
    // The separator now starts at Save's old left edge with Range right after it. The old centre
    // hits Range only while the separator is no wider than half of Save. ClickButton cannot be
    // used, as it needs a rectangle for the id.
    const QPointF at((saveBefore.left + saveBefore.right) / 2, (saveBefore.top + saveBefore.bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    EXPECT_EQ(parent.log, std::vector<std::string>{"cmd 33105 0 bar"});

    EXPECT_FALSE(bar.HideButton(12345)); // unknown command ids change nothing
    EXPECT_EQ(bar.CommandToIndex(12345), -1);
    // An existing button that is disabled and unchecked has state 0, so an unknown id needs a
    // different answer, -1.
    EXPECT_EQ(bar.GetState(12345), -1);
}

TEST_F(ToolBarFixture, ButtonsRoundTripWithTheirStatesAndTheBarSitsOnTop)
{
    bar.CheckButton(kRange);
    bar.EnableButton(kPlay, false);
    // The vector is the test's own copy, so its records outlast DeleteAllButtons and can be handed
    // back to AddButtons.
    const std::vector<TBBUTTON> all = bar.GetButtons();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[3].fsState, TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_EQ(all[6].fsState, 0);
    EXPECT_EQ(all[2].fsStyle, TBSTYLE_SEP);

    // Rebuilt from the kept records: the states come along.
    ASSERT_TRUE(bar.DeleteAllButtons());
    EXPECT_EQ(bar.GetButtons().size(), 0u);
    // Only Range and Play return, so Play moves from index 6 to 1. Their states come from the
    // records, with no further CheckButton or EnableButton call.
    ASSERT_TRUE(bar.AddButtons({all[3], all[6]}));
    EXPECT_TRUE(bar.IsButtonChecked(kRange));
    EXPECT_FALSE(bar.IsButtonEnabled(kPlay));
    EXPECT_EQ(bar.CommandToIndex(kPlay), 1);

    const QRect g = bar.GetWidget()->geometry();
    EXPECT_EQ(g.top(), 0);
    EXPECT_EQ(g.width(), 400);
    EXPECT_GE(g.height(), CToolBar::kImageHeight);
}

// The save button of the loaded bar has the id 57603, not the 57604 of kSave above; the two are
// not interchangeable.
constexpr int kFileSave = 57603, kResPlay = 32771;

// A parent that logs the hot-item changes of its tool bar.
struct HotLog : CWnd {
    std::vector<std::string> log;
    bool OnNotify(WPARAM, LPARAM l, LRESULT* result) override
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->code != TBN_HOTITEMCHANGE)
            return false;
        // NMTBHOTITEM begins with an NMHDR, so the same pointer can be read as the larger struct
        // once the code has shown which notification it is.
        const auto* hot = reinterpret_cast<const NMTBHOTITEM*>(l);
        // An id of 0 stands for no button: coming onto Open from outside logs "0->57601", and
        // going off the last button logs it as the old id with 0 as the new.
        log.push_back(std::to_string(hot->idOld) + "->" + std::to_string(hot->idNew) +
                      (hot->dwFlags & HICF_LEAVING ? " leaving" : ""));
        *result = 0;
        // True marks the notification as handled; the zero result set above it lets the bar go on
        // and change its hot item.
        return true;
    }
};

class ResourceToolBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        std::string error;
        ASSERT_TRUE(resources.Load(":/tests/ui/res/Bars.krc", &error)) << error;
        // LoadToolBar finds bar 128 through this global pointer, so it has to be set first. It
        // points at a fixture member, which is why TearDown resets it before that member goes
        // away.
        SetResources(&resources);
        parent.Create(nullptr, RECT{0, 0, 300, 100});
        parent.ShowWindow(true);
        ASSERT_TRUE(bar.Create(&parent));
        ASSERT_TRUE(bar.LoadToolBar(128));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        SetResources(nullptr);
    }
    void MoveTo(QPointF at)
    {
        QWidget* w = bar.GetWidget();
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QPointF Centre(int id)
    {
        RECT r{};
        // ASSERT macros need a void function, so this one uses EXPECT. If the button has no
        // rectangle, the test is marked failed and goes on with the point (0, 0).
        EXPECT_TRUE(bar.GetItemRect(bar.CommandToIndex(id), &r)) << id;
        return QPointF((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    ResourceFile resources;
    HotLog parent;
    CToolBar bar;
};

TEST_F(ResourceToolBarFixture, ButtonsAndImagesComeFromTheStrip)
{
    const std::vector<TBBUTTON> all = bar.GetButtons();
    ASSERT_EQ(all.size(), 4u);
    const int ids[] = {kOpen, kFileSave, 0, kResPlay};
    const int images[] = {0, 1, 0, 2}; // the separator takes no image
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].idCommand, ids[i]) << i;
        EXPECT_EQ(all[i].iBitmap, images[i]) << i;
        EXPECT_EQ(all[i].fsStyle, i == 2 ? TBSTYLE_SEP : TBSTYLE_BUTTON) << i;
    }
    // Each button shows its own image: yellow, blue, green in the strip.
    const QImage shot = GrabWindowImage(&bar, true);
    const struct {
        int id;
        QRgb colour;
    } expected[] = {{kOpen, qRgb(220, 170, 40)}, {kFileSave, qRgb(40, 80, 200)}, {kResPlay, qRgb(30, 160, 60)}};
    for (const auto& e : expected) {
        RECT r{};
        ASSERT_TRUE(bar.GetItemRect(bar.CommandToIndex(e.id), &r));
        int hits = 0;
        // The alpha byte is masked off and exact colour matches are counted. More than 20 are
        // enough, so the image need not fill the button or have a single colour.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                hits += (shot.pixel(x, y) & 0xFFFFFF) == (e.colour & 0xFFFFFF);
        EXPECT_GT(hits, 20) << e.id;
    }
    EXPECT_FALSE(bar.LoadToolBar(999)) << "no such resource";
    EXPECT_EQ(bar.GetButtons().size(), 4u) << "a failed load keeps the buttons";
}

TEST_F(ResourceToolBarFixture, HotItemChangesReachTheParentAndTheTipIsTheTextAfterTheNewline)
{
    CToolTipCtrl* tips = bar.GetToolTips();
    ASSERT_NE(tips, nullptr);
    // With no initial delay the tip can be checked right after the mouse move, without waiting for
    // a timer.
    tips->SetDelayTime(TTDT_INITIAL, 0);
    // The cases form one path of the mouse: the old id in each change is where the case before it
    // ended. Moving within Open changes nothing, so it logs nothing and the tip stays.
    const struct {
        const char* what;
        std::function<void()> action;
        std::vector<std::string> hot;
        bool shown;
        std::wstring tip;
    } cases[] = {
        {"onto Open", [&] { MoveTo(Centre(kOpen)); }, {"0->57601"}, true, L"Open"},
        {"within Open", [&] { MoveTo(Centre(kOpen) + QPointF(2, 1)); }, {}, true, L"Open"},
        {"onto Play", [&] { MoveTo(Centre(kResPlay)); }, {"57601->32771"}, true, L"再生"},
        {"onto the empty end", [&] { MoveTo(QPointF(250, 10)); }, {"32771->0"}, false, L""},
        {"back onto Save", [&] { MoveTo(Centre(kFileSave)); }, {"0->57603"}, true, L"Save"},
        {"out of the bar",
         [&] {
             // A real leave event carries the leaving flag, unlike the earlier move onto the empty
             // end, which also ends with no hot button but stays inside the bar.
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(bar.GetWidget(), &leave);
         },
         {"57603->0 leaving"},
         false,
         L""},
    };
    for (const auto& c : cases) {
        parent.log.clear();
        c.action();
        EXPECT_EQ(parent.log, c.hot) << c.what;
        EXPECT_EQ(tips->IsShown(), c.shown) << c.what;
        if (c.shown) {
            EXPECT_EQ(tips->GetShownText(), c.tip) << c.what;
        }
    }
}

} // namespace
