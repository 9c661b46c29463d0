// The window's side: a run under a real progress window, its message box,
// and the owner enabled again afterwards.
#include "ChildTools/ChildToolRuns.h"
#include "ChildTools/ProgressDlg.h"
#include "FakeListData.h"
#include "TestResources.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

// The keys and the button of the progress window while a child that never
// ends by itself runs: Enter, even on the focused Cancel button, does
// nothing; Esc and Cancel stop the run, which then says nothing.
TEST_F(RunsFixture, OnlyEscAndCancelStopARunningChild)
{
    const korvex_test::TempFolder tools;
    ASSERT_EQ(::symlink(KORVEX_STUB_CHILD, (tools.Path() / "Morlap").c_str()), 0);
    runs.Initialise(tools.Path().string() + "/", ::testing::TempDir());
    const auto key = [](Qt::Key k) {
        return [k](Dialog::CProgressDlg& d) {
            CWnd* cancel = d.GetDlgItem(IDCANCEL);
            cancel->SetFocus();
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(cancel->GetWidget(), &press);
        };
    };
    const struct {
        const char* name;
        std::function<void(Dialog::CProgressDlg&)> press;
        bool stops;
    } cases[] = {
        {"Enter", key(Qt::Key_Return), false},
        {"Esc", key(Qt::Key_Escape), true},
        {"Cancel", [](Dialog::CProgressDlg& d) { d.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMorlapJob& job = runs.GetJob();
        job.Begin({});
        job.AddCommand("hang");
        bool pressed = false, stopped = false;
        // Once the window shows, the child runs: the press comes then, from the window's own pump.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            Dialog::CProgressDlg* progress = Dialog::CProgressDlg::Active();
            if (pressed || !progress || !progress->IsShown())
                return;
            pressed = true;
            c.press(*progress);
            stopped = progress->IsCancelled();
            if (!stopped) // the run goes on: ended here so that the test goes on
                progress->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
        });
        timer.start(10);
        runs.RunEditJob("test", "<r>");
        EXPECT_TRUE(pressed);
        EXPECT_EQ(stopped, c.stops);
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(data.loaded.empty());
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
}

// Imports of what is no regular file: a FIFO no writer opens, an endless
// device through a link, a folder. Each is refused at once with the message
// the WAV open gives for a file it cannot read: no child runs, so no
// progress window shows, and nothing is loaded. A progress window that shows
// all the same is cancelled, so that the test ends where the import waits.
TEST_F(RunsFixture, ImportsRefuseWhatIsNoRegularFileAtOnce)
{
    const korvex_test::TempFolder folder("kvx-special");
    const std::string fifo = folder.File("sound.mp3"), zero = folder.File("zero.uff"), sounds = folder.File("sounds");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(::mkdir(sounds.c_str(), 0700), 0);
    const struct {
        const char* name;
        std::function<void(const std::string&)> import;
    } imports[] = {
        {"MP3", [&](const std::string& path) { runs.ImportMp3Files({path}); }},
        {"UFF", [&](const std::string& path) { runs.ImportUffFile(path); }},
    };
    for (const auto& import : imports) {
        for (const std::string& path : {fifo, zero, sounds}) {
            SCOPED_TRACE(std::string(import.name) + " import of " + path);
            shown.clear();
            bool progressShown = false;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                Dialog::CProgressDlg* progress = Dialog::CProgressDlg::Active();
                if (!progress || !progress->IsShown())
                    return;
                progressShown = true;
                progress->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
            });
            timer.start(10);
            import.import(path);
            EXPECT_FALSE(progressShown) << "a child was started on it";
            EXPECT_EQ(shown, std::vector<std::wstring>{L"録音データの読み込みに失敗しました。\n\n" +
                                                       GenericUtility::Utf8ToWide(path)});
            EXPECT_TRUE(data.loaded.empty());
            EXPECT_TRUE(owner.IsWindowEnabled());
        }
    }
}

} // namespace
