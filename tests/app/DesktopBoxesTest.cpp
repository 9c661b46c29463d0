// Boxes that quote a name the user gave, on a 1024 x 768 screen, with no
// window manager and under one: whatever the name's length, the box and its
// frame stand inside the screen and a click on its OK answers it.
#include "ScreenGeometry.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using desktop_test::Box;
using desktop_test::Desktop;
using desktop_test::FrameOf;
using desktop_test::Text;
using desktop_test::WaitFor;
using desktop_test::WindowManager;

constexpr Box kScreen{0, 0, 1024, 768};

// The OK button's centre from the client's bottom-right corner: the box puts
// its last button 7 x 7 dialog units inside that corner, 50 x 14 units large
// (a dialog unit is 7/4 x 13/8 pixels in the box's font).
constexpr int kOkFromRight = (7 + 25) * 7 / 4, kOkFromBottom = (7 + 7) * 13 / 8;

class DesktopBoxes : public Desktop {
protected:
    static void SetUpTestSuite() { StartServer("1024x768x24"); }

    // A name of that many Latin letters, in parts a file system takes
    // (a part of a path is at most 255 bytes): "aaa…/bbb…".
    static std::string LongName(std::size_t length)
    {
        std::string name;
        for (char letter = 'a'; name.size() < length; ++letter) {
            if (!name.empty())
                name += '/';
            name += std::string(std::min<std::size_t>(150, length - name.size()), letter);
        }
        return name;
    }
    // Starts the analyser on the files and waits for its box, which shows
    // before the main window or over it (a fixed window: its size hints give
    // one size); the box, or empty when none shows.
    std::string StartWithBox(std::unique_ptr<platform::Process>& p, const std::vector<std::string>& files)
    {
        std::vector<std::string> args{"-I", ini};
        args.insert(args.end(), files.begin(), files.end());
        p = korvex_test::StartProgram(desktop_test::kProgram, args);
        std::string box;
        WaitFor([&] {
            for (const std::string& w : Windows(*p)) {
                const desktop_test::SizeHints hints = desktop_test::SizeHintsOf(w);
                if (!hints.minimum.empty() && hints.minimum == hints.maximum)
                    box = w;
            }
            return !box.empty() || p->Wait(0) == WAIT_OBJECT_0;
        });
        return box;
    }
};

struct BoxRow {
    const char* name;
    // Makes what the box is about from the long name; the files to start with.
    std::function<std::vector<std::string>(const std::string&)> make;
};

TEST_F(DesktopBoxes, ABoxQuotingALongNameStandsInsideTheScreenAndItsOkAnswersIt)
{
    const std::string folder = Folder().string();
    const BoxRow rows[] = {
        // "録音データの読み込みに失敗しました。" and the file.
        {"a recording that cannot be read",
         [&](const std::string& name) { return std::vector<std::string>{folder + "/" + name + ".wav"}; }},
        // The start-up box: the settings file is a folder.
        {"a settings file that is a folder",
         [&](const std::string& name) {
             ini = folder + "/" + name;
             std::filesystem::create_directories(ini);
             return std::vector<std::string>{};
         }},
    };
    const std::string settings = ini;
    for (const bool managed : {false, true}) {
        std::unique_ptr<WindowManager> manager;
        if (managed) {
            if (!WindowManager::Available()) {
                ADD_FAILURE() << "openbox and xprop are needed";
                continue;
            }
            manager = std::make_unique<WindowManager>();
        }
        for (const BoxRow& row : rows) {
            for (const std::size_t length : {200u, 300u}) {
                SCOPED_TRACE(std::string(row.name) + ", a name of " + std::to_string(length) + " letters, " +
                             (managed ? "under openbox" : "bare"));
                ini = settings;
                const std::vector<std::string> files = row.make(LongName(length));
                std::unique_ptr<platform::Process> p;
                const std::string box = StartWithBox(p, files);
                ASSERT_FALSE(box.empty()) << "no box; the program wrote: " << p->Errors();
                // Placed, framed and ready for the pointer once it has the keyboard.
                ASSERT_TRUE(HasKeyboard(box));
                const Box frame = FrameOf(box);
                EXPECT_TRUE(frame.left >= kScreen.left && frame.top >= kScreen.top && frame.right <= kScreen.right &&
                            frame.bottom <= kScreen.bottom)
                    << "the box with its frame stands at " << Text(frame);
                const Box client = desktop_test::ClientOf(box);
                Xdotool({"mousemove", "--window", box, std::to_string(client.Width() - kOkFromRight),
                         std::to_string(client.Height() - kOkFromBottom), "click", "1"});
                EXPECT_TRUE(WaitFor([&] {
                    const std::vector<std::string> shown = Windows(*p);
                    return std::find(shown.begin(), shown.end(), box) == shown.end();
                })) << "the click on OK left the box";
                const korvex_test::ProgramRun run = Close(p.get());
                EXPECT_EQ(run.code, 0) << run.err;
            }
        }
    }
}

} // namespace
