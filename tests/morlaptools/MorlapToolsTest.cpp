// The three Morlap tool commands on a stand-in main window: what reaches
// the job's argument vector, what the runner is asked for, the ways without
// a progress channel, and a test signal made by the real Morlap.
#include "Tools/MorlapTools.h"

#include "../childtools/FakeProgress.h"
#include "ChildTools/EditJobRun.h"
#include "ChildTools/MorlapJob.h"
#include "DialogFixture.h"
#include "Tools/MorlapDlg.h"
#include "Tools/SineWaveDlg.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/Utf8.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/ProgressChannel.h"
#include "platform/core/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <unistd.h>

namespace {

using Dialog::ToolRecording;
using Strings = std::vector<std::string>;

// Runs the three tool commands against an owner that answers from preset fields and records what
// it is asked. A test fills the answers, installs a dialog driver where a dialog will open, calls
// OnToolMorlap, OnToolSineWave or OnToolCorrelation, and then reads the records. The driver has to
// be set before the call, because it acts while the command's dialog is open. With the progress
// channel available the work ends in RunEditJob; with its name taken, test signals and
// correlations arrive through AddDataFromMemory instead. The last test hooks a real run into onRun
// and compares the PCM samples with a computed sine.
class StandInOwner : public Dialog::IMorlapToolOwner {
public:
    StandInOwner()
    {
        // Folders carry their closing slash because the tool name is appended directly: the path
        // checked later is KORVEX_BIN_DIR plus "/Morlap". TempDir may or may not end in a slash,
        // so one is added where it is lacking.
        job.toolFolder = KORVEX_BIN_DIR "/";
        job.workFolder = ::testing::TempDir();
        if (job.workFolder.back() != '/')
            job.workFolder += '/';
    }
    CMorlapJob& GetMorlapJob() override { return job; }
    Dialog::MorlapToolSettings GetToolSettings() override { return settings; }
    CWnd* GetToolParent() override { return parent; }
    // Reports a missing tool itself by recording message 32, so a test that sees 32 knows it came
    // from this check and not from the command.
    bool CheckToolFile(const std::string& path, const std::wstring&) override
    {
        checkedPath = path;
        if (!toolPresent)
            messages.push_back(32);
        return toolPresent;
    }
    void StopRecording() override { ++stops; }
    std::vector<ToolRecording> GetRecordings() override { return recordings; }
    std::optional<std::uint64_t> GetSelectedDataIndex() override { return selected; }
    void RunEditJob(const std::wstring& caption, const std::wstring& name1, const std::wstring& name2) override
    {
        // The arguments and the option count are copied at the moment of the call, because the
        // next command fills the same job again. The record goes in before onRun, so the hook
        // finds its own run in runs.back().
        runs.push_back({caption, name1, name2, job.arguments, job.optionCount});
        if (onRun)
            onRun();
    }
    bool AddDataFromMemory(WaveUtil::CWaveFileEx& wave, const std::wstring& name, bool select) override
    {
        // Records the attempt before answering, so added also counts results that were refused
        // through addSucceeds.
        added.push_back({name, select, wave});
        return addSucceeds;
    }
    std::optional<std::uint64_t> ChooseCorrelationPartner(const std::wstring&, std::uint64_t,
                                                          const std::vector<std::uint64_t>& partners) override
    {
        // Keeps the list the command offered, then returns the preset choice. An empty choice
        // plays the user who picks nothing.
        offered = partners;
        return choice;
    }
    bool GetDataSamples(std::uint64_t index, WaveUtil::CWaveFileEx::ChannelList& channels,
                        WAVEFORMATEX& format) override
    {
        // An index without an entry in samples fails and leaves both output parameters untouched.
        const auto it = samples.find(index);
        if (it == samples.end())
            return false;
        channels = it->second.channels;
        format = it->second.format;
        return true;
    }
    void ShowToolMessage(UINT id, const std::wstring&) override { messages.push_back(id); }

    struct Run {
        std::wstring caption, name1, name2;
        Strings arguments;
        std::uint64_t optionCount;
    };
    struct Added {
        std::wstring name;
        bool select;
        WaveUtil::CWaveFileEx wave;
    };

    // From here to onRun are the fields a test sets before a command; the job among them is also
    // filled by the command.
    CMorlapJob job;
    Dialog::MorlapToolSettings settings;
    CWnd* parent = nullptr;
    bool toolPresent = true;
    bool addSucceeds = true;
    std::vector<ToolRecording> recordings;
    std::optional<std::uint64_t> selected;
    std::optional<std::uint64_t> choice;
    std::map<std::uint64_t, WaveUtil::CWaveFileEx> samples;
    // Empty by default, in which case a run is recorded but nothing is executed.
    std::function<void()> onRun;

    // From here on are the records a test reads. They grow over several commands within one test,
    // so later checks expect the earlier entries too.
    std::string checkedPath;
    int stops = 0;
    std::vector<Run> runs;
    std::vector<Added> added;
    std::vector<std::uint64_t> offered;
    std::vector<UINT> messages;
};

// The tab name counts from 1 while the index counts from 0: Recording(2, 44100) is called "tab 3".
// The correlation names are built from the index, as in "2+5", not from this tab name.
ToolRecording Recording(std::uint64_t index, std::uint32_t rate, bool hasData = true, unsigned channels = 1)
{
    return {index, L"tab " + std::to_wstring(index + 1), DSP::MakeWaveFormat(channels, rate, 16), rate, hasData};
}

// The shared names contain the process id in upper-case hexadecimal, so the expected arguments
// have to be built at run time. Process 6699 gives "1A2B".
std::string Pid() { return platform::FormatC("%X", static_cast<unsigned>(::getpid())); }
// The whole command is one quoted argument, and the quotes around the file name inside it are
// escaped with backslashes. For process 6699, In(3) names the file $Korvex$1A2B_i3.wav, where 3 is
// the index of the recording.
std::string In(int n) { return "\"Deserialize \\\"$Korvex$" + Pid() + "_i" + std::to_string(n) + ".wav\\\"\""; }
// Here k numbers the results of one job from 1, unlike In, which uses the recording's index. The
// verb is Serialize or SerializeRaw.
std::string Out(const char* verb, int k)
{
    return "\"" + std::string(verb) + " \\\"$Korvex$" + Pid() + "_o" + std::to_string(k) + ".wav\\\"\"";
}
std::string Progress() { return "-Progress$Korvex$" + Pid(); }

class MorlapToolsTest : public morlaptools_test::DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        tool.parent = &owner;
    }
    // The job without a progress channel: its name is already taken.
    void TakeProgressName()
    {
        // The block is kept in a fixture member, so the name stays taken until the test object is
        // destroyed. A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Utils::ProgressChannel::Create(
            squatter, GenericUtility::Utf8ToWide(CMorlapJob::GetProgressMemoryName()).c_str()));
    }
    StandInOwner tool;
    Utils::CSharedMemory squatter;
};

TEST_F(MorlapToolsTest, WaveProcessingOfOneRecordingWithAllSwitchesOff)
{
    // Recording 0 has no data and drops out of the list, which leaves two rows. The 8000 Hz
    // recording stays, since this command does not ask for equal rates.
    tool.recordings = {Recording(0, 44100, false), Recording(3, 44100), Recording(5, 8000)};
    tool.selected = 3;
    Dialog::CMorlapDlg dialog(&owner);
    platform::ui::SetDialogDriver([&](CDialog& d) {
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 2); // recordings with data only
        Click(d, IDOK);
    });
    Dialog::OnToolMorlap(tool, dialog);
    EXPECT_EQ(tool.checkedPath, std::string(KORVEX_BIN_DIR) + "/Morlap");
    EXPECT_EQ(tool.stops, 1);
    ASSERT_EQ(tool.runs.size(), 1u);
    const StandInOwner::Run& run = tool.runs[0];
    EXPECT_EQ(run.caption, L"録音データ加工");
    EXPECT_EQ(run.name1, L"<加工データ 1>");
    EXPECT_TRUE(run.name2.empty());
    // The order is the tool path, the options, then the commands. The five switches and the
    // progress option make the option count 6, the input and the output make the command count 2,
    // and the path belongs to neither: 1 + 6 + 2 = 9 arguments.
    EXPECT_EQ(run.arguments, (Strings{"\"" + tool.checkedPath + "\"", "-s0", "-e0", "-i0", "-a0", "-n0", Progress(),
                                      In(3), Out("Serialize", 1)}));
    EXPECT_EQ(run.optionCount, 6u);
    EXPECT_EQ(tool.job.GetCommandCount(), 2u);
}

TEST_F(MorlapToolsTest, WaveProcessingEqualizerGoesToTheJobAsItsFilterAndFile)
{
    tool.recordings = {Recording(1, 44100)};
    tool.selected = 1;
    Dialog::CMorlapDlg dialog(&owner);
    platform::ui::SetDialogDriver([&](CDialog& d) {
        Click(d, 1279);
        Click(d, 1307);
        Click(d, IDOK);
    });
    Dialog::OnToolMorlap(tool, dialog);
    ASSERT_EQ(tool.runs.size(), 1u);
    // Stops the test here if no filter was set, since the next line dereferences it.
    ASSERT_TRUE(tool.job.equalizerFilter);
    EXPECT_EQ(tool.job.equalizerFilter->GetPoints().size(), 10u);
    // With all switches off, index 8 holds the output; here the filter takes that place, right
    // behind the input. Using at() turns a list that is too short into an exception instead of a
    // read past its end.
    EXPECT_EQ(tool.runs[0].arguments.at(8),
              "\"FrequencyFilterLogarithmic \\\"" + tool.job.GetEqualizerCsvPath() + "\\\" 0.500000\"");
}

TEST_F(MorlapToolsTest, WaveProcessingCancelledOrWithoutMorlapRunsNothing)
{
    tool.recordings = {Recording(1, 44100)};
    tool.selected = 1;
    Dialog::CMorlapDlg dialog(&owner);
    // The job is given an option beforehand, so that the empty argument list checked below proves
    // that cancelling clears the job and does not merely leave it unfilled.
    tool.job.Begin({"-x"});
    platform::ui::SetDialogDriver([&](CDialog& d) { Click(d, IDCANCEL); });
    Dialog::OnToolMorlap(tool, dialog);
    EXPECT_TRUE(tool.runs.empty());
    EXPECT_TRUE(tool.job.arguments.empty());

    // The file check has to come before the dialog: without the tool the driver is not called even
    // once.
    tool.toolPresent = false;
    int opened = 0;
    platform::ui::SetDialogDriver([&](CDialog&) { ++opened; });
    Dialog::OnToolMorlap(tool, dialog);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(tool.messages, std::vector<UINT>{32});
}

TEST_F(MorlapToolsTest, TestSignalsThroughMorlap)
{
    Dialog::CSineWaveDlg dialog(&owner);
    platform::ui::SetDialogDriver([&](CDialog& d) { Click(d, IDOK); });
    Dialog::OnToolSineWave(tool, dialog);
    ASSERT_EQ(tool.runs.size(), 1u);
    EXPECT_EQ(tool.runs[0].caption, L"録音データ作成");
    EXPECT_EQ(tool.runs[0].name1, L"<正弦波 440Hz>");
    // A sine needs no option besides the progress name. The numbers after the frequency are the
    // sample count, the rate and the bits, so one second at 44100 Hz gives 44100 twice.
    EXPECT_EQ(tool.runs[0].arguments, (Strings{"\"" + tool.job.GetToolPath() + "\"", Progress(),
                                               "\"Generate 440 44100 44100 16\"", Out("SerializeRaw", 1)}));

    platform::ui::SetDialogDriver([&](CDialog& d) {
        Choose(d, 1188, 9);
        Click(d, IDOK);
    });
    tool.settings.debugConsole = true;
    Dialog::OnToolSineWave(tool, dialog);
    ASSERT_EQ(tool.runs.size(), 2u);
    EXPECT_EQ(tool.runs[1].name1, L"<ピンクノイズ>");
    // Noise puts -n2 before the progress name, and the debug console setting adds -Verbose after
    // it. The result goes out through Serialize instead of SerializeRaw, and its number starts
    // again at 1 because each command begins a new job.
    EXPECT_EQ(tool.runs[1].arguments, (Strings{"\"" + tool.job.GetToolPath() + "\"", "-n2", Progress(), "-Verbose",
                                               "\"GenerateWhiteNoise 0.5 44100 44100 16\"",
                                               "\"ColoredNoiseFilter -3.0103 20 100000\"", Out("Serialize", 1)}));
}

TEST_F(MorlapToolsTest, TestSignalsWithoutAProgressChannelAreMadeHereOrFail)
{
    TakeProgressName();
    Dialog::CSineWaveDlg dialog(&owner);
    tool.toolPresent = false; // not asked for: the in-process way needs no Morlap
    platform::ui::SetDialogDriver([&](CDialog& d) {
        Choose(d, 1200, 1);
        Click(d, IDOK);
    });
    Dialog::OnToolSineWave(tool, dialog);
    EXPECT_TRUE(tool.runs.empty());
    ASSERT_EQ(tool.added.size(), 1u);
    EXPECT_EQ(tool.added[0].name, L"<正弦波 440Hz>");
    EXPECT_TRUE(tool.added[0].select);
    EXPECT_EQ(tool.added[0].wave.channels.size(), 2u);
    // The length counts samples per channel: one second at 44100 Hz is 44100, although the signal
    // is stereo.
    EXPECT_EQ(tool.added[0].wave.GetLength(), 44100u);

    // A square wave cannot be made here: no sine comes out under its name.
    platform::ui::SetDialogDriver([&](CDialog& d) {
        Choose(d, 1188, 4);
        Click(d, IDOK);
    });
    Dialog::OnToolSineWave(tool, dialog);
    EXPECT_EQ(tool.added.size(), 1u);
    // The count of added results stays at 1 above, so the command gives up with message 24 before
    // it offers anything to the owner.
    EXPECT_EQ(tool.messages, std::vector<UINT>{24});

    tool.addSucceeds = false;
    platform::ui::SetDialogDriver([&](CDialog& d) {
        // The dialog object keeps its values between openings, so the type must be set back to the
        // sine; otherwise the square wave would fail again with 24 before the refused add could be
        // reached.
        Choose(d, 1188, 0);
        Click(d, IDOK);
    });
    Dialog::OnToolSineWave(tool, dialog);
    EXPECT_EQ(tool.messages, (std::vector<UINT>{24, 25}));
}

TEST_F(MorlapToolsTest, CrossCorrelationThroughMorlap)
{
    tool.recordings = {Recording(0, 44100), Recording(2, 44100), Recording(3, 48000), Recording(5, 44100),
                       Recording(6, 44100, false)};
    tool.selected = 2;
    tool.choice = 5;
    Dialog::OnToolCorrelation(tool);
    // Recording 3 is left out for its different rate and recording 6 for having no data. The
    // selected recording 2 stays in the list, because choosing it asks for the autocorrelation.
    EXPECT_EQ(tool.offered, (std::vector<std::uint64_t>{0, 2, 5}));
    ASSERT_EQ(tool.runs.size(), 1u);
    EXPECT_EQ(tool.runs[0].caption, L"相関関数");
    EXPECT_EQ(tool.runs[0].name1, L"<相互相関関数 2+5>");
    EXPECT_EQ(tool.runs[0].name2, L"<相互相関関数 2-5>");
    // The partner is loaded before the selected recording, so In(5) precedes In(2).
    // CrossCorrelation leaves two results, written as outputs 1 and 2 with Pop between them, which
    // match the "2+5" and "2-5" names above.
    EXPECT_EQ(tool.runs[0].arguments,
              (Strings{"\"" + tool.job.GetToolPath() + "\"", Progress(), In(5), In(2), "CrossCorrelation",
                       Out("SerializeRaw", 1), "Pop", Out("SerializeRaw", 2)}));

    // A partner equal to the selection turns the job into an autocorrelation with one input and
    // one output.
    tool.choice = 2;
    Dialog::OnToolCorrelation(tool);
    ASSERT_EQ(tool.runs.size(), 2u);
    EXPECT_EQ(tool.runs[1].name1, L"<自己相関関数 2>");
    EXPECT_EQ(tool.runs[1].arguments, (Strings{"\"" + tool.job.GetToolPath() + "\"", Progress(), In(2),
                                               "AutoCorrelation", Out("SerializeRaw", 1)}));

    // Nothing chosen, or a selected recording without data: no run.
    tool.choice.reset();
    Dialog::OnToolCorrelation(tool);
    // The choice is valid again, so the selected recording without data is the sole reason why no
    // run follows.
    tool.choice = 0;
    tool.selected = 6;
    Dialog::OnToolCorrelation(tool);
    EXPECT_EQ(tool.runs.size(), 2u);
}

TEST_F(MorlapToolsTest, CorrelationWithoutAProgressChannelAddsTheResultsHere)
{
    TakeProgressName();
    // Both recordings share the rate of 8000 Hz, which makes them partners, but one is stereo and
    // the other mono.
    tool.recordings = {Recording(1, 8000, true, 2), Recording(4, 8000)};
    tool.selected = 1;
    tool.choice = 4;
    using Channel = WaveUtil::CWaveFileEx::Channel;
    const double pulse0[] = {1, 0, 0, 0}, pulse1[] = {0, 1, 0, 0};
    const Channel first(pulse0, pulse0 + 4), second(pulse1, pulse1 + 4);
    // Without a progress channel the command needs the samples themselves, so both recordings get
    // an entry that GetDataSamples can find.
    ASSERT_TRUE(tool.samples[1].SetFloatChannels({first, second}, 8000));
    ASSERT_TRUE(tool.samples[4].SetFloatChannels({second}, 8000));
    Dialog::OnToolCorrelation(tool);
    EXPECT_TRUE(tool.runs.empty());
    ASSERT_EQ(tool.added.size(), 2u);
    EXPECT_EQ(tool.added[0].name, L"<相互相関関数 1+4>");
    EXPECT_FALSE(tool.added[0].select);
    EXPECT_EQ(tool.added[1].name, L"<相互相関関数 1-4>");
    // Of the two results the second is added as selected, so the selection ends on the last one.
    EXPECT_TRUE(tool.added[1].select);
    // The mono partner does not reduce the result: it has the two channels of the selected
    // recording.
    EXPECT_EQ(tool.added[1].wave.channels.size(), 2u);

    tool.choice = 1;
    tool.addSucceeds = false;
    Dialog::OnToolCorrelation(tool);
    // The refused result is recorded as well, which makes three entries; the refusal shows in
    // message 21.
    ASSERT_EQ(tool.added.size(), 3u);
    EXPECT_EQ(tool.added[2].name, L"<自己相関関数 1>");
    EXPECT_EQ(tool.messages, std::vector<UINT>{21});
}

// A data list that keeps the results the run loads.
struct ResultList : Utils::IEditJobData {
    bool SelectInput(std::uint64_t, std::string&, Utils::PcmBlockHeader&, Utils::ByteSegment&,
                     Utils::ByteSegment&) override
    {
        // A test signal is generated from numbers and loads no recording, so its job needs no
        // input from here.
        return false;
    }
    std::uint64_t LoadWaveIntoList(const std::string&, const std::string& dataName, bool,
                                   Utils::CSharedMemory* block) override
    {
        if (!block || !block->GetData())
            return 0;
        // The lock is taken after the null check, since it needs the block, and is held until the
        // samples have been copied out.
        Utils::CSharedMemory::Lock lock(*block);
        const unsigned char* pcm = nullptr;
        std::uint32_t bytes = 0;
        if (!Utils::PcmBlock::Read(*block, header, pcm, bytes))
            return 0;
        name = dataName;
        // The samples are copied because the block belongs to the caller and is not kept here.
        samples.assign(pcm, pcm + bytes);
        return 1;
    }
    Utils::PcmBlockHeader header{};
    std::string name;
    std::vector<unsigned char> samples;
};

TEST_F(MorlapToolsTest, TestSignalMadeByTheRealMorlapHasTheRightSamples)
{
    ResultList results;
    FakeProgress progress;
    Utils::EditJobReport report;
    // The hook runs inside OnToolSineWave, right after the run was recorded, so the job is still
    // filled for it. It captures the locals by reference and leaves its outcome in report.
    tool.onRun = [&] {
        report =
            Utils::RunEditJob(tool.job, results, progress, false, GenericUtility::WideToUtf8(tool.runs.back().name1));
    };
    Dialog::CSineWaveDlg dialog(&owner);
    platform::ui::SetDialogDriver([&](CDialog& d) {
        Choose(d, 1201, 0); // 8000 Hz
        Choose(d, 1200, 1); // stereo
        Type(d, 1189, L"1000");
        Type(d, 1197, L"0.01");
        Click(d, IDOK);
    });
    Dialog::OnToolSineWave(tool, dialog);
    ASSERT_EQ(report.result, Utils::ToolRunResult::Succeeded) << report.message;
    EXPECT_EQ(results.name, "<正弦波 1000Hz>");
    EXPECT_EQ(results.header.channels, 2);
    EXPECT_EQ(std::uint32_t(results.header.samplesPerSec), 8000u);
    EXPECT_EQ(int(results.header.bitsPerSample), 16);
    // 0.01 s at 8000 Hz are 80 frames, with 2 channels of 2 bytes each: 320 bytes. The loop below
    // relies on this size, hence the assertion that stops the test.
    ASSERT_EQ(results.samples.size(), 80u * 2 * 2);
    for (std::size_t i = 0; i < 80; ++i) {
        const double expected = std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 8000);
        for (std::size_t c = 0; c < 2; ++c) {
            // The channels are interleaved. Frame 3, channel 1 is sample 3 * 2 + 1 = 7 and starts
            // at byte 14.
            const std::size_t at = (i * 2 + c) * 2;
            // The low byte comes first. The cast to 16 bits restores the sign: bytes 0x00 and 0x80
            // combine to 32768 and become -32768.
            const auto v = static_cast<std::int16_t>(results.samples[at] | (results.samples[at + 1] << 8));
            // Two steps of tolerance leave room for rounding and for the positive peak, as 16 bits
            // reach 32767 and not 32768.
            EXPECT_NEAR(v / 32768.0, expected, 2.0 / 32768) << i << " " << c;
        }
    }
}

} // namespace
