// Settings files that cannot be read as files, named by -I or by -i: a FIFO,
// a device, a folder and a file this user may not read. The run says so,
// goes on from what it could read, saves on the way as the user's choices
// ask (the view settings are saved at once), writes nothing to them, and
// ends on a signal as always.
#include "DesktopFixture.h"

#include <fcntl.h>

#include <cerrno>

namespace {

using desktop_test::Desktop;
using desktop_test::OnPath;
using desktop_test::WaitFor;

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

class SettingsFile : public Desktop, public testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        if (fifoReader >= 0)
            ::close(fifoReader);
        Desktop::TearDown();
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
            if (::geteuid() == 0)
                launcher = {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                            "--bounding-set=-dac_override,-dac_read_search"};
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
    // A key for the view settings, whose choices are saved at once.
    const std::string keys = Folder().string() + "/keys.ini";
    std::ofstream(keys) << "[Accelerator]\nViewViewSetting=F7\n";
    std::vector<std::string> extra{"-i", keys};
    if (c.option == Option::Settings)
        ini = target;
    else
        extra.insert(extra.end(), {"-i", target});

    auto p = Start(extra);
    ASSERT_TRUE(p);
    ASSERT_FALSE(mainWindow.empty());
    const std::string work = WorkFolder(*p);
    EXPECT_TRUE(app_test::IsPrivateFolder(work)) << work;

    // The time graph off in the view settings, saved as it is clicked; the
    // window goes with Esc once the click is handled.
    PressOnMainWindow("F7");
    const std::string dialog = NewWindow(*p, {mainWindow});
    ASSERT_FALSE(dialog.empty()) << "no view settings";
    Xdotool({"windowfocus", "--sync", dialog});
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

} // namespace
