// The up-down control repeats while an arrow is held, only while the pointer
// stays on that arrow, and stops on release, also when its parent destroys it.
#include "TestSupport.h"

#include "platform/ui/Controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <vector>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

// Owns the control and can destroy its window while handling a message from it. The C++ object
// stays in spin afterwards, so the test can still ask it for its handle.
struct ScrollLog : CWnd {
    std::vector<int> codes;
    std::unique_ptr<CSpinButtonCtrl> spin;
    // The range starts at 0, so -1 matches no position and the control is left alone by default.
    int destroyAt = -1; // the position at which the parent destroys the control
    void OnVScroll(UINT code, UINT pos, CWnd*) override
    {
        codes.push_back(static_cast<int>(code));
        if (static_cast<int>(pos) == destroyAt)
            spin->DestroyWindow();
    }
};

class UpDownRepeatFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        parent.Create(nullptr, RECT{0, 0, 100, 100});
        parent.ShowWindow(true);
        parent.spin = std::make_unique<CSpinButtonCtrl>();
        ASSERT_TRUE(parent.spin->Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 26, 40}, &parent, 1069));
        parent.spin->SetRange32(0, 100);
        parent.spin->SetPos32(10);
    }
    void TearDown() override { parent.DestroyWindow(); }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        QWidget* w = widget;
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    int Pos() { return parent.spin->GetPos32(); }
    // Lets timers run for a while; true when nothing changed the position.
    bool StaysFor(int ms)
    {
        // Pumping ends early if the position moves, so a failure shows at once while a pass takes
        // the whole time.
        const int before = Pos();
        PumpUntil([&] { return Pos() != before; }, ms);
        return Pos() == before;
    }
    ScrollLog parent;
    // Each test sets this before its first Mouse call, which uses it unchecked.
    QWidget* widget = nullptr;
    // The control is 16 wide and 30 high, so these points lie near its top and bottom edges, one
    // on each arrow.
    const QPointF up{8, 3}, down{8, 27};
};

TEST_F(UpDownRepeatFixture, AHeldArrowRepeatsOnlyWhileThePointerIsOnIt)
{
    widget = parent.spin->GetWidget();
    Mouse(QEvent::MouseButtonPress, up, Qt::LeftButton);
    EXPECT_EQ(Pos(), 11) << "one step at once";
    EXPECT_TRUE(PumpUntil([&] { return Pos() >= 14; }, 5000)) << "held: it repeats";

    Mouse(QEvent::MouseMove, down, Qt::LeftButton);
    EXPECT_TRUE(StaysFor(400)) << "on the other arrow it waits";
    Mouse(QEvent::MouseMove, up, Qt::LeftButton);
    // Read after the move, so only a later step satisfies the wait.
    const int back = Pos();
    EXPECT_TRUE(PumpUntil([&] { return Pos() > back; }, 3000)) << "back on the arrow it goes on";

    Mouse(QEvent::MouseButtonRelease, up, Qt::NoButton);
    EXPECT_TRUE(StaysFor(400)) << "released: it stops";
    ASSERT_FALSE(parent.codes.empty());
    EXPECT_EQ(parent.codes.back(), SB_ENDSCROLL);
    // One SB_THUMBPOSITION for each step up from 10: ending at 15 would need exactly 5.
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), SB_THUMBPOSITION), Pos() - 10);
}

TEST_F(UpDownRepeatFixture, AParentDestroyingTheControlWhileItRepeatsEndsTheRepeat)
{
    widget = parent.spin->GetWidget();
    Mouse(QEvent::MouseButtonPress, down, Qt::LeftButton); // down from 10: 9, then on
    // Set after the press has already stepped to 9, so the destruction falls on a repeated step.
    parent.destroyAt = 7;
    EXPECT_TRUE(PumpUntil([&] { return parent.spin->GetSafeHwnd() == nullptr; }, 5000));
    EXPECT_TRUE(StaysFor(300));
    // A fourth report would mean that the control stepped again after its window was destroyed.
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), SB_THUMBPOSITION), 3) << "9, 8, 7";
}

} // namespace
