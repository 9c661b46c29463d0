// The sonograph buffer fit: debounced on the window's delayed action,
// deferred while playing, done at once on request, and never to a zero size.
#include "MainWindow/Graphs/SonographBufferSize.h"
#include "Settings/SystemProfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Dialog::CSetSonographBufferSize;
using Dialog::SonographBufferSize;

// The window around the part: a delayed-action queue, a play state, the
// control's fitting size and the option sheet's settings record.
class BufferFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSystemProfile::GetCurrent() = CSystemProfile();
        SonographBufferSize::Hooks hooks;
        hooks.isPlaying = [this] { return playing; };
        hooks.post = [this](int action, unsigned delay) {
            posts.push_back(delay);
            pendingAction = action;
            return true;
        };
        hooks.cancel = [this](int action) {
            const bool had = pendingAction == action;
            pendingAction = -1;
            ++cancels;
            return had;
        };
        hooks.fittingSize = [this] { return size; };
        hooks.apply = [this](Dialog::COptionDlg::IModifySystemProfile& change) {
            change.Modify(settings);
            ++applied;
        };
        part.SetHooks(hooks);
        part.Enable();
    }
    void TearDown() override { CSystemProfile::GetCurrent() = CSystemProfile(); }

    // The timer fires.
    void Elapse()
    {
        if (pendingAction == SonographBufferSize::kDelayedAction) {
            pendingAction = -1;
            part.OnDelayedAdjust();
        }
    }

    SonographBufferSize part;
    CSystemProfile settings;
    bool playing = false;
    SIZE size{300, 120};
    std::vector<unsigned> posts;
    int pendingAction = -1;
    int cancels = 0;
    int applied = 0;
};

TEST_F(BufferFit, RequestsWithinTheDelayFitOnce)
{
    part.RequestAdjust();
    part.RequestAdjust();
    part.RequestAdjust();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(posts, (std::vector<unsigned>{1000, 1000, 1000}));
    Elapse();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(settings.Sonograph.Width, 300);
    EXPECT_EQ(settings.Sonograph.Height, 120);
    EXPECT_FALSE(part.IsRequested());
    EXPECT_FALSE(part.IsPending());
}

TEST_F(BufferFit, WaitsForPlaybackToEnd)
{
    playing = true;
    part.RequestAdjust();
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(part.IsRequested());
    // Playback started after the post: the delayed action leaves it for later.
    playing = false;
    part.RequestAdjust();
    playing = true;
    Elapse();
    EXPECT_EQ(applied, 0);
    playing = false;
    part.OnPlayStopped();
    Elapse();
    EXPECT_EQ(applied, 1);
}

TEST_F(BufferFit, AdjustNowCancelsThePendingFit)
{
    part.RequestAdjust();
    part.AdjustNow();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(pendingAction, -1);
    EXPECT_FALSE(part.IsPending());
    // Nothing pending: no cancel asked for.
    part.AdjustNow();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(applied, 2);
}

TEST_F(BufferFit, ZeroSizeOrSwitchedOffChangesNothing)
{
    settings.Sonograph.Width = 77;
    for (SIZE s : {SIZE{0, 120}, SIZE{300, 0}, SIZE{0, 0}}) {
        size = s;
        part.AdjustNow();
    }
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(settings.Sonograph.Width, 77);

    size = SIZE{300, 120};
    CSystemProfile::GetCurrent().Sonograph.AutoAdjustBufferSize = false;
    part.RequestAdjust();
    EXPECT_TRUE(posts.empty());
    Elapse();
    EXPECT_EQ(applied, 0);

    SonographBufferSize off;
    off.SetHooks({});
    off.AdjustNow();
    off.RequestAdjust();
    EXPECT_FALSE(off.IsRequested());
}

TEST(SetSonographBufferSize, WritesTheSectionNormalised)
{
    CSystemProfile settings;
    CSetSonographBufferSize(640, 200).Modify(settings);
    EXPECT_EQ(settings.Sonograph.Width, 640);
    EXPECT_EQ(settings.Sonograph.Height, 200);
    // Normalising keeps the sizes within what the section allows.
    CSetSonographBufferSize(-5, 3).Modify(settings);
    EXPECT_EQ(settings.Sonograph.Width, 10);
    EXPECT_EQ(settings.Sonograph.Height, 10);
}

} // namespace
