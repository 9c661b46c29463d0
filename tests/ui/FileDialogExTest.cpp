/*
 * Checks the file and folder dialogs against a scripted chooser, and the window screenshot against
 * pixels painted by a test window. The fixture's hook logs each dialog request and returns a
 * preset answer, while a plain string stands in for the last visited folder. A test sets the
 * answer, runs the dialog, then compares the last logged request, the result and the stored
 * folder. The screenshot test works without the fixture, on a window it creates and shows.
 */
#include "TestSupport.h"

#include "platform/core/Resource.h"
#include "platform/ui/WindowPlacement.h"
#include "ui/Dialog/FileDialogEx.h"
#include "ui/WindowUtility/ScreenShot.h"

using testing_support::EnsureApp;

namespace {

const platform::StringTableEntry kStrings[] = {{168, "フォルダ選択"}};

// Chooses what the test says and remembers what the dialog was asked.
class Chooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RegisterStringTable(kStrings);
        // The hook captures this fixture, so TearDown must clear it before the fixture goes away.
        platform::ui::SetFileDialogChooser([this](const platform::ui::FileDialogRequest& r) {
            asked.push_back(r);
            return answer;
        });
        // The setter adds a missing final slash: "/picked/dir" is stored as "/picked/dir/", while
        // an empty folder stays empty.
        Dialog::SetLastVisitedFolder(
            {[this] { return stored; },
             [this](const std::string& f) { stored = f.empty() || f.back() == '/' ? f : f + "/"; }});
    }
    void TearDown() override { platform::ui::SetFileDialogChooser(nullptr); }

    std::vector<platform::ui::FileDialogRequest> asked;
    std::optional<std::vector<std::string>> answer;
    std::string stored;
};

} // namespace

TEST_F(Chooser, FileDialogsStartInTheLastFolderAndRememberTheNewOne)
{
    stored = "/music/";
    answer = std::vector<std::string>{"/data/take1.wav"};
    Dialog::CFileDialogEx2 first(true, "wav", nullptr, OFN_FILEMUSTEXIST, "Wave|*.wav||", nullptr);
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(asked.back().folder, "/music/");
    EXPECT_EQ(stored, "/data/");
    EXPECT_EQ(first.GetFolder(), "/data/");

    // A multiple selection keeps the folder of its first file.
    answer = std::vector<std::string>{"/a/one.wav", "/b/two.wav"};
    Dialog::CFileDialogEx2 second(true, "wav", nullptr, OFN_ALLOWMULTISELECT, "Wave|*.wav||", nullptr);
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(asked.back().folder, "/data/");
    EXPECT_EQ(stored, "/a/");

    // A file name that holds a folder starts there; cancel changes nothing.
    answer = std::nullopt;
    Dialog::CFileDialogEx2 third(false, "wav", "/elsewhere/x.wav", OFN_OVERWRITEPROMPT, "Wave|*.wav||", nullptr);
    EXPECT_EQ(third.DoModal(), IDCANCEL);
    EXPECT_EQ(asked.back().folder, "/elsewhere/");
    EXPECT_EQ(stored, "/a/");
    // After a cancel GetFolder gives the remembered folder, not the "/elsewhere/" the dialog
    // started in.
    EXPECT_EQ(third.GetFolder(), "/a/");

    // The plain dialog keeps its folder to itself.
    answer = std::vector<std::string>{"/own/f.wav"};
    Dialog::CFileDialogEx plain("/start/", true, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(plain.DoModal(), IDOK);
    EXPECT_EQ(asked.back().folder, "/start/");
    EXPECT_EQ(plain.GetFolder(), "/own/");
    EXPECT_EQ(stored, "/a/");
}

TEST_F(Chooser, SelectFolder)
{
    struct Case {
        std::string folder;
        std::optional<std::vector<std::string>> answer;
        bool result;
        // The caller's string comes back without a final slash; only the stored copy gains one.
        std::string after;
        std::string stored;
    } cases[] = {
        {"/start", std::vector<std::string>{"/picked/dir"}, true, "/picked/dir", "/picked/dir/"},
        {"", std::vector<std::string>{"/from/nowhere"}, true, "/from/nowhere", "/from/nowhere/"},
        {"/start", std::nullopt, false, "/start", "/before/"},
    };
    for (const auto& c : cases) {
        // Reset for each case, so that the cancelled one can show that nothing was written.
        stored = "/before/";
        answer = c.answer;
        std::string folder = c.folder;
        EXPECT_EQ(Dialog::SelectFolder(folder, nullptr), c.result) << c.folder;
        EXPECT_EQ(folder, c.after);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(asked.back().kind, platform::ui::FileDialogKind::Folder);
        EXPECT_EQ(asked.back().folder, c.folder); // no start folder for an empty one
        EXPECT_EQ(asked.back().title, L"フォルダ選択");
    }
}

namespace {

class Striped : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(r, 0x00FFFF);
        // Drawn second, over the fill, and covering rows 0 to 2 only.
        dc.FillSolidRect(RECT{0, 0, r.right, 3}, 0xFF0000);
    }
};

} // namespace

TEST(ScreenShot, CapturesTheWholeWindow)
{
    EnsureApp();
    Striped w;
    w.Create(nullptr, RECT{40, 40, 90, 70});
    w.ShowWindow(true);
    platform::ui::PumpEvents();
    WindowUtility::CScreenShot shot;
    ASSERT_TRUE(shot.Capture(&w));
    const RECT frame = platform::ui::FrameRect(&w);
    EXPECT_EQ(shot.size.cx, frame.right - frame.left);
    EXPECT_EQ(shot.size.cy, frame.bottom - frame.top);
    POINT client{0, 0};
    w.ClientToScreen(&client);
    // Offset of the client area inside the captured frame, since the shot starts at the frame's
    // corner.
    const int x = client.x - frame.left, y = client.y - frame.top;
    // Row 1 of the client area lies in the stripe and row 10 below it, so a shifted capture would
    // show the wrong colour.
    EXPECT_EQ(shot.dc->GetPixel(x + 1, y + 1), 0xFF0000u);
    EXPECT_EQ(shot.dc->GetPixel(x + 10, y + 10), 0x00FFFFu);

    CWnd none;
    // This window was never created. The shot still holds the earlier picture, so being empty
    // afterwards proves that a failed capture drops it.
    EXPECT_FALSE(shot.Capture(&none));
    EXPECT_TRUE(shot.IsEmpty());
}
