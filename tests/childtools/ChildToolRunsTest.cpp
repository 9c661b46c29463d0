// The window's side: a run under a real progress window, its message box,
// and the owner enabled again afterwards.
#include "ChildTools/ChildToolRuns.h"
#include "FakeListData.h"
#include "TestResources.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

struct RunsFixture : ::testing::Test {
    static void SetUpTestSuite() { LoadAnalyserResourcesOnce(); }
    void SetUp() override
    {
        ASSERT_TRUE(owner.Create(nullptr, {0, 0, 300, 200}, 0, L"owner", WS_CAPTION));
        runs.Initialise(KORVEX_BIN_DIR "/", ::testing::TempDir());
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& request) {
            shown.push_back(request.text);
            ownerEnabledAtMessage = owner.IsWindowEnabled();
            return IDOK;
        });
    }
    void TearDown() override { platform::ui::SetMessageBoxChooser({}); }

    CWnd owner;
    FakeListData data;
    Dialog::CChildToolRuns runs{owner, data, data};
    std::vector<std::wstring> shown;
    bool ownerEnabledAtMessage = false;
};

TEST_F(RunsFixture, FailedRunShowsTheListingAfterTheProgressWindowHasGone)
{
    CMorlapJob& job = runs.GetJob();
    job.Begin({});
    job.AddCommand("\"Generate 440 100 8000 16\"");
    job.AddCommand("Bogus");
    job.AddOutput(1, false);
    runs.RunEditJob("test", "<r>");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(L">>>   Bogus\n"), std::wstring::npos);
    EXPECT_TRUE(ownerEnabledAtMessage);
    EXPECT_TRUE(data.loaded.empty());
}

TEST_F(RunsFixture, GeneratedSignalIsLoadedWithoutMessage)
{
    CMorlapJob& job = runs.GetJob();
    job.Begin({});
    job.AddCommand("\"Generate 440 100 8000 16\"");
    job.AddOutput(1, false);
    runs.RunEditJob("test", "<sine>");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(data.loaded, std::vector<std::string>{"<sine>"});
    EXPECT_TRUE(owner.IsWindowEnabled());
}

} // namespace
