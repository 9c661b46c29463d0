// The analyser itself, started offscreen with its settings in a temporary
// folder and a runtime folder of its own, and closed as a desktop closes it
// (SIGTERM, which the program turns into its window's close message).
#include "ChildTools/ForwardedList.h"
#include "UnixSocket.h"
#include "WorkFolder.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/LocalChannel.h"
#include "platform/core/NamedMutex.h"
#include "platform/core/Profile.h"
#include "platform/core/SharedMemory.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavData.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

extern char** environ;

namespace {

const std::string kProgram = std::string(KORVEX_BIN_DIR) + "/Korvex";
constexpr int kStartGuardMs = 60000; // a bound against hangs only

struct Key {
    const char* section;
    const char* key;
    std::optional<std::string> value; // nullopt: the key must be absent
};

class Program : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        runtime = Folder().string() + "/run";
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        // Children inherit these: a private instance lock and socket, no
        // display, and no INI beside the program or in the user's folders.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Folder().string() + "/config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Each data tab's title on standard output.
        setenv("KORVEX_REPORT_TABS", "1", 1);
        // The live view captures from the start: a device that is always there.
        setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 1);
        // Nobody answers a box here: a stall of a busy machine in the middle
        // of a tick must not stop the live display with one.
        setenv("KORVEX_TICK_LIMIT_MS", "0", 1);
        ini = Folder().string() + "/Korvex.ini";
        // The programs' work folders go here, never into the real temporary folder.
        tmp = Folder().string() + "/tmp";
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        tmpVariable.Set(tmp);
    }
    std::string WorkFolder(const platform::Process& p) const { return tmp + "/" + app_test::WorkFolderName(p.Id()); }

    void Write(const std::string& path, const std::string& text) const
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A short sound file in the temporary folder; its tab is named by the file's name.
    std::string Wav(const std::string& name) const
    {
        const std::string path = Folder().string() + "/" + name;
        EXPECT_TRUE(korvex_test::WriteSineWav(path, 1, 8000, 800));
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Whether the first instance takes senders: the socket accepts.
    static bool ReceiverUp()
    {
        const int fd = app_test::Connect(platform::LocalChannelPath("Korvex"));
        const bool up = fd >= 0;
        if (up)
            ::close(fd);
        return up;
    }

    // Starts the first instance and waits until it receives. Its signal
    // handling is in place before it listens.
    std::unique_ptr<platform::Process> StartFirst(const std::vector<std::string>& args)
    {
        auto p = korvex_test::StartProgram(kProgram, args);
        if (p)
            WaitForReceiver(*p);
        return p;
    }
    static bool WaitForReceiver(platform::Process& p)
    {
        for (int waited = 0; waited < kStartGuardMs; waited += 20) {
            if (ReceiverUp())
                return true;
            if (p.Wait(20) == WAIT_OBJECT_0)
                break;
        }
        ADD_FAILURE() << "the first instance never received; it wrote: " << p.Errors();
        return false;
    }

    // Waits until the program's output (or another of its streams) holds the text.
    static bool WaitForOutput(platform::Process& p, const std::string& text,
                              const std::string& (platform::Process::*stream)() const = &platform::Process::Output)
    {
        const auto holds = [&] { return (p.*stream)().find(text) != std::string::npos; };
        for (int waited = 0; waited < kStartGuardMs; waited += 20) {
            if (holds())
                return true;
            if (p.Wait(20) == WAIT_OBJECT_0)
                return holds();
        }
        return false;
    }

    static korvex_test::ProgramRun Close(platform::Process* p)
    {
        if (p)
            p->Kill(SIGTERM);
        return korvex_test::FinishProgram(p);
    }

    // One run: -I on the INI file plus the arguments, closed at once.
    korvex_test::ProgramRun RunOnce(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{"-I", ini};
        args.insert(args.end(), extra.begin(), extra.end());
        return Close(StartFirst(args).get());
    }

    static void ExpectKeys(const std::string& path, const std::vector<Key>& keys)
    {
        const platform::CIniFile f(path);
        for (const Key& k : keys)
            EXPECT_EQ(f.Find(k.section, k.key), k.value) << "[" << k.section << "] " << k.key;
    }

    std::string runtime;
    std::string ini;
    std::string tmp;
    app_test::TemporaryFolderVariable tmpVariable;
};

struct IniCase {
    const char* name;
    std::optional<std::string> input; // nullopt: no file at the start
    std::vector<Key> expected;
};

TEST_F(Program, LeavesTheSettingsFileAsTheSettingsSay)
{
    const char* hiddenOn = "[System]\nEnableHiddenProfile=Yes\nVersion=3.0\n";
    const IniCase cases[] = {
        {"fresh file",
         std::nullopt,
         {{"System", "Version", "3.0"},
          {"System", "OperationZoom", "3"},
          {"System", "EnableHiddenProfile", std::nullopt},
          {"ToolBar", "File", "FileOpen|FileSaveAs"},
          {"ToolBar", "Sound", "SoundPlay|SoundPause|SoundStop|SoundRecord"},
          {"Accelerator", "FileOpen", "Ctrl+O"},
          {"Accelerator", "FileSaveAs", "Ctrl+S"},
          {"Capture", "CaptureDevice", ""},
          {"Capture", "FFTLine", "2048"},
          {"Capture", "Interval", "46"},
          {"Analysis", "FFTBlockSize", "46.4399092870522"},
          {"Analysis", "WindowFunction", "Hanning"},
          {"LevelMeter", "ValueScale", "Logarithmic"},
          {"FrequencyGraph", "MinValue", "1e-05"},
          {"Sonograph", "Display", "Color2"},
          {"View", "DialogMode", "Normal"}}},
        {"clamps",
         "[Record]\nMaxTime=500\nPreTriggerTime=12.5\nThresholdToTrigger=-1\n"
         "[LevelMeter]\nMinValue=1\nStopRecordingThreshold=3\nPeakLevelAcceleration=-1\n"
         "[FrequencyGraph]\nMinFrequency=5000\nMaxFrequency=100\n",
         {{"Record", "MaxTime", "1000"},
          {"Record", "PreTriggerTime", "10"},
          {"Record", "ThresholdToTrigger", "0"},
          {"LevelMeter", "MinValue", "0.1"},
          {"LevelMeter", "StopRecordingThreshold", "1"},
          {"LevelMeter", "PeakLevelAcceleration", "0"},
          {"FrequencyGraph", "MinFrequency", "99"},
          {"FrequencyGraph", "MaxFrequency", "100"}}},
        {"FFT coupling and format repair",
         "[Analysis]\nFFTLine=3000\nOverlapRatio=1\n"
         "[Capture]\nFFTLine=1024\nOverlapRatio=0\nChannels=3\nSamplesPerSec=96000\nBitsPerSample=24\n",
         {{"Analysis", "FFTLine", "4096"},
          {"Capture", "FFTLine", "4096"},
          {"Analysis", "OverlapRatio", "0.99"},
          {"Capture", "OverlapRatio", "0.99"},
          {"Capture", "Channels", "1"},
          {"Capture", "SamplesPerSec", "96000"},
          {"Capture", "BitsPerSample", "8"}}},
        {"legacy keys",
         "[Analysis]\nInterval=10\nFFTWindowRatio=4.644\n"
         "[View]\nDialogLeft=10\nDialogTop=20\nDialogRight=610\nDialogBottom=420\n",
         {{"Analysis", "FFTLine", "2048"},
          {"Analysis", "OverlapRatio", "0.784668389319552"},
          {"Analysis", "FFTWindowRatio", std::nullopt},
          {"View", "DialogRect", "10,20,610,420"},
          {"View", "DialogLeft", std::nullopt},
          {"View", "DialogBottom", std::nullopt}}},
        {"hidden keys without the hidden profile",
         "[System]\nEnableHiddenProfile=No\nVersion=3.0\nSnappingThreshold=3\n"
         "[Capture]\nDisplayUpdateRatio=500\n",
         {{"System", "EnableHiddenProfile", "No"},
          {"System", "SnappingThreshold", "3"}, // not read, so not rewritten
          {"Capture", "DisplayUpdateRatio", "500"}}},
        {"hidden keys with the hidden profile",
         std::string(hiddenOn) + "SnappingThreshold=80\nHitTestResolution=0\n[Capture]\nDisplayUpdateRatio=500\n",
         {{"System", "EnableHiddenProfile", "Yes"},
          {"System", "SnappingThreshold", "50"},
          {"System", "HitTestResolution", "0.05"},
          {"System", "EnableMultiThread", "Yes"},
          {"Capture", "DisplayUpdateRatio", "100"}}},
        {"mouse words",
         "[System]\nOperationIndicate=0\nOperationRange=2\nOperationMove=2\nOperationZoom=2\n",
         {{"System", "OperationRange", "2"}, {"System", "OperationMove", "1"}, {"System", "OperationZoom", "3"}}},
        {"tool bar and accelerators",
         "[ToolBar]\nFile=FileExit|FileOpen\nEdit=\nSound=\n"
         "[Accelerator]\nFileOpen=\nFileClose=Ctrl+K\nSoundPlay=SPACE\n",
         {{"ToolBar", "File", "FileOpen"},
          {"ToolBar", "Edit", ""},
          {"ToolBar", "Sound", ""},
          {"Accelerator", "FileOpen", ""},
          {"Accelerator", "FileClose", "Ctrl+K"},
          {"Accelerator", "FileSaveAs", "Ctrl+S"},
          {"Accelerator", "SoundPlay", "SPACE"}}},
        {"version migration from before 3",
         "[System]\nVersion=2.5\n[Sonograph]\nDisplay=Color\nDisplaySizeOnTimeLimited=1\n",
         {{"System", "Version", "3.0"},
          {"Sonograph", "Display", "Color2"},
          {"Sonograph", "DisplaySizeOnTimeLimited", "0"}}},
        {"no migration from 3",
         "[System]\nVersion=3.0\n[Sonograph]\nDisplay=Color\nDisplaySizeOnTimeLimited=1\n",
         {{"Sonograph", "Display", "Color"}, {"Sonograph", "DisplaySizeOnTimeLimited", "1"}}},
        {"what the program does not know stays",
         "; notes\n[RecentFileList]\nFile1=/music/a.wav\n[Capture]\nMyOwnKey=1\n",
         {{"RecentFileList", "File1", "/music/a.wav"}, {"Capture", "MyOwnKey", "1"}}},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(ini.c_str());
        if (c.input)
            Write(ini, *c.input);
        const korvex_test::ProgramRun run = RunOnce();
        EXPECT_EQ(run.code, 0) << run.err;
        ExpectKeys(ini, c.expected);
    }
}

TEST_F(Program, ExtraFilesOverrideTheIniFileAndAreNeverWritten)
{
    const std::string a = Folder().string() + "/a.ini";
    const std::string b = Folder().string() + "/b.ini";
    Write(ini, "[Record]\nMaxTime=2000\n[View]\nDialogMode=Normal\n");
    Write(a, "[Record]\nMaxTime=3000\nPreTriggerTime=1\n[View]\nDialogMode=Maximized\nTimeGraph=No\n");
    Write(b, "[Record]\nMaxTime=4000\n");
    const std::string aBefore = Read(a);
    const std::string bBefore = Read(b);
    const korvex_test::ProgramRun run = RunOnce({"-i", a, "-i", b});
    EXPECT_EQ(run.code, 0) << run.err;
    ExpectKeys(ini, {{"Record", "MaxTime", "4000"},
                     {"Record", "PreTriggerTime", "1"},
                     {"View", "TimeGraph", "No"},        // graph flags come from -i files
                     {"View", "DialogMode", "Normal"}}); // geometry does not
    EXPECT_EQ(Read(a), aBefore);
    EXPECT_EQ(Read(b), bBefore);
}

TEST_F(Program, AnUnreadableSettingsFileIsReportedAndLeftAlone)
{
    // A folder in the file's place cannot be read, whoever runs the test.
    ASSERT_EQ(::mkdir(ini.c_str(), 0700), 0);
    const korvex_test::ProgramRun run = RunOnce();
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.err.find("cannot read the settings file " + ini), std::string::npos) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(Program, LanguageLibraryNamesAreCheckedAndFailuresSaid)
{
    const char* hiddenOn = "[System]\nEnableHiddenProfile=Yes\nVersion=3.0\n";
    struct Case {
        const char* name;
        std::string ini;
        const char* said; // nullptr: nothing on stderr about it
    } cases[] = {
        {"no name tries nothing", std::string(hiddenOn) + "Resource=\n", nullptr},
        {"hidden key off", "[System]\nResource=../../tmp/x\n", nullptr},
        {"a path is refused", std::string(hiddenOn) + "Resource=../../tmp/x\n", "not a plain language name"},
        {"a missing library", std::string(hiddenOn) + "Resource=zz\n", "Korvex_zz.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(ini, c.ini);
        const korvex_test::ProgramRun run = RunOnce();
        EXPECT_EQ(run.code, 0);
        if (c.said) {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("built-in texts"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err.find("language library"), std::string::npos) << run.err;
        }
    }
}

TEST_F(Program, ForwardedFilesReachTheFirstInstanceAsOneListInOrder)
{
    Write(ini, "[Record]\nMaxTime=2000\n");
    // A name with a line break cannot travel in the list and is left out.
    auto first = StartFirst({"-I", ini, Wav("start.wav"), "/abs/x\n/abs/y.wav"});
    ASSERT_TRUE(first);
    // The second has settings of its own that it must never write.
    const std::string otherIni = Folder().string() + "/other.ini";
    const korvex_test::ProgramRun second =
        korvex_test::RunProgram(kProgram, {"-I", otherIni, "-f", Wav("a.wav"), Wav("b b.wav")});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_NE(::access(otherIni.c_str(), F_OK), 0);

    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 start\ntab 3 a\ntab 4 b b\n");
    EXPECT_NE(run.err.find("line break cannot be opened: /abs/x\n/abs/y.wav"), std::string::npos) << run.err;
    ExpectKeys(ini, {{"Record", "MaxTime", "2000"}, {"System", "Version", "3.0"}});
}

TEST_F(Program, ASenderInAnotherFolderHandsOverNamesTheRunningInstanceCanOpen)
{
    // The running instance works in a folder of its own; the sender names
    // its file relative to where it runs.
    const std::string home = Folder().string() + "/home", sub = Folder().string() + "/sub";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    ASSERT_TRUE(korvex_test::WriteSineWav(sub + "/c.wav", 1, 8000, 800));
    auto first = korvex_test::StartProgram(kProgram, {"-I", ini}, home);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitForReceiver(*first));
    const korvex_test::ProgramRun second =
        korvex_test::RunProgram(kProgram, {"-I", Folder().string() + "/other.ini", "-f", "c.wav"}, sub);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, "") << "the sender opened the file itself";
    EXPECT_TRUE(WaitForOutput(*first, "tab 2 c\n"));
    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 c\n");
}

TEST_F(Program, RecentFilesHoldOneFullNameForEachFile)
{
    // Started with a name relative to its folder, then handed the same file
    // and another through "..", from a sender elsewhere.
    const std::string base = std::filesystem::canonical(Folder()).string();
    const std::string sub = base + "/sub", other = base + "/other";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    ASSERT_TRUE(korvex_test::WriteSineWav(sub + "/a.wav", 1, 8000, 800));
    ASSERT_TRUE(korvex_test::WriteSineWav(sub + "/b.wav", 1, 8000, 800));
    auto first = korvex_test::StartProgram(kProgram, {"-I", ini, "a.wav"}, sub);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitForReceiver(*first));
    const korvex_test::ProgramRun second = korvex_test::RunProgram(
        kProgram, {"-I", Folder().string() + "/other.ini", "-f", "../sub/a.wav", "../sub/../sub/b.wav"}, other);
    EXPECT_EQ(second.code, 0) << second.err;
    // The list is written once the handed files are open.
    const auto lastWritten = [&] {
        const std::string name = platform::CIniFile(ini).GetString("RecentFileList", "File1", "");
        return name.size() >= 5 && name.compare(name.size() - 5, 5, "b.wav") == 0;
    };
    for (int waited = 0; !lastWritten() && waited < kStartGuardMs; waited += 20)
        first->Wait(20);
    EXPECT_TRUE(lastWritten());
    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    ExpectKeys(ini, {{"RecentFileList", "File1", sub + "/b.wav"},
                     {"RecentFileList", "File2", sub + "/a.wav"},
                     {"RecentFileList", "File3", std::nullopt}});
}

TEST_F(Program, TheSenderHasItsAnswerBeforeABoxOfTheRunningInstanceShows)
{
    // The handed file cannot be read: the running instance says so in a box
    // nobody answers here. The sender must still be done at once, and the
    // signal must still close the running instance past that box.
    auto first = StartFirst({"-I", ini});
    ASSERT_TRUE(first);
    auto second = korvex_test::StartProgram(
        kProgram, {"-I", Folder().string() + "/other.ini", "-f", Folder().string() + "/missing.wav"});
    ASSERT_TRUE(second);
    const bool ended = second->Wait(kStartGuardMs) == WAIT_OBJECT_0;
    if (!ended)
        second->Kill(SIGTERM);
    const korvex_test::ProgramRun secondRun = korvex_test::FinishProgram(second.get());
    EXPECT_TRUE(ended) << "the sender gave up waiting and ran on its own";
    EXPECT_EQ(secondRun.code, 0) << secondRun.err;
    EXPECT_EQ(secondRun.err.find("opening the files here"), std::string::npos) << secondRun.err;

    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    ExpectKeys(ini, {{"System", "Version", "3.0"}});
}

TEST_F(Program, AFileOnTheCommandLineGetsItsTabAndTheClosedWindowItsSettings)
{
    // Inside the offscreen screen (800x600): a rectangle beyond it would come back moved.
    Write(ini, "[View]\nDialogRect=50,60,650,460\nDialogMode=Normal\n");
    const std::string wav = Wav("take one.wav");
    auto first = StartFirst({"-I", ini, wav});
    ASSERT_TRUE(first);
    EXPECT_TRUE(WaitForOutput(*first, "tab 2 take one\n"));
    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 take one\n");
    // The file opened is remembered; the window's placement and panes are written back.
    ExpectKeys(ini, {{"RecentFileList", "File1", wav},
                     {"View", "DialogRect", "50,60,650,460"},
                     {"View", "DialogMode", "Normal"},
                     {"System", "Version", "3.0"}});
    const platform::CIniFile saved(ini);
    EXPECT_TRUE(saved.Find("View", "TimeGraphHeight").has_value());
}

TEST_F(Program, MalformedPayloadsAreRefused)
{
    auto first = StartFirst({"-I", ini});
    ASSERT_TRUE(first);
    const auto send = [](std::uint32_t tag, const std::vector<std::uint8_t>& data) {
        return platform::SendLocalMessage("Korvex", tag, data, 20000);
    };
    const std::vector<std::uint8_t> good = Startup::EncodeFileList(Wav("ok.wav") + "\n");
    std::vector<std::uint8_t> withNul = Startup::EncodeFileList("/abs/x.wav\n");
    withNul[2] = 0; // the second code unit becomes NUL
    std::vector<std::uint8_t> odd = good;
    odd.pop_back();
    EXPECT_EQ(send(101, good), platform::LocalSendResult::Refused);
    EXPECT_EQ(send(Startup::kFileListTag, odd), platform::LocalSendResult::Refused);
    EXPECT_EQ(send(Startup::kFileListTag, withNul), platform::LocalSendResult::Refused);
    EXPECT_EQ(send(Startup::kFileListTag, {0x3C, 0xD8, '\n', 0}), platform::LocalSendResult::Refused);
    EXPECT_EQ(send(Startup::kFileListTag, std::vector<std::uint8_t>(Startup::kMaxFileListBytes + 2, 'a')),
              platform::LocalSendResult::Refused);
    // The instance still takes a proper list afterwards.
    EXPECT_EQ(send(Startup::kFileListTag, good), platform::LocalSendResult::Accepted);

    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 ok\n");
}

TEST_F(Program, ADeadInstancesSocketDoesNotBlockTheNext)
{
    // What a crashed first instance leaves: its socket file and lock file.
    const std::string path = platform::LocalChannelPath("Korvex");
    ASSERT_FALSE(path.empty());
    app_test::LeaveStaleSocket(path);
    Write(runtime + "/Korvex.lock", "");

    // Asked to forward with nobody there, it opens the files itself and
    // becomes the instance the next one forwards to.
    auto first = StartFirst({"-I", ini, "-f", Wav("mine.wav")});
    ASSERT_TRUE(first);
    const korvex_test::ProgramRun second = korvex_test::RunProgram(kProgram, {"-I", ini, "-f", Wav("next.wav")});
    EXPECT_EQ(second.code, 0) << second.err;
    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 mine\ntab 3 next\n");
}

TEST_F(Program, ForwardingWaitsForAnInstanceThatIsStillStarting)
{
    // This process plays a first instance that holds the lock but only
    // listens a little later.
    bool existed = true;
    const auto lock = platform::NamedMutex::Create("Korvex", true, existed);
    ASSERT_TRUE(lock && lock->IsOwned());
    auto second = korvex_test::StartProgram(kProgram, {"-I", ini, "-f", "/abs/a.wav", "/abs/b.wav"});
    ASSERT_TRUE(second);
    second->Wait(200);
    const auto server = platform::LocalChannelServer::Listen("Korvex");
    ASSERT_TRUE(server);
    std::uint32_t tag = 0;
    std::vector<std::uint8_t> payload;
    pollfd p{server->Descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kStartGuardMs), 1);
    server->ServeOne(Startup::kMaxFileListBytes, kStartGuardMs, [&](std::uint32_t t, std::span<const std::uint8_t> d) {
        tag = t;
        payload.assign(d.begin(), d.end());
        return true;
    });
    const korvex_test::ProgramRun run = korvex_test::FinishProgram(second.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(tag, 100u);
    EXPECT_EQ(payload, Startup::EncodeFileList("/abs/a.wav\n/abs/b.wav\n"));
    EXPECT_NE(::access(ini.c_str(), F_OK), 0); // never saved
}

TEST_F(Program, WhenTheRunningInstanceIsGoneAnotherTakesItsPlace)
{
    // Another instance still runs (the lock exists) but nobody owns it.
    bool existed = true;
    const auto other = platform::NamedMutex::Create("Korvex", false, existed);
    ASSERT_TRUE(other);
    ASSERT_FALSE(other->IsOwned());
    auto next = korvex_test::StartProgram(kProgram, {"-I", ini, "-f", Wav("x.wav")});
    ASSERT_TRUE(next);
    EXPECT_TRUE(WaitForOutput(*next, "tab 2 x\n"));
    EXPECT_TRUE(ReceiverUp());
    const korvex_test::ProgramRun run = Close(next.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 x\n");
}

// A second instance that has nothing to hand over is a full one: it runs its
// window and saves its own settings when that closes. Its settings name a
// language library that is not there: the report says that the program has
// its signal handling in place, so the SIGTERM that closes it is no race.
TEST_F(Program, WithoutFilesToForwardASecondInstanceRunsOnItsOwn)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* tabs;
    };
    const std::string alone = Wav("alone.wav");
    const Case cases[] = {
        {"files without -f", {alone}, "tab 2 alone\n"},
        {"-f without files", {"-f"}, ""},
        {"-f with only an unusable name", {"-f", "/abs/x\n/abs/y.wav"}, ""},
    };
    auto first = StartFirst({"-I", ini});
    ASSERT_TRUE(first);
    const std::string otherIni = Folder().string() + "/other.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(otherIni, "[System]\nEnableHiddenProfile=Yes\nVersion=3.0\nResource=zz\n");
        std::vector<std::string> args{"-I", otherIni};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto second = korvex_test::StartProgram(kProgram, args);
        ASSERT_TRUE(second);
        EXPECT_TRUE(WaitForOutput(*second, "Korvex_zz.so", &platform::Process::Errors));
        if (*c.tabs) {
            EXPECT_TRUE(WaitForOutput(*second, c.tabs));
        }
        const korvex_test::ProgramRun secondRun = Close(second.get());
        EXPECT_EQ(secondRun.code, 0) << secondRun.err;
        EXPECT_EQ(secondRun.out, c.tabs);
        const platform::CIniFile saved(otherIni); // a full instance saves
        EXPECT_TRUE(saved.Find("View", "TimeGraphHeight").has_value());
    }
    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.out, "");
}

TEST_F(Program, TheWorkFolderIsThereWhileTheProgramRunsAndGoesWithIt)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto p = StartFirst({"-I", ini});
        ASSERT_TRUE(p);
        const std::string work = WorkFolder(*p);
        EXPECT_TRUE(app_test::IsPrivateFolder(work)) << work;
        EXPECT_EQ(app_test::Names(tmp), std::vector<std::string>{app_test::WorkFolderName(p->Id())});
        p->Kill(signal);
        const korvex_test::ProgramRun run = korvex_test::FinishProgram(p.get());
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_FALSE(app_test::Exists(work)) << "left behind after the signal";
    }
}

// The reader of its messages gone (`Korvex 2>&1 | head -c 0`): what it says
// on standard error is lost, and it runs on to the end it is given, which
// takes its work folder along. A lost reader ended it by SIGPIPE before.
TEST_F(Program, AReaderOfItsMessagesGoneEndsNothing)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    posix_spawn_file_actions_t files;
    ASSERT_EQ(posix_spawn_file_actions_init(&files), 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipe[1], STDERR_FILENO);
    // A folder for a settings file: said on standard error at the start.
    const std::string folder = Folder().string();
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str()),
                            const_cast<char*>("-I"),
                            ini.data(),
                            const_cast<char*>("-i"),
                            const_cast<char*>(folder.c_str()),
                            nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, kProgram.c_str(), &files, nullptr, argv.data(), environ);
    ::close(pipe[1]);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    const std::string work = tmp + "/" + app_test::WorkFolderName(pid);
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < kStartGuardMs && !ReceiverUp(); waited += 20) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (ended)
            break;
        ::poll(nullptr, 0, 20);
    }
    if (!ended) {
        ::kill(pid, SIGTERM);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    EXPECT_FALSE(ended) << "ended before it received";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
    EXPECT_FALSE(app_test::Exists(work));
    EXPECT_TRUE(app_test::Exists(ini)) << "the settings were saved";
}

// The files in /dev/shm of the Morlap progress channel a run of that process
// id makes: its block, mutex and two events.
std::vector<std::string> ProgressChannelFiles(pid_t pid)
{
    const std::string base = GenericUtility::Format("$Korvex$%lX", static_cast<unsigned long>(pid));
    std::vector<std::string> files;
    for (const char* suffix : {"", "$Mutex", "$ReadEvent", "$WriteEvent"})
        files.push_back("/dev/shm" + platform::SharedObjectName(GenericUtility::Utf8ToWide(base + suffix)));
    return files;
}

// An id no process can hold: above the highest the system hands out.
pid_t NeverHeldProcessId()
{
    long highest = 4194304; // the kernel's limit when the setting cannot be read
    std::ifstream("/proc/sys/kernel/pid_max") >> highest;
    return static_cast<pid_t>(highest + 1);
}

pid_t DeadProcessId()
{
    const pid_t p = ::fork();
    if (p == 0)
        ::_exit(0);
    ::waitpid(p, nullptr, 0);
    return p;
}

// Only the first of the running analysers cleans up, and only what dead
// processes left: a crashed run's folder, never a living process's.
TEST_F(Program, AFirstStartRemovesWhatDeadRunsLeftAndNothingOfTheLiving)
{
    auto crashed = StartFirst({"-I", ini});
    ASSERT_TRUE(crashed);
    const std::string crashedWork = WorkFolder(*crashed);
    std::ofstream(crashedWork + "/take.wav") << "x";
    crashed->Kill(SIGKILL);
    EXPECT_EQ(korvex_test::FinishProgram(crashed.get()).code, -1000 - SIGKILL);
    ASSERT_TRUE(app_test::Exists(crashedWork)) << "a crash cannot clean up";
    // What the crash left goes under an id no process can hold: the system
    // hands a freed id out again, on a busy machine within the second, and
    // what names a living process's id stays.
    const pid_t goneId = NeverHeldProcessId();
    const std::string gone = tmp + "/" + app_test::WorkFolderName(goneId);
    ASSERT_EQ(::rename(crashedWork.c_str(), gone.c_str()), 0);
    const std::string living = tmp + "/" + app_test::WorkFolderName(::getpid());
    ASSERT_EQ(::mkdir(living.c_str(), 0700), 0);
    // The Morlap progress channel of each run, as a crash leaves it in shared memory.
    const std::vector<std::string> crashedNames = ProgressChannelFiles(goneId);
    const std::vector<std::string> livingNames = ProgressChannelFiles(::getpid());
    for (const std::string& name : crashedNames)
        ASSERT_TRUE(std::ofstream(name).good()) << name;
    for (const std::string& name : livingNames)
        ASSERT_TRUE(std::ofstream(name).good()) << name;

    auto first = StartFirst({"-I", ini});
    ASSERT_TRUE(first);
    EXPECT_FALSE(app_test::Exists(gone)) << "the first start removes the crashed run's folder";
    EXPECT_TRUE(app_test::Exists(living)) << "a living process's folder stays";
    for (const std::string& name : crashedNames)
        EXPECT_FALSE(app_test::Exists(name)) << "the first start removes what the crashed run left: " << name;
    for (const std::string& name : livingNames) {
        EXPECT_TRUE(app_test::Exists(name)) << "a living process's names stay: " << name;
        std::filesystem::remove(name);
    }
    EXPECT_TRUE(app_test::IsPrivateFolder(WorkFolder(*first)));

    // Started beside the first, a second instance removes nothing, also not
    // what a dead process left, and both folders exist side by side.
    const pid_t deadId = DeadProcessId();
    const std::string dead = tmp + "/" + app_test::WorkFolderName(deadId);
    ASSERT_EQ(::mkdir(dead.c_str(), 0700), 0);
    const std::vector<std::string> deadNames = ProgressChannelFiles(deadId);
    for (const std::string& name : deadNames)
        ASSERT_TRUE(std::ofstream(name).good()) << name;
    auto second = korvex_test::StartProgram(kProgram, {"-I", Folder().string() + "/second.ini"});
    ASSERT_TRUE(second);
    const std::string secondWork = WorkFolder(*second);
    for (int waited = 0; waited < kStartGuardMs && !app_test::Exists(secondWork); waited += 20)
        if (second->Wait(20) == WAIT_OBJECT_0)
            break;
    EXPECT_TRUE(app_test::IsPrivateFolder(secondWork)) << second->Errors();
    EXPECT_TRUE(app_test::Exists(dead));
    for (const std::string& name : deadNames) {
        EXPECT_TRUE(app_test::Exists(name)) << "a second instance removes nothing: " << name;
        std::filesystem::remove(name);
    }
    EXPECT_TRUE(app_test::Exists(WorkFolder(*first)));

    EXPECT_EQ(Close(second.get()).code, 0);
    EXPECT_FALSE(app_test::Exists(secondWork));
    EXPECT_TRUE(app_test::Exists(WorkFolder(*first)));
    const std::string firstWork = WorkFolder(*first);
    EXPECT_EQ(Close(first.get()).code, 0);
    EXPECT_FALSE(app_test::Exists(firstWork));
}

// An X display number nobody serves: no socket of that number, in the file
// system or the abstract namespace.
std::string UnservedDisplay()
{
    std::ifstream unixSockets("/proc/net/unix");
    const std::string listed((std::istreambuf_iterator<char>(unixSockets)), std::istreambuf_iterator<char>());
    for (int n = 99;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!app_test::Exists(socket) && listed.find(socket + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    }
}

// Whatever keeps the analyser from its display, it says so, ends with 1
// and leaves neither settings nor its work folder behind.
TEST_F(Program, NoDisplayIsSaidInsteadOfAnAbort)
{
    const struct {
        const char* name;
        const char* platform; // QT_QPA_PLATFORM; null: unset
        std::string display;  // DISPLAY; empty: unset
        const char* said;
    } cases[] = {
        {"no display at all", nullptr, "", "no display"},
        {"a display that does not answer", "xcb", UnservedDisplay(), "cannot open the display"},
        {"a platform Qt does not have", "no-such-platform", "", "cannot open the display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.platform)
            setenv("QT_QPA_PLATFORM", c.platform, 1);
        else
            unsetenv("QT_QPA_PLATFORM");
        if (c.display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", c.display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        const korvex_test::ProgramRun run = korvex_test::RunProgram(kProgram, {"-I", ini});
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("xvfb-run"), std::string::npos) << run.err;
        EXPECT_NE(::access(ini.c_str(), F_OK), 0);
        EXPECT_TRUE(app_test::Names(tmp).empty()) << "the work folder goes also with an early end";
    }
}

TEST_F(Program, QtNeverSeesTheProgramsArguments)
{
    // Qt would take "-platform" and its value for itself; here they are
    // an ignored option and a file.
    auto first = StartFirst({"-I", ini, "-platform", Wav("minimal"), "-style", Wav("s.wav")});
    ASSERT_TRUE(first);
    const korvex_test::ProgramRun run = Close(first.get());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "tab 2 minimal\ntab 3 s\n");
}

} // namespace
