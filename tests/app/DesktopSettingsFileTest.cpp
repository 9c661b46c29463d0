// Settings files that cannot be read as files, named by -I or by -i: a FIFO,
// a device, a folder and a file this user may not read. The run says so (in
// a box over its window when it is the settings file, whose settings it will
// not save), goes on from what it could read, saves on the way as the user's
// choices ask (the view settings are saved at once), writes nothing to them,
// and ends on a signal as always. Then settings files in read-only places,
// and files near the size the reader takes.
#include "DesktopFixture.h"
#include "WindowManager.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using desktop_test::Desktop;
using desktop_test::NamedWindows;
using desktop_test::OnPath;
using desktop_test::WaitFor;

// What the box at start says, the file and the reason filled in.
std::string NotReadNotice(const std::string& path, const std::string& reason)
{
    return "設定ファイルを読み込めないため、既定の設定を使います。この実行で変更した設定は保存されません。\n\n" + path +
           "\n(" + reason + ")";
}
std::string NotWrittenNotice(const std::string& path, const std::string& reason)
{
    return "設定ファイルに書き込めないため、この実行で変更した設定は保存されません。\n\n" + path + "\n(" + reason + ")";
}

// The analyser on a settings file, and the box it opens at start or not.
// F2 opens the About box and F7 the view settings (keys from a file given
// by -i, which is never written).
class SettingsRun : public Desktop {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        keys = Folder().string() + "/keys.ini";
        std::ofstream(keys) << "[Accelerator]\nHelpVersion=F2\nViewViewSetting=F7\n";
    }
    // Starts the analyser, which shows its main window and a box over it;
    // the box's text (copied as a person copies a box) must hold `text`.
    // The box, or empty when there is none.
    std::string StartWithBox(std::unique_ptr<platform::Process>& p, const std::string& text,
                             const std::vector<std::string>& args = {})
    {
        std::vector<std::string> shown;
        p = StartShowing(2, shown, args);
        if (!p || shown.size() != 2)
            return {};
        // The box is the one that stands for the other.
        if (NamedWindows(shown[0], "WM_TRANSIENT_FOR") == std::vector<std::string>{shown[1]})
            std::swap(shown[0], shown[1]);
        mainWindow = shown[0];
        const std::string box = shown[1];
        EXPECT_EQ(NamedWindows(box, "WM_TRANSIENT_FOR"), std::vector<std::string>{mainWindow})
            << "the box stands over the main window";
        EXPECT_EQ(Words(Xdotool({"getwindowname", box}).out), std::vector<std::string>{"Korvex"});
        const std::string copied = Copied(box, "ctrl+c");
        EXPECT_NE(copied.find("\n" + text + "\n"), std::string::npos) << copied;
        return box;
    }
    // No box holds the main window: its About box opens on F2, over it
    // alone, and goes with Esc.
    void ExpectNoBox(const platform::Process& p)
    {
        PressOnMainWindow("F2");
        const std::string about = ShownWindow(p, "バージョン情報");
        ASSERT_FALSE(about.empty()) << "a box held the window, or the About box never came";
        EXPECT_EQ(Windows(p).size(), 2u);
        ASSERT_TRUE(HasKeyboard(about)) << "the About box did not take the keyboard";
        Xdotool({"key", "--clearmodifiers", "Escape"});
        EXPECT_TRUE(WaitFor([&] { return Windows(p).size() == 1; })) << "the About box stayed";
    }
    std::string keys;
};

enum class Option { Settings, Extra }; // -I, -i

enum class Target { Fifo, Device, Folder, Locked };

struct Case {
    Target target;
    Option option;
};

std::string Name(const testing::TestParamInfo<Case>& info)
{
    static const char* const targets[] = {"Fifo", "DevZero", "Folder", "UnreadableFile"};
    return std::string(targets[static_cast<int>(info.param.target)]) +
           (info.param.option == Option::Settings ? "AsSettingsFile" : "AsExtraFile");
}

constexpr const char* kLockedText = "[Record]\nMaxTime=1234\n";

class SettingsFile : public SettingsRun, public testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        if (fifoReader >= 0)
            ::close(fifoReader);
        SettingsRun::TearDown();
    }

    // The target made in the test's folder (the device is the system's own).
    std::string Make(Target target)
    {
        const std::string path = Folder().string() + "/target.ini";
        switch (target) {
        case Target::Fifo:
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
            // A reader holds it open, so whatever the program wrote into it
            // would wait there to be seen.
            fifoReader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(fifoReader, 0);
            return path;
        case Target::Device:
            return "/dev/zero";
        case Target::Folder:
            EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
            return path;
        case Target::Locked:
            std::ofstream(path, std::ios::binary) << kLockedText;
            EXPECT_EQ(::chmod(path.c_str(), 0), 0);
            // The super-user reads any file: the program runs without those rights.
            EXPECT_TRUE(StartUnderFileModes());
            return path;
        }
        return path;
    }

    // Still what it was, with nothing written to it.
    void ExpectUntouched(Target target, const std::string& path) const
    {
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        switch (target) {
        case Target::Fifo: {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            char byte = 0;
            EXPECT_LE(::read(fifoReader, &byte, 1), 0) << "written into the FIFO";
            break;
        }
        case Target::Device:
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            break;
        case Target::Folder:
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_TRUE(app_test::Names(path).empty());
            break;
        case Target::Locked: {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0u);
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), kLockedText);
            break;
        }
        }
    }

    int fifoReader = -1;
};

TEST_P(SettingsFile, TheRunSaysSoWritesNothingThereAndEndsOnASignal)
{
    const Case c = GetParam();
    if (c.target == Target::Locked && ::geteuid() == 0 && !OnPath("setpriv"))
        GTEST_SKIP() << "the super-user reads any file, and setpriv is not there to take that right away";
    const std::string target = Make(c.target);
    std::vector<std::string> extra{"-i", keys};
    if (c.option == Option::Settings)
        ini = target;
    else
        extra.insert(extra.end(), {"-i", target});

    std::unique_ptr<platform::Process> p;
    if (c.option == Option::Settings) {
        // The settings will not be saved: a box over the window says so,
        // naming the file and the reason.
        const std::string box = StartWithBox(p,
                                             NotReadNotice(target, c.target == Target::Locked
                                                                       ? "読み込む権限がないか、読み込みに失敗しました"
                                                                       : "通常のファイルではありません"),
                                             extra);
        ASSERT_FALSE(box.empty()) << "no box at start";
        ASSERT_TRUE(HasKeyboard(box)) << "the box did not take the keyboard";
        Xdotool({"key", "--clearmodifiers", "Return"});
        ASSERT_TRUE(WaitFor([&] { return Windows(*p).size() == 1; })) << "the box stayed";
    } else {
        p = Start(extra);
        ASSERT_TRUE(p);
        // Saved as always: nothing to say in a box.
        ExpectNoBox(*p);
    }
    ASSERT_TRUE(p);
    ASSERT_FALSE(mainWindow.empty());
    const std::string work = WorkFolder(*p);
    EXPECT_TRUE(app_test::IsPrivateFolder(work)) << work;

    // The time graph off in the view settings, saved as it is clicked; the
    // window goes with Esc once the click is handled.
    PressOnMainWindow("F7");
    const std::string dialog = NewWindow(*p, {mainWindow});
    ASSERT_FALSE(dialog.empty()) << "no view settings";
    ASSERT_TRUE(HasKeyboard(dialog)) << "the view settings did not take the keyboard";
    for (const char* key : {"alt+t", "Escape"})
        Xdotool({"key", "--clearmodifiers", key});
    EXPECT_TRUE(WaitFor([&] { return Windows(*p).size() == 1; })) << "the view settings stayed";

    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("cannot read the settings file " + target + ": "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("the settings are not saved") != std::string::npos, c.option == Option::Settings) << run.err;
    EXPECT_FALSE(app_test::Exists(work));
    ExpectUntouched(c.target, target);
    if (c.option == Option::Extra) {
        // The settings file proper was read and written as always.
        const platform::CIniFile saved(ini);
        EXPECT_EQ(saved.Find("View", "TimeGraph"), "No");
        EXPECT_EQ(saved.Find("Accelerator", "ViewViewSetting"), "F7");
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SettingsFile,
                         testing::Values(Case{Target::Fifo, Option::Settings}, Case{Target::Device, Option::Settings},
                                         Case{Target::Folder, Option::Settings}, Case{Target::Locked, Option::Settings},
                                         Case{Target::Fifo, Option::Extra}, Case{Target::Device, Option::Extra},
                                         Case{Target::Folder, Option::Extra}, Case{Target::Locked, Option::Extra}),
                         Name);

struct Stat {
    bool exists = false;
    bool link = false;
    ino_t inode = 0;
    mode_t mode = 0;
};
Stat StatOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, S_ISLNK(st.st_mode), st.st_ino, static_cast<mode_t>(st.st_mode & 07777)};
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

enum class Place { ReadOnlyFolder, ReadOnlyFile, DanglingLink };

std::string PlaceName(const testing::TestParamInfo<Place>& info)
{
    static const char* const names[] = {"WritableFileInAReadOnlyFolder", "ReadOnlyFile", "DanglingLink"};
    return names[static_cast<int>(info.param)];
}

constexpr const char* kSettingsText = "[Record]\nMaxTime=1234\n";

// A settings file where saving it needs more than a replacement: a writable
// file in a folder that takes no new file (written in place), a read-only
// file (said at start, not saved, and the run still ends with 0), a
// symbolic link whose file is not there yet (the file is made, the link
// stays). Each run ends on a signal, as a desktop session ends it.
class ReadOnlyPlaces : public SettingsRun, public testing::WithParamInterface<Place> {};

TEST_P(ReadOnlyPlaces, WhatIsWrittenWhereTheMessageAndTheExitStatus)
{
    if (!StartUnderFileModes())
        GTEST_SKIP() << "the super-user writes anywhere, and setpriv is not there to take that right away";
    const std::string folder = Folder().string() + "/settings";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    std::string file = folder + "/Korvex.ini"; // where the settings land
    switch (GetParam()) {
    case Place::ReadOnlyFolder:
        ini = file;
        std::ofstream(file, std::ios::binary) << kSettingsText;
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        break;
    case Place::ReadOnlyFile:
        ini = file;
        std::ofstream(file, std::ios::binary) << kSettingsText;
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        break;
    case Place::DanglingLink:
        ini = Folder().string() + "/Korvex.ini";
        ASSERT_EQ(::symlink("settings/Korvex.ini", ini.c_str()), 0);
        break;
    }
    const Stat before = StatOf(file);
    std::unique_ptr<platform::Process> p;
    if (GetParam() == Place::ReadOnlyFile) {
        // Said at start; the signal comes while the box is still open.
        EXPECT_FALSE(StartWithBox(p, NotWrittenNotice(ini, "書き込みが許可されていません"), {"-i", keys}).empty())
            << "no box at start";
    } else {
        p = Start({"-i", keys});
        ASSERT_TRUE(p);
        ExpectNoBox(*p);
    }
    ASSERT_TRUE(p);
    const korvex_test::ProgramRun run = Close(p.get());
    EXPECT_EQ(run.code, 0) << run.err;
    const Stat after = StatOf(file);
    ASSERT_TRUE(after.exists);
    EXPECT_FALSE(after.link);
    const platform::CIniFile saved(file);
    if (GetParam() != Place::DanglingLink) {
        EXPECT_EQ(saved.Find("Record", "MaxTime"), "1234") << "the settings read";
    }
    switch (GetParam()) {
    case Place::ReadOnlyFolder:
        EXPECT_EQ(run.err.find("not saved"), std::string::npos) << run.err;
        EXPECT_EQ(saved.Find("System", "Version"), "3.0") << "saved";
        EXPECT_EQ(after.inode, before.inode) << "the file itself was written";
        EXPECT_EQ(after.mode, 0644u);
        EXPECT_EQ(app_test::Names(folder), std::vector<std::string>{"Korvex.ini"}) << "nothing beside it";
        break;
    case Place::ReadOnlyFile:
        EXPECT_NE(run.err.find("cannot write the settings file " + ini + ": it may not be written\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("the settings are not saved in this run"), std::string::npos) << run.err;
        EXPECT_EQ(ReadText(file), kSettingsText) << "written all the same";
        EXPECT_EQ(after.mode, 0444u);
        break;
    case Place::DanglingLink:
        EXPECT_EQ(run.err.find("not saved"), std::string::npos) << run.err;
        EXPECT_TRUE(StatOf(ini).link) << "the link stays";
        EXPECT_EQ(saved.Find("System", "Version"), "3.0") << "saved where the link leads";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyPlaces,
                         testing::Values(Place::ReadOnlyFolder, Place::ReadOnlyFile, Place::DanglingLink), PlaceName);

// A settings file near the size the reader takes (4 MiB), holding a setting
// and comments. What a run saves the next run must read: a save that would
// grow the file past the bound is refused, the file stays as it was, and
// the end says so and exits with 1; well under the bound it is saved.
TEST_F(SettingsRun, NoSaveWritesMoreThanTheReaderTakes)
{
    const struct {
        const char* what;
        std::size_t size;
        bool saved;
    } cases[] = {
        {"at the bound", platform::kMaxSettingsFileBytes, false},
        {"one byte under", platform::kMaxSettingsFileBytes - 1, false},
        {"with room for the settings", platform::kMaxSettingsFileBytes - (64 << 10), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kSettingsText;
        const std::string comment = "; " + std::string(76, 'x') + "\n";
        while (c.size - text.size() >= comment.size() + 4)
            text += comment;
        text += "; " + std::string(c.size - text.size() - 3, 'x') + "\n";
        ASSERT_EQ(text.size(), c.size);
        Write(text);
        auto p = Start({"-i", keys});
        ASSERT_TRUE(p);
        // The file was read: nothing to say at start.
        ExpectNoBox(*p);
        const korvex_test::ProgramRun run = Close(p.get());
        const platform::CIniFile next(ini);
        EXPECT_EQ(next.GetReadResult(), platform::ReadFileResult::Read) << "the next run reads it";
        EXPECT_EQ(next.Find("Record", "MaxTime"), "1234");
        if (c.saved) {
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(next.Find("System", "Version"), "3.0");
            continue;
        }
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find("the settings are not saved: cannot write the settings file " + ini +
                               ": the settings would make it larger than a settings file can be; it holds what the "
                               "last successful save wrote\n"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(ReadText(ini) == text) << "the file changed";
    }
}

// The same refusal when the user closes the window: nobody reads standard
// error from the desktop, so a box says it, once the window has gone, and
// the run ends when it is answered, or at a signal while it shows.
TEST_F(SettingsRun, ASaveRefusedWhenTheUserClosesIsSaidInABox)
{
    std::string text = kSettingsText;
    text += "; " + std::string(platform::kMaxSettingsFileBytes - text.size() - 3, 'x') + "\n";
    enum class Ending { Answered, Signal };
    const struct {
        const char* what;
        Ending ending;
    } cases[] = {{"answered", Ending::Answered}, {"a signal while it shows", Ending::Signal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(text);
        auto p = Start();
        ASSERT_TRUE(p);
        PressOnMainWindow("Escape");
        std::vector<std::string> left;
        WaitFor([&] {
            left = Windows(*p);
            return (left.size() == 1 && left.front() != mainWindow) || p->Wait(0) == WAIT_OBJECT_0;
        });
        ASSERT_TRUE(left.size() == 1 && left.front() != mainWindow)
            << "the run ended without a box, or the window stayed; it wrote: " << p->Errors();
        const std::string box = left.front();
        EXPECT_EQ(Words(Xdotool({"getwindowname", box}).out), std::vector<std::string>{"Korvex"});
        const std::string copied = Copied(box, "ctrl+c");
        EXPECT_NE(
            copied.find("\n設定を保存できませんでした。設定ファイルは、最後に保存できたときの内容のままです。\n\n" +
                        ini + "\n(設定ファイルとしては大きすぎます)\n"),
            std::string::npos)
            << copied;
        if (c.ending == Ending::Answered) {
            Xdotool({"windowfocus", "--sync", box});
            Xdotool({"key", "--clearmodifiers", "Return"});
        } else {
            p->Kill(SIGTERM);
        }
        const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find("the settings are not saved: cannot write the settings file " + ini), std::string::npos)
            << run.err;
        EXPECT_TRUE(ReadText(ini) == text) << "the file changed";
    }
}

} // namespace
