// A data tab dragged out of the analyser onto another program's window, with
// the pointer and the keys from outside, as a person drags it.
#include "../dastrel/UffFixture.h"
#include "DesktopFixture.h"
#include "tests/support/WavData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

using desktop_test::Desktop;
using desktop_test::WaitFor;

const std::string kTarget = std::string(KORVEX_BIN_DIR) + "/../tests/drop_target";
// A long name makes a wide tab: the press lands on it whatever the font.
const std::string kTabName = "a tone dragged out to another program";
// The tab row and the places on it, in the main window at the screen's corner.
constexpr int kTabRowY = 105;
constexpr int kLiveTabX = 60;
constexpr int kDataTabX = 280;
// The other program's window, clear of the main window; and a point of the
// main window away from the tabs.
constexpr int kTargetX = 1000, kTargetY = 700, kTargetSide = 250;
constexpr int kOwnWindowX = 600, kOwnWindowY = 450;
// A bound only: a drag that never reaches the target fails, not hangs.
constexpr int kDragGuardMs = 60000;

enum class Ending { Click, Drop, Escape, OtherButton, OntoOwnWindow };

struct DragCase {
    const char* name;
    Ending ending;
};

class DesktopDrag : public Desktop {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped())
            return;
        if (!desktop_test::OnPath("xclip"))
            GTEST_SKIP() << "xclip is needed";
        wav = Folder() / (kTabName + ".wav");
        ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000, 440.0));
        // Copy Range tells which tab shows: the file's time range, or none.
        Write("[Accelerator]\nEditCopyRange=Ctrl+Shift+C\n");
    }
    void TearDown() override
    {
        if (target) {
            target->Kill(SIGTERM);
            korvex_test::FinishProgram(target.get());
        }
        Desktop::TearDown();
    }

    bool StartTarget()
    {
        target = korvex_test::StartProgram(kTarget, {std::to_string(kTargetX), std::to_string(kTargetY),
                                                     std::to_string(kTargetSide), std::to_string(kTargetSide)});
        return target && WaitFor([&] { return Windows(*target).size() == 1; });
    }
    // The target's lines so far (its output is read meanwhile).
    std::vector<std::string> Lines()
    {
        target->Wait(0);
        std::istringstream out(target->Output());
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);)
            lines.push_back(line);
        return lines;
    }
    size_t Said(const std::string& line)
    {
        const std::vector<std::string> lines = Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<std::string> Drops()
    {
        std::vector<std::string> drops;
        for (const std::string& line : Lines())
            if (line.rfind("drop ", 0) == 0)
                drops.push_back(line);
        return drops;
    }
    bool WaitUntil(const std::function<bool()>& done) { return WaitFor(done, kDragGuardMs); }

    void Input(const std::vector<std::string>& args) { EXPECT_EQ(Xdotool(args).code, 0) << args.front(); }
    void MoveTo(int x, int y) { Input({"mousemove", std::to_string(x), std::to_string(y)}); }
    // Moves in steps, as a hand does: each step is a motion of its own.
    void MoveInSteps(int fromX, int fromY, int toX, int toY)
    {
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i)
            MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
    }

    // The end of the time range that the shown tab copies: "1" for the
    // one-second file, "0" for the live view.
    std::string CopiedMaxTime()
    {
        const std::string text = Copied(mainWindow, "ctrl+shift+c");
        const std::string key = "\nMaxTime=";
        const size_t at = text.find(key, text.find("[TimeGraph]"));
        if (at == std::string::npos)
            return {};
        const size_t from = at + key.size();
        return text.substr(from, text.find_first_of("\r\n", from) - from);
    }
    void SelectLiveView()
    {
        MoveTo(kLiveTabX, kTabRowY);
        Input({"click", "1"});
        ASSERT_EQ(CopiedMaxTime(), "0");
    }
    // Presses on the data tab, carries it over the other program and lets go.
    // A busy analyser (held stopped meanwhile) reads the press late, with the
    // pointer already over the other program and the moves merged into one.
    void DropDataTabOnTarget(const platform::Process& analyser, bool busy)
    {
        const size_t overs = Said("over");
        MoveTo(kDataTabX, kTabRowY);
        if (busy)
            ::kill(analyser.Id(), SIGSTOP);
        Input({"mousedown", "1"});
        MoveInSteps(kDataTabX, kTabRowY, kTargetX + kTargetSide / 2, kTargetY + kTargetSide / 2);
        if (busy)
            ::kill(analyser.Id(), SIGCONT);
        EXPECT_TRUE(WaitUntil([&] { return Said("over") > overs; })) << "the drag never reached the other program";
        Input({"mouseup", "1"});
    }

    std::filesystem::path wav;
    std::unique_ptr<platform::Process> target;
};

} // namespace

TEST_F(DesktopDrag, ADataTabDroppedOnAnotherProgramArrivesThereAsItsWavFile)
{
    ASSERT_TRUE(StartTarget()) << "the other program's window never showed";
    auto p = Start({wav.string()});
    ASSERT_TRUE(p);
    ASSERT_TRUE(WaitForOutput(*p, "tab 2 " + kTabName + "\n")) << p->Errors();
    ASSERT_EQ(Xdotool({"windowmove", "--sync", mainWindow, "0", "0"}).code, 0);
    const std::string dropped = WorkFolder(*p) + "/" + kTabName + ".wav";
    const POINT overTarget{kTargetX + kTargetSide / 2, kTargetY + kTargetSide / 2};

    const DragCase cases[] = {
        {"a click selects the tab", Ending::Click},
        {"Esc over the other program cancels", Ending::Escape},
        {"the other button over the other program cancels", Ending::OtherButton},
        {"a drop on the analyser's own window is refused", Ending::OntoOwnWindow},
        {"a drop on the other program hands it the file", Ending::Drop},
        {"and a second drop hands it the file again", Ending::Drop},
    };
    size_t drops = 0;
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SelectLiveView());
        const size_t overs = Said("over");
        const size_t leaves = Said("leave");
        MoveTo(kDataTabX, kTabRowY);
        Input({"mousedown", "1"});
        if (c.ending == Ending::OntoOwnWindow) {
            MoveInSteps(kDataTabX, kTabRowY, kOwnWindowX, kOwnWindowY);
        } else if (c.ending != Ending::Click) {
            MoveInSteps(kDataTabX, kTabRowY, overTarget.x, overTarget.y);
            ASSERT_TRUE(WaitUntil([&] { return Said("over") > overs; })) << "the drag never reached the other program";
        }
        if (c.ending == Ending::Escape)
            Input({"key", "Escape"});
        if (c.ending == Ending::OtherButton)
            Input({"click", "3"});
        Input({"mouseup", "1"});

        if (c.ending == Ending::Drop) {
            ++drops;
            ASSERT_TRUE(WaitUntil([&] { return Drops().size() >= drops; })) << "nothing dropped";
            // Written before the other program was told its name, and kept.
            std::error_code ec;
            EXPECT_EQ(Drops().back(),
                      "drop " + std::to_string(std::filesystem::file_size(dropped, ec)) + " " + dropped);
            WAVEFORMATEX written{}, original{};
            const std::vector<unsigned char> samples = korvex_test::ReadWavData(dropped, written);
            EXPECT_EQ(samples, korvex_test::ReadWavData(wav, original));
            EXPECT_EQ(written.nChannels, original.nChannels);
            EXPECT_EQ(written.nSamplesPerSec, original.nSamplesPerSec);
            EXPECT_EQ(written.wBitsPerSample, original.wBitsPerSample);
            // The press was a drag: the tab was not chosen.
            EXPECT_EQ(CopiedMaxTime(), "0");
        } else {
            if (c.ending == Ending::Escape || c.ending == Ending::OtherButton) {
                EXPECT_TRUE(WaitUntil([&] { return Said("leave") > leaves; })) << "the drag went on";
            }
            // No drag, or none that was carried out: the press chose the tab.
            EXPECT_EQ(CopiedMaxTime(), "1");
            EXPECT_FALSE(app_test::Exists(dropped));
        }
        EXPECT_EQ(Drops().size(), drops);
    }
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    // Nothing opened: the analyser's window took no drop of its own tab.
    EXPECT_EQ(run.out, "tab 2 " + kTabName + "\n");
}

// The file a drop carries cannot always be made under the name it would
// have: a tab name longer than a file name may be is shortened, a work
// folder removed meanwhile is made again, and where the file cannot be
// written the drag is cancelled (the other program sees it leave, no drop)
// and a box says which file and why.
TEST_F(DesktopDrag, ADropWhoseFileCannotBeMadeAsNamedIsShortenedMadeAgainOrRefusedWithAMessage)
{
    if (!StartUnderFileModes())
        GTEST_SKIP() << "setpriv is needed to take the super-user's rights away";
    Write("[Accelerator]\nEditCopyRange=Ctrl+Shift+C\nFileImportUff=Ctrl+Shift+U\n");
    // As long as a file name may be; its dataset's tab "<name 0>" is longer.
    const std::string stem(251, 'u');
    const std::string uff = Folder().string() + "/" + stem + ".uff";
    uff_fixture::Dataset dataset;
    for (int i = 0; i < 8000; ++i)
        dataset.values.push_back(0.5 * std::sin(i * 0.3));
    std::ofstream(uff, std::ios::binary) << uff_fixture::Render(dataset);
    ASSERT_TRUE(StartTarget()) << "the other program's window never showed";
    auto p = Start();
    ASSERT_TRUE(p);
    ASSERT_EQ(Xdotool({"windowmove", "--sync", mainWindow, "0", "0"}).code, 0);
    PressOnMainWindow("ctrl+shift+u");
    AnswerFileDialog(*p, uff);
    ASSERT_TRUE(WaitForOutput(*p, "tab 2 <" + stem + " 0> *\n")) << p->Output() << p->Errors();
    // The tab is selected, and so wide that the row shows it alone: wherever
    // the press lands on the row, it lands on that tab.
    const std::string work = WorkFolder(*p);
    // "<" and ">" become "_", and the name loses what does not fit beside ".wav".
    const std::string dropped = work + "/_" + std::string(250, 'u') + ".wav";

    enum class Folder { AsMade, Removed, Unwritable, WritableAgain };
    const struct {
        const char* what;
        Folder folder;
        bool busy; // the drag goes straight onto the other program
        bool drops;
    } cases[] = {
        {"a name too long for a file: shortened", Folder::AsMade, true, true},
        {"the work folder removed meanwhile: made again", Folder::Removed, false, true},
        {"no right to write there: nothing handed over, a message", Folder::Unwritable, true, false},
        {"the right back: the drop goes", Folder::WritableAgain, false, true},
    };
    size_t drops = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dropped);
        if (c.folder == Folder::Removed)
            std::filesystem::remove_all(work);
        if (c.folder == Folder::Unwritable) {
            ASSERT_EQ(::chmod(work.c_str(), 0500), 0);
        }
        if (c.folder == Folder::WritableAgain) {
            ASSERT_EQ(::chmod(work.c_str(), 0700), 0);
        }
        const size_t leaves = Said("leave");
        DropDataTabOnTarget(*p, c.busy);
        if (c.drops) {
            ++drops;
            ASSERT_TRUE(WaitUntil([&] { return Drops().size() >= drops; })) << "nothing dropped";
            std::error_code ec;
            EXPECT_EQ(Drops().back(),
                      "drop " + std::to_string(std::filesystem::file_size(dropped, ec)) + " " + dropped);
            WAVEFORMATEX format{};
            const std::vector<unsigned char> samples = korvex_test::ReadWavData(dropped, format);
            ASSERT_GT(format.nBlockAlign, 0);
            EXPECT_EQ(samples.size() / format.nBlockAlign, dataset.values.size()) << "every sample of the dataset";
            EXPECT_TRUE(app_test::IsPrivateFolder(work));
        } else {
            // The drag is cancelled before the target hears of a drop: it sees the drag leave.
            EXPECT_TRUE(WaitUntil([&] { return Said("leave") > leaves || Drops().size() > drops; }));
            EXPECT_GT(Said("leave"), leaves) << "the target was not told that the drag left";
            const std::string box = NewWindow(*p, {mainWindow});
            ASSERT_FALSE(box.empty()) << "the refused drop was not told";
            const std::string text = Copied(box, "ctrl+c");
            EXPECT_NE(text.find("\"" + dropped + "\""), std::string::npos) << text;
            Xdotool({"key", "--clearmodifiers", "Return"});
            EXPECT_TRUE(WaitFor([&] { return Windows(*p).size() == 1; })) << "the box stayed";
            EXPECT_FALSE(app_test::Exists(dropped));
        }
        // A refused drop is no drop for the other program, not even an empty
        // one; the next one shows it had its chance.
        EXPECT_EQ(Drops().size(), drops);
    }
    const korvex_test::ProgramRun run = CloseWithoutSaving(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(app_test::Exists(work));
}
