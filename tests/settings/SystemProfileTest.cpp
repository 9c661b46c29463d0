/*
 * Checks the settings record on its way through the INI file: what a save writes and in which
 * order, what a load accepts, clamps or ignores, and which fields the comparison covers. Tests on
 * SettingsTest put text on disk, load it into the process-wide current record and look at fields
 * or at the bytes of the next save; LoadCases runs tables of such texts. The hidden profile
 * decides whether hidden keys are read and written, and outside the System section the current
 * record's switch counts, not that of the record being loaded. The encoder tests call static
 * helpers without a file.
 */
#include "SettingsFixture.h"

#include "Settings/CommandInfo.h"
#include "common/DSP/WaveFormat.h"
#include "platform/core/Profile.h"

#include <climits>
#include <cmath>
#include <functional>

using namespace settings_test;
using P = CSystemProfile;

namespace {

// The command table is fixed for the process at its first use; build it here
// with the hidden profile off so every test sees the same 40 rows.
const bool g_tableBuilt = [] {
    // Loads that turn the hidden profile on later do not add rows to this table, so command 33203
    // stays absent and the count of 40 holds whatever order the tests run in.
    CCommandInfoTable::Get();
    return true;
}();

// Builds the expected section from the command table itself, so its rows follow the table's order
// and a new command needs no edit here. A command without a shortcut still gets its key with an
// empty value; the two ids below are the ones that have a default shortcut.
std::string AcceleratorSection()
{
    std::string s = "[Accelerator]\n";
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        s += c.Key + "=";
        if (c.Id == 57601)
            s += "Ctrl+O";
        if (c.Id == 57604)
            s += "Ctrl+S";
        s += "\n";
    }
    return s;
}

// Every non-hidden key of a fresh record, in the order the sections write them.
std::string FreshFile()
{
    // Several values come from the pinned environment or are derived. The sonograph's 1600 x 900
    // is the third entry of kScreens. The block size is 2048 / 44.1 = 46.4399092970522 ms less
    // 1e-8, printed with 15 significant digits, and the interval is its whole part, 46.
    // MaxFrequency is INT_MAX, which stands for no limit set in the file. There is no [Play]
    // section, because a save does not write the play device.
    return "[System]\nVersion=3.0\nFileDialogLastVisited=\nOperationIndicate=0\nOperationRange=1\n"
           "OperationMove=2\nOperationZoom=3\n\n"
           "[ToolBar]\nFile=FileOpen|FileSaveAs\nEdit=EditRange|EditMove|EditZoom\nView=\n"
           "Sound=SoundPlay|SoundPause|SoundStop|SoundRecord\nTool=\nHelp=\n\n" +
           AcceleratorSection() +
           "\n[Capture]\nCaptureDevice=\nChannels=2\nSamplesPerSec=44100\nBitsPerSample=16\nFFTLine=2048\n"
           "OverlapRatio=0\nInterval=46\nFFTBlockSize=46.4399092870522\n\n"
           "[Record]\nLimitTime=No\nStopOnOverTimeLimit=No\nMaxTime=10000\nDuplicateUnSavedData=No\n"
           "WaitForTriggered=No\nThresholdToTrigger=0\nPreTriggerTime=0\n\n"
           "[LevelMeter]\nValueScale=Logarithmic\nMinValue=0.001\nDeactivateAfterRecording=Yes\n"
           "ResetOnRecording=Yes\nAutoStopRecording=No\nStopRecordingThreshold=0.01\nPeakLevelAcceleration=1\n\n"
           "[Analysis]\nFFTLine=2048\nOverlapRatio=0\nInterval=46\nFFTBlockSize=46.4399092870522\n"
           "WindowFunction=Hanning\nStereoOperation=Average\n\n"
           "[TimeGraph]\nMode=Graph\nMaxValue=1\n\n"
           "[FrequencyGraph]\nMode=Amplitude\nValueScale=Logarithmic\nFrequencyScale=Logarithmic\nMinValue=1e-05\n"
           "MaxValue=0.1\nMinFrequency=20\nMaxFrequency=2147483647\nPeakLevelAcceleration=1\nLimitTime=Yes\n"
           "MaxTime=20000\n\n"
           "[Sonograph]\nWidth=1600\nHeight=900\nAutoAdjustBufferSize=Yes\nWidthPerData=5\nValueScale=Logarithmic\n"
           "FrequencyScale=Logarithmic\nDisplay=Color2\nMinValue=0.0001\nMaxValue=0.1\nLimitTime=Yes\nMaxTime=20000\n"
           "DisplayOnTimeLimited=Yes\nDisplaySizeOnTimeLimited=0\nLookAheadSizeOnTimeLimited=0\n\n"
           "[View]\nTimeGraphHeight=-1\nFrequencyGraphHeight=-1\nSonographHeight=-1\nDialogMode=Normal\n"
           "DialogRect=0,0,0,0\nOptionDlg=No\nOptionDlgRect=0,0,0,0\nViewSettingDlg=No\n"
           "ViewSettingDlgRect=0,0,0,0\nLevelMeterDlg=No\nLevelMeterDlgRect=0,0,0,0\n"
           "TimeGraph=Yes\nTimeGraphScale=Yes\nTimeGraphGrid=Yes\nFrequencyGraph=Yes\nFrequencyGraphScale=Yes\n"
           "FrequencyGraphGrid=Yes\nSonograph=Yes\nSonographScale=Yes\nSonographGrid=Yes\n";
}

// Ends inside [System], so a test can append more System keys directly and open other sections
// after them. Version=3.0 is there to keep the migration of older files from changing the
// sonograph values.
const char* kHiddenOn = "[System]\nEnableHiddenProfile=Yes\nVersion=3.0\n";

} // namespace

TEST_F(SettingsTest, FreshRunWritesEveryVisibleKeyInOrderAndReadsItBack)
{
    // The folder is new and holds no INI file yet, so the save creates it and the text compared
    // below comes from this save alone.
    CSystemProfile p;
    ASSERT_TRUE(p.Save(P::kAll));
    EXPECT_EQ(Read(), FreshFile());
    EXPECT_EQ(CCommandInfoTable::Get().size(), 40u);

    // Reading it back gives the defaults, and saving again changes nothing.
    CSystemProfile& back = LoadCurrent(Read());
    EXPECT_TRUE(back.IsEqual(CSystemProfile::GetDefault()));
    // IsEqual() leaves the View part out, so the dialog mode, read back from the name Normal,
    // needs its own check.
    EXPECT_EQ(back.View.DialogMode, 1);
    // This save goes over an existing file, where keys are replaced in place. Equal bytes show
    // that it neither adds a key twice nor moves one.
    ASSERT_TRUE(back.Save(P::kAll));
    EXPECT_EQ(Read(), FreshFile());
}

TEST_F(SettingsTest, SaveKeepsUnknownKeysSectionsAndComments)
{
    // FFTWindowRatio and DialogLeft are keys of older files that a save removes, while MyOwnKey
    // and the whole RecentFileList section are unknown to the record and have to stay.
    Write("; my notes\n[RecentFileList]\nFile1=/music/a.wav\n\n[Capture]\nMyOwnKey=1\nFFTWindowRatio=2\n"
          "[View]\nDialogLeft=1\n");
    CSystemProfile p;
    ASSERT_TRUE(p.Save(P::kAll));
    const std::string text = Read();
    // rfind() with position 0 can match at the very start only, so this is a test for a prefix:
    // the comment and the foreign section are still first in the file.
    EXPECT_EQ(text.rfind("; my notes\n[RecentFileList]\nFile1=/music/a.wav\n", 0), 0u);
    // Keys the section did not have yet go behind those already there, so the user's own key stays
    // on top of CaptureDevice.
    EXPECT_NE(text.find("[Capture]\nMyOwnKey=1\nCaptureDevice="), std::string::npos);
    EXPECT_EQ(text.find("FFTWindowRatio"), std::string::npos); // deleted at every save
    EXPECT_EQ(text.find("DialogLeft"), std::string::npos);
}

TEST_F(SettingsTest, SaveReportsAFileThatCannotBeWritten)
{
    CSystemProfile p;
    // The folder "missing" does not exist and the save does not create it, so opening the file
    // fails and Save() has to say so in its result.
    EXPECT_FALSE(p.Save(P::kAll, (dir / "missing" / "x.ini").c_str()));
    // The name is put back after the switch.
    EXPECT_EQ(CSystemProfile::GetProfileFileName(), ini.string());
    CSystemProfile::SetProfileFileName("");
    EXPECT_FALSE(p.Save(P::kAll)); // no profile file at all
}

// A run that may not write its settings file (it could not read it) writes
// nothing to it on the way either; a copy saved to a file the user names is
// written as always.
TEST_F(SettingsTest, AProfileThatMayNotBeWrittenIsNeverWritten)
{
    // 1234 differs from the default of 10000 held by the record, so a write of the Record section
    // would show in the text compared below.
    const std::string before = "[Record]\nMaxTime=1234\n";
    Write(before);
    CSystemProfile p;
    CSystemProfile::SetProfileWritable(false);
    // The three flag sets are tried one by one because a save may write its groups separately; a
    // refusal for kAll alone would not show that the smaller groups are refused too.
    for (const int flags : {P::kSections, P::kViewGraphFlags, P::kAll})
        EXPECT_FALSE(p.Save(flags)) << flags;
    EXPECT_EQ(Read(), before);
    // The writable flag belongs to the profile's own file. A path passed to Save() is another
    // file, so this save succeeds while the flag is still off, and the profile must be unchanged
    // afterwards.
    const auto copy = dir / "copy.ini";
    EXPECT_TRUE(p.Save(P::kSections, copy.c_str()));
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(Read(), before);
    // The same record with the same flags is now written, which shows that the flag alone caused
    // the refusals above.
    CSystemProfile::SetProfileWritable(true);
    EXPECT_TRUE(p.Save(P::kSections));
    EXPECT_NE(Read().find("MaxTime=10000"), std::string::npos);
}

// One INI text, loaded at start-up into fresh current settings, and what the
// record holds afterwards.
struct LoadCase {
    // Shown by SCOPED_TRACE with a failure, since the line number of a check alone would not tell
    // which text had been loaded.
    const char* name;
    std::string ini;
    // Gets the current record right after the load. It returns void, which the ASSERT_ macros
    // need; a failed one leaves this check only, and the next row still runs.
    std::function<void(const CSystemProfile&)> check;
};

class LoadCases : public SettingsTest {
protected:
    // Runs the rows one after another on the one current record. LoadCurrent() rewrites the file
    // and starts from a fresh record each time, so no row depends on the one before it, and a key
    // missing from the text shows the default.
    void Run(const std::vector<LoadCase>& cases)
    {
        for (const LoadCase& c : cases) {
            SCOPED_TRACE(c.name);
            c.check(LoadCurrent(c.ini));
        }
    }
};

TEST_F(LoadCases, System)
{
    // Hidden keys in these rows are read only when the text starts with kHiddenOn. Out-of-range
    // numbers move to the nearest bound instead of being rejected, and text that is no known value
    // for a boolean leaves the default.
    Run({
        {"hidden keys read with the hidden profile",
         std::string(kHiddenOn) + "Resource=en\nSnappingThreshold=80\nHitTestResolution=0\nHitTestMaxSize=abc\n",
         [](const P& p) {
             EXPECT_TRUE(p.System.EnableHiddenProfile);
             EXPECT_EQ(p.System.GetResource(), "en");
             // The threshold is bound to 0..50, so 80 ends at 50. The resolution has a lower bound
             // of 0.05, which catches the 0 in the text, and "abc" ends at 1, the lower bound of
             // the size.
             EXPECT_EQ(p.System.SnappingThreshold, 50);
             EXPECT_EQ(p.System.HitTestResolution, 0.05);
             EXPECT_EQ(p.System.HitTestMaxSize, 1);
         }},
        {"hidden keys ignored without it", "[System]\nEnableHiddenProfile=No\nResource=en\nSnappingThreshold=3\n",
         [](const P& p) {
             // The threshold of 3 lies within the allowed range, so finding the default 15 shows
             // that the key was not read at all, rather than read and clamped.
             EXPECT_EQ(p.System.GetResource(), "");
             EXPECT_EQ(p.System.SnappingThreshold, 15);
         }},
        {"NaN and negative values end at the lower bound",
         std::string(kHiddenOn) + "HitTestMaxSize=nan\nHitTestResolution=-inf\nSnappingThreshold=-4\n",
         [](const P& p) {
             // NaN compares false with any number, so a clamp made of plain comparisons could let
             // it through; the result has to be the lower bound, as for -inf.
             EXPECT_EQ(p.System.HitTestMaxSize, 1);
             EXPECT_EQ(p.System.HitTestResolution, 0.05);
             EXPECT_EQ(p.System.SnappingThreshold, 0);
         }},
        {"booleans are exactly Yes or No", std::string(kHiddenOn) + "EnableMultiThread=no\nEnableToolHelp=No\n",
         [](const P& p) {
             // "no" in lower case is not a known value, so the default Yes stays. The exact "No"
             // on the next key is taken.
             EXPECT_TRUE(p.System.EnableMultiThread);
             EXPECT_FALSE(p.System.EnableToolHelp);
         }},
        {"repeated mouse combinations", "[System]\nOperationRange=2\nOperationMove=2\nOperationZoom=2\n",
         [](const P& p) {
             // All three keys hold 2. Range comes first and keeps it; Move then takes the lowest
             // free value, 1, and Zoom gets the remaining 3.
             EXPECT_EQ(p.System.OperationRange, 2);
             EXPECT_EQ(p.System.OperationMove, 1);
             EXPECT_EQ(p.System.OperationZoom, 3);
         }},
        {"invalid combination and bit 31",
         "[System]\nOperationIndicate=-2147483641\nOperationRange=1\nOperationMove=-2147483646\nOperationZoom=5\n",
         [](const P& p) {
             // -2147483641 is INT_MIN + 7. The low part 7 is no valid combination and becomes 0,
             // while bit 31 stays. For Move, INT_MIN + 2 loses bit 31 and keeps 2, and Zoom's 5 is
             // invalid and gets the value still free, 3.
             EXPECT_EQ(p.System.OperationIndicate, INT_MIN); // bit 31 alone
             EXPECT_EQ(p.System.OperationRange, 1);
             EXPECT_EQ(p.System.OperationMove, 2); // bit 31 cleared
             EXPECT_EQ(p.System.OperationZoom, 3);
         }},
        {"bit 31 survives a repair", "[System]\nOperationRange=-2147483648\nOperationMove=1\nOperationZoom=1\n",
         [](const P& p) {
             // The low part of Range is 0 and needs a repair. Move holds a valid 1, so Range takes
             // 2 and keeps its bit 31; Zoom repeats Move's 1 and gets 3.
             EXPECT_EQ(p.System.OperationRange, INT_MIN | 2);
             EXPECT_EQ(p.System.OperationMove, 1);
             EXPECT_EQ(p.System.OperationZoom, 3);
         }},
        {"folder gets its separator", "[System]\nFileDialogLastVisited=/home/u/music\n",
         [](const P& p) { EXPECT_EQ(p.System.GetFileDialogLastVisited(), "/home/u/music/"); }},
    });
}

TEST_F(LoadCases, ToolBarAndAccelerator)
{
    // A group's key in [ToolBar] replaces the buttons of that group, and a group without a key
    // keeps what it had. In [Accelerator] a key that is present replaces the command's shortcut
    // even if its value binds nothing. GetCommands() returns the ids in ascending order, not in
    // the order of the text.
    Run({
        {"commands without the tool-bar flag never enter",
         "[ToolBar]\nFile=FileExit|FileOpen\nEdit=EditRangeX\nSound=\n",
         [](const P& p) { EXPECT_EQ(p.ToolBar.GetCommands(), (std::vector<int>{57601})); }},
        {"keys in any order, other groups' keys ignored",
         "[ToolBar]\nFile=\nEdit=\nView=ViewLevelMeter|SoundPlay|ViewOption\nSound=\n",
         [](const P& p) {
             // SoundPlay belongs to the Sound group and is dropped from the View key. The empty
             // File, Edit and Sound keys are needed to clear the default buttons, which would
             // otherwise be in the result.
             EXPECT_EQ(p.ToolBar.GetCommands(), (std::vector<int>{33201, 33202}));
         }},
        {"missing groups keep the current buttons", "[ToolBar]\nFile=FileClose\n",
         [](const P& p) {
             // File=FileClose replaces both default File buttons, FileOpen and FileSaveAs. Edit
             // and Sound have no key and keep their three and four buttons, which makes eight with
             // 57602 last because its id is the highest.
             EXPECT_EQ(p.ToolBar.GetCommands(),
                       (std::vector<int>{33105, 33106, 33107, 33301, 33302, 33303, 33304, 57602}));
         }},
        {"an empty value removes the default shortcut", "[Accelerator]\nFileOpen=\n",
         [](const P& p) {
             // The key for FileOpen is present but empty, so its Ctrl+O goes. FileSaveAs has no
             // key in the text and keeps its default.
             EXPECT_TRUE(p.Accelerators.GetByCommand(57601).empty());
             ASSERT_EQ(p.Accelerators.GetByCommand(57604).size(), 1u);
         }},
        {"text that does not parse or shows nothing binds nothing",
         "[Accelerator]\nFileOpen=ctrl+O\nFileSaveAs=Ctrl\nFileClose=Ctrl+a\nSoundPlay=SPACE\n",
         [](const P& p) {
             // Modifiers and keys are matched by case: "ctrl+O" and "Ctrl+a" both fail, and "Ctrl"
             // names no key. The first two commands also lose their defaults, since their keys are
             // present in the file. SPACE alone is a full shortcut without a modifier.
             EXPECT_TRUE(p.Accelerators.GetByCommand(57601).empty());
             EXPECT_TRUE(p.Accelerators.GetByCommand(57604).empty());
             EXPECT_TRUE(p.Accelerators.GetByCommand(57602).empty());
             ASSERT_EQ(p.Accelerators.GetByCommand(33301).size(), 1u);
             EXPECT_EQ(p.Accelerators.GetByCommand(33301)[0].key, VK_SPACE);
         }},
        {"the later command keeps a shared shortcut", "[Accelerator]\nFileOpen=Ctrl+K\nFileClose=Ctrl+K\n",
         [](const P& p) {
             // A shortcut belongs to one command at a time. Setting Ctrl+K for FileClose takes it
             // away from FileOpen, whose default Ctrl+O was already replaced, so FileOpen is left
             // with none.
             EXPECT_TRUE(p.Accelerators.GetByCommand(57601).empty());
             ASSERT_EQ(p.Accelerators.GetEntries().size(), 2u); // Ctrl+K and the default Ctrl+S
             EXPECT_EQ(p.Accelerators.GetByCommand(57602).size(), 1u);
         }},
    });
}

TEST_F(LoadCases, CaptureRecordPlayLevelMeterAnalysis)
{
    // The text form of kKnownCapture: the first two of its eight trailing bytes form the fourth
    // group, 0102, and the other six form the last one.
    const std::string known = "{11111111-2222-3333-0102-030405060708}";
    Run({
        {"known capture device kept", "[Capture]\nCaptureDevice=" + known + "\n",
         [](const P& p) { EXPECT_EQ(p.Capture.CaptureDevice, kKnownCapture); }},
        {"garbage and unknown devices become the default device",
         "[Capture]\nCaptureDevice=garbage\n[Play]\nPlayDevice={00000000-0000-0000-0000-000000000001}\n",
         [](const P& p) {
             // The play device text is a well-formed GUID, but the pinned lookup does not know it.
             // An unparsable text and an unknown device thus end the same way, at GUID_NULL, which
             // means the default device. PlayDevice is read here without the hidden profile.
             EXPECT_EQ(p.Capture.CaptureDevice, GUID_NULL);
             EXPECT_EQ(p.Play.PlayDevice, GUID_NULL);
         }},
        {"known play device kept", "[Play]\nPlayDevice={AAAAAAAA-BBBB-CCCC-0807-060504030201}\n",
         [](const P& p) { EXPECT_EQ(p.Play.PlayDevice, kKnownPlay); }},
        {"unsupported rate alone falls back", "[Capture]\nChannels=1\nSamplesPerSec=44000\nBitsPerSample=8\n",
         [](const P& p) {
             // An unsupported rate goes to 8000 and not back to the default of 44100, and the
             // other two parts of the format stay as read. In the next row the same holds for
             // channels and bits, which go to 1 and 8 while 96000 is kept.
             EXPECT_EQ(p.Capture.Format.nChannels, 1);
             EXPECT_EQ(p.Capture.Format.nSamplesPerSec, 8000u);
             EXPECT_EQ(p.Capture.Format.wBitsPerSample, 8);
         }},
        {"unsupported channels and bits", "[Capture]\nChannels=3\nSamplesPerSec=96000\nBitsPerSample=24\n",
         [](const P& p) { EXPECT_TRUE(DSP::IsSameWaveFormat(p.Capture.Format, DSP::MakeWaveFormat(1, 96000, 8))); }},
        {"float capture", "[Capture]\nBitsPerSample=32\n",
         [](const P& p) {
             // 32 bits select the float format tag. Channels has no key here and stays at 2, so
             // one block takes 2 x 4 = 8 bytes.
             EXPECT_EQ(p.Capture.Format.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
             EXPECT_EQ(p.Capture.Format.nBlockAlign, 8);
         }},
        {"FFT length rounded up to a power of two", "[Analysis]\nFFTLine=3000\n",
         [](const P& p) {
             // 3000 lies between 2048 and 4096 and goes up to the larger one. [Capture] is not in
             // the text; its length comes from Analysis after the load.
             EXPECT_EQ(p.Analysis.FFTLine, 4096);
             EXPECT_EQ(p.Capture.FFTLine, 4096);
         }},
        {"FFT length clamps", "[Analysis]\nFFTLine=100\n[Capture]\nFFTLine=100000\n",
         [](const P& p) {
             EXPECT_EQ(p.Analysis.FFTLine, 256);
             EXPECT_EQ(p.Capture.FFTLine, 256); // follows Analysis
         }},
        {"capture follows analysis", "[Analysis]\nFFTLine=8192\nOverlapRatio=0.5\n[Capture]\nFFTLine=1024\n",
         [](const P& p) {
             // The 1024 in [Capture] is overwritten. Length, overlap and interval go together, so
             // that both parts describe the same FFT step.
             EXPECT_EQ(p.Capture.FFTLine, 8192);
             EXPECT_EQ(p.Capture.OverlapRatio, 0.5);
             EXPECT_EQ(p.Capture.Interval, p.Analysis.Interval);
         }},
        {"overlap clamps", "[Analysis]\nOverlapRatio=1\n",
         [](const P& p) { EXPECT_EQ(p.Analysis.OverlapRatio, 0.99); }},
        {"negative and NaN overlap", "[Analysis]\nOverlapRatio=-0.5\n[Capture]\nOverlapRatio=nan\n",
         [](const P& p) {
             // Analysis clamps -0.5 to 0. Capture ends at 0 as well, and its NaN must not remain
             // in the record.
             EXPECT_EQ(p.Analysis.OverlapRatio, 0);
             EXPECT_EQ(p.Capture.OverlapRatio, 0);
         }},
        {"older keys Interval and FFTBlockSize", "[Analysis]\nInterval=23\nFFTBlockSize=46.44\n",
         [](const P& p) {
             // Without FFTLine and OverlapRatio the pair is derived from the older keys: a block
             // of 46.44 ms at 44.1 samples per ms is about 2048 samples, and a step of 23 ms
             // leaves an overlap of 1 - 23 / 46.44, about 0.505.
             EXPECT_EQ(p.Analysis.FFTLine, 2048);
             EXPECT_NEAR(p.Analysis.OverlapRatio, 1 - 23 / 46.44, 1e-12);
         }},
        {"older keys Interval and FFTWindowRatio", "[Analysis]\nInterval=10\nFFTWindowRatio=4.644\n",
         [](const P& p) {
             // The ratio is block length over interval, so 10 ms x 4.644 gives the same block of
             // 46.44 ms, and the overlap is 1 - 10 / 46.44, about 0.785.
             EXPECT_EQ(p.Analysis.FFTLine, 2048);
             EXPECT_NEAR(p.Analysis.OverlapRatio, 1 - 10 / 46.44, 1e-12);
         }},
        {"names are exact", "[Analysis]\nWindowFunction=blackman\nStereoOperation=Left\n",
         [](const P& p) {
             EXPECT_EQ(p.Analysis.WindowFunction, 1);
             EXPECT_EQ(p.Analysis.StereoOperation, 2);
         }},
        {"known names",
         "[Analysis]\nWindowFunction=FlatTop\nStereoOperation=Difference\n[LevelMeter]\nValueScale=Linear\n",
         [](const P& p) {
             EXPECT_EQ(p.Analysis.WindowFunction, 4);
             EXPECT_EQ(p.Analysis.StereoOperation, 3);
             EXPECT_EQ(p.LevelMeter.ValueScale, 1);
         }},
        {"record clamps",
         "[Record]\nMaxTime=500\nPreTriggerTime=12.5\nThresholdToTrigger=-1\nDiscardTimeOnStartCapturing=-3\n",
         [](const P& p) {
             // The bounds seen here are at least 1000 for MaxTime, at most 10 for PreTriggerTime
             // and at least 0 for the threshold.
             EXPECT_EQ(p.Record.MaxTime, 1000);
             EXPECT_EQ(p.Record.PreTriggerTime, 10);
             EXPECT_EQ(p.Record.ThresholdToTrigger, 0);
             EXPECT_EQ(p.Record.DiscardTimeOnStartCapturing, 10); // hidden: not read
         }},
        {"hidden record and capture keys",
         std::string(kHiddenOn) + "[Record]\nDiscardTimeOnStartCapturing=-3\n[Capture]\nWarnOverRange=yes\n"
                                  "OverRangeThreshold=2\nDisplayUpdateRatio=500\n",
         [](const P& p) {
             // With the hidden profile on, the same -3 as in the row above is read and clamped to
             // 0 instead of being ignored. The text puts [System] first, and the switch it sets
             // also covers the hidden keys of the later sections.
             EXPECT_EQ(p.Record.DiscardTimeOnStartCapturing, 0);
             EXPECT_FALSE(p.Capture.WarnOverRange); // "yes" keeps the value
             EXPECT_EQ(p.Capture.OverRangeThreshold, 1);
             EXPECT_EQ(p.Capture.DisplayUpdateRatio, 100);
         }},
        {"level meter clamps", "[LevelMeter]\nMinValue=1\nStopRecordingThreshold=3\nPeakLevelAcceleration=-1\n",
         [](const P& p) {
             EXPECT_EQ(p.LevelMeter.MinValue, 0.1);
             EXPECT_EQ(p.LevelMeter.StopRecordingThreshold, 1);
             EXPECT_EQ(p.LevelMeter.PeakLevelAcceleration, 0);
         }},
    });
}

TEST_F(LoadCases, GraphsAndView)
{
    Run({
        {"frequency range crossed",
         "[FrequencyGraph]\nMinValue=0.5\nMaxValue=0.2\nMinFrequency=5000\nMaxFrequency=100\n",
         [](const P& p) {
             // When the limits cross, the maximum stays and the minimum moves to just below it:
             // 0.2 - 1e-8 for the value and 100 - 1 = 99 for the frequency. This keeps the minimum
             // strictly below the maximum.
             EXPECT_EQ(p.FrequencyGraph.MinValue, 0.2 - 1e-8);
             EXPECT_DOUBLE_EQ(p.FrequencyGraph.MaxValue, 0.2);
             EXPECT_EQ(p.FrequencyGraph.MinFrequency, 99);
             EXPECT_EQ(p.FrequencyGraph.MaxFrequency, 100);
         }},
        {"zero range", "[FrequencyGraph]\nMinValue=0\nMaxValue=0\n",
         [](const P& p) {
             // Both limits are 0 in the text. The maximum is raised to 2e-8 so that the minimum,
             // one gap of 1e-8 lower, is still above zero.
             EXPECT_EQ(p.FrequencyGraph.MinValue, 1e-8);
             EXPECT_EQ(p.FrequencyGraph.MaxValue, 2e-8);
         }},
        {"lowest MaxFrequency does not overflow", "[FrequencyGraph]\nMaxFrequency=-2147483648\n",
         [](const P& p) {
             // The maximum is raised to 2 before the minimum is derived as one less. Taking 1 from
             // INT_MIN first would overflow a signed int. The default minimum of 20 then lies
             // above the maximum and drops to 1.
             EXPECT_EQ(p.FrequencyGraph.MinFrequency, 1);
             EXPECT_EQ(p.FrequencyGraph.MaxFrequency, 2);
         }},
        {"MaxFrequency absent", "[FrequencyGraph]\nMinFrequency=30\n",
         [](const P& p) { EXPECT_EQ(p.FrequencyGraph.MaxFrequency, INT_MAX); }},
        {"graph names",
         "[TimeGraph]\nMode=GraphCursor\nMaxValue=20000\n[FrequencyGraph]\nMode=RealImaginary\nFrequencyScale=Pitch\n",
         [](const P& p) {
             EXPECT_EQ(p.TimeGraph.Mode, 1);
             EXPECT_EQ(p.TimeGraph.MaxValue, 10000);
             EXPECT_EQ(p.FrequencyGraph.Mode, 2);
             EXPECT_EQ(p.FrequencyGraph.FrequencyScale, 2);
         }},
        {"hidden graph keys",
         std::string(kHiddenOn) + "[TimeGraph]\nSamplingParameter=9999\nAutoRangeMargin=-1\n"
                                  "[FrequencyGraph]\nAutoRangeDiscardUpper=0.9\nAutoRangeSignificantDigits=0\n",
         [](const P& p) {
             // Each of these four values lies outside its range and ends at the nearer bound. The
             // margin may be negative, down to -0.45, while the number of digits has to be at
             // least 1.
             EXPECT_EQ(p.TimeGraph.SamplingParameter, 9128);
             EXPECT_EQ(p.TimeGraph.AutoRangeMargin, -0.45);
             EXPECT_EQ(p.FrequencyGraph.AutoRangeDiscardUpper, 0.45);
             EXPECT_EQ(p.FrequencyGraph.AutoRangeSignificantDigits, 1);
         }},
        {"sonograph sizes", "[Sonograph]\nWidth=5\nHeight=100000\nWidthPerData=0\n",
         [](const P& p) {
             // Width has a lower bound of 10 and WidthPerData one of 1. The upper bounds depend on
             // the pinned screens, so these numbers change with kScreens.
             EXPECT_EQ(p.Sonograph.Width, 10);
             EXPECT_EQ(p.Sonograph.Height, 1800); // twice the largest monitor's height
             EXPECT_EQ(p.Sonograph.WidthPerData, 1);
         }},
        {"sonograph width bound by the screen", "[Sonograph]\nWidth=100000\n",
         [](const P& p) { EXPECT_EQ(p.Sonograph.Width, 1600); }},
        {"height ratio and size criterion (hidden)",
         std::string(kHiddenOn) + "[Sonograph]\nHeight=100000\nWidth=100000\nMaxHeightRatio=3\nSizeCriterion=Desktop\n",
         [](const P& p) {
             // Desktop selects the first screen, 1000 x 700, and the ratio of 3 allows a height of
             // 3 x 700 = 2100. Both keys stand after Height and Width in the text, so the sizes
             // have to be clamped with the criterion and ratio as read, not with the defaults.
             EXPECT_EQ(p.Sonograph.Height, 2100);
             EXPECT_EQ(p.Sonograph.Width, 1000);
         }},
        {"migration of files before version 3",
         "[System]\nVersion=2.5\n[Sonograph]\nDisplay=Color\nDisplaySizeOnTimeLimited=1\n",
         [](const P& p) {
             // In a file older than version 3, the name Color ends as display 1, where a newer
             // file gives 0, and a DisplaySizeOnTimeLimited of 1 is turned into 0. The next row
             // loads the same section with Version=3.0 and keeps both values.
             EXPECT_EQ(p.Sonograph.Display, 1);
             EXPECT_EQ(p.Sonograph.DisplaySizeOnTimeLimited, 0);
         }},
        {"no migration from version 3",
         "[System]\nVersion=3.0\n[Sonograph]\nDisplay=Color\nDisplaySizeOnTimeLimited=1\n",
         [](const P& p) {
             EXPECT_EQ(p.Sonograph.Display, 0);
             EXPECT_EQ(p.Sonograph.DisplaySizeOnTimeLimited, 1);
         }},
        {"a file without Version is older than 3", "[Sonograph]\nDisplay=Color\n",
         [](const P& p) { EXPECT_EQ(p.Sonograph.Display, 1); }},
        {"scale follows grid without its key", "[View]\nTimeGraphGrid=No\nSonographGrid=No\nSonographScale=Yes\n",
         [](const P& p) {
             // A missing scale key takes the value of its grid key, so the time graph's scale goes
             // off with its grid. The sonograph has its own scale key, which wins over the grid,
             // and the frequency graph has neither key and keeps its default.
             EXPECT_FALSE(p.View.TimeGraphScale);
             EXPECT_TRUE(p.View.SonographScale);
             EXPECT_TRUE(p.View.FrequencyGraphScale);
         }},
        {"older rectangle keys",
         "[View]\nDialogLeft=10\nDialogTop=20\nDialogRight=810\nDialogBottom=620\nDialogMode=maximized\n",
         [](const P& p) {
             // The four separate keys fill the rectangle when DialogRect is missing. "maximized"
             // in lower case is not a known mode and leaves 1.
             EXPECT_EQ(p.View.DialogRect.left, 10);
             EXPECT_EQ(p.View.DialogRect.bottom, 620);
             EXPECT_EQ(p.View.DialogMode, 1);
         }},
        {"malformed rectangle keeps the older keys' one",
         "[View]\nDialogLeft=10\nDialogTop=20\nDialogRight=810\nDialogBottom=620\nDialogRect=1,2,3\nDialogMode="
         "Maximized\n"
         "OptionDlgRect=-5, 6,7,8\n",
         [](const P& p) {
             // DialogRect has three numbers and fails to parse, so the fallback is the rectangle
             // built from the four older keys, not an empty one. This needs the older keys to be
             // read first. A space after a comma does no harm, as the second rectangle shows.
             EXPECT_EQ(p.View.DialogRect.right, 810);
             EXPECT_EQ(p.View.DialogMode, 3);
             EXPECT_EQ(p.View.OptionDlgRect.left, -5);
             EXPECT_EQ(p.View.OptionDlgRect.top, 6);
         }},
    });
}

TEST_F(SettingsTest, OlderViewKeysAreReplacedAtTheNextSave)
{
    // The rectangle comes from the older keys at the load. The save then writes it under the one
    // new key, in the order left, top, right, bottom, and removes the four others, so a later load
    // finds one source for it.
    LoadCurrent("[View]\nDialogLeft=10\nDialogTop=20\nDialogRight=810\nDialogBottom=620\n");
    ASSERT_TRUE(Current().Save(P::kAll));
    const platform::CIniFile f(ini.string());
    EXPECT_EQ(f.Find("View", "DialogRect"), "10,20,810,620");
    for (const char* k : {"DialogLeft", "DialogTop", "DialogRight", "DialogBottom"})
        EXPECT_EQ(f.Find("View", k), std::nullopt) << k;
}

TEST_F(SettingsTest, DisplayRangeCommandAbsentWithoutHiddenProfile)
{
    ASSERT_EQ(CCommandInfoTable::Get().FindById(33203), nullptr);
    // The name is unknown to the command table, and the two sections treat that differently. A
    // tool-bar key is written again from the commands held, so the name is lost. Accelerator keys
    // are written per table row, so a key without a row is not touched.
    LoadCurrent("[ToolBar]\nView=ViewDisplayRange|ViewOption\n[Accelerator]\nViewDisplayRange=Ctrl+D\n");
    EXPECT_TRUE(Current().Accelerators.GetByCommand(33203).empty());
    ASSERT_TRUE(Current().Save(P::kSections));
    const platform::CIniFile f(ini.string());
    EXPECT_EQ(f.Find("ToolBar", "View"), "ViewOption");             // the unknown name drops out
    EXPECT_EQ(f.Find("Accelerator", "ViewDisplayRange"), "Ctrl+D"); // left as it was
}

TEST_F(SettingsTest, GroupsAreSeparate)
{
    const std::string file = "[View]\nTimeGraphHeight=300\nTimeGraph=No\n[Record]\nMaxTime=5000\n";
    // Loads everything but the geometry group. TimeGraphHeight and TimeGraph stand in the same
    // [View] section but belong to different groups, so one is skipped and the other read.
    LoadCurrent(file, P::kViewGraphFlags | P::kSections);
    EXPECT_EQ(Current().View.TimeGraphHeight, -1); // geometry untouched
    EXPECT_FALSE(Current().View.TimeGraph);
    EXPECT_EQ(Current().Record.MaxTime, 5000);

    // Whatever the flags, Capture leaves the load with Analysis' FFT keys.
    Write(file);
    CSystemProfile p;
    // The change is made in Analysis alone and Capture still has its default of 2048. The load
    // below reads geometry only, so 8192 can't come from the file: it gets to Capture from
    // Analysis at the end of the load.
    p.Analysis.SetFFTLine(8192);
    p.Analysis.Normalize();
    p.Load(P::kViewGeometry);
    EXPECT_EQ(p.Capture.FFTLine, 8192);
    EXPECT_EQ(p.Capture.Interval, p.Analysis.Interval);

    // The opposite choice of flags: the height is read, while TimeGraph=No and MaxTime=5000 are
    // skipped and leave the defaults.
    LoadCurrent(file, P::kViewGeometry);
    EXPECT_EQ(Current().View.TimeGraphHeight, 300);
    EXPECT_TRUE(Current().View.TimeGraph);
    EXPECT_EQ(Current().Record.MaxTime, 10000);

    // The file is emptied before each save, since a save keeps what is already there and an older
    // [View] section would hide the result.
    Write("");
    p = CSystemProfile();
    ASSERT_TRUE(p.Save(P::kSections));
    EXPECT_EQ(Read().find("[View]"), std::string::npos);

    Write("");
    ASSERT_TRUE(p.Save(P::kViewGraphFlags));
    // The text is compared as a whole, so this group writes its nine keys and no header of another
    // section.
    EXPECT_EQ(Read(), "[View]\nTimeGraph=Yes\nTimeGraphScale=Yes\nTimeGraphGrid=Yes\nFrequencyGraph=Yes\n"
                      "FrequencyGraphScale=Yes\nFrequencyGraphGrid=Yes\nSonograph=Yes\nSonographScale=Yes\n"
                      "SonographGrid=Yes\n");
}

TEST_F(SettingsTest, CtrlHeldTurnsTheHiddenProfileOffForOneRun)
{
    const std::string file = std::string(kHiddenOn) + "Resource=en\n[Capture]\nWarnOverRange=Yes\n";
    // Has to be set before the load, which is when the key state takes effect on the switch.
    GetPins().ctrl = true;
    LoadCurrent(file);
    EXPECT_FALSE(Current().System.EnableHiddenProfile);
    EXPECT_EQ(Current().System.GetResource(), "");
    EXPECT_FALSE(Current().Capture.WarnOverRange);
    // Saving during such a run must not cost the user the hidden settings: the hidden keys are not
    // written, so the values in the file stay although the record holds defaults.
    ASSERT_TRUE(Current().Save(P::kAll));
    const platform::CIniFile f(ini.string());
    EXPECT_EQ(f.Find("System", "EnableHiddenProfile"), "Yes"); // never written, so kept
    // This key is hidden and was not in the file, so its absence shows that the save skipped
    // hidden keys rather than writing defaults for them.
    EXPECT_EQ(f.Find("System", "EnableDebugConsole"), std::nullopt);
    EXPECT_EQ(f.Find("Capture", "WarnOverRange"), "Yes"); // not written, kept as it was

    GetPins().ctrl = false;
    // Read() returns its text before LoadCurrent() truncates the file, so this is the file as the
    // Ctrl run saved it. With the key released the switch and the hidden values are back.
    LoadCurrent(Read());
    EXPECT_TRUE(Current().System.EnableHiddenProfile);
    EXPECT_EQ(Current().System.GetResource(), "en");
    EXPECT_TRUE(Current().Capture.WarnOverRange);
}

TEST_F(SettingsTest, HiddenKeysOfACopyFollowTheCurrentSettings)
{
    Write(std::string(kHiddenOn) + "Resource=en\nEnableFFTW=Yes\n[Capture]\nWarnOverRange=Yes\n");
    // The contrast of this test needs the current record to have the switch off while the file
    // loaded into the copy turns it on.
    ASSERT_FALSE(Current().System.EnableHiddenProfile);
    CSystemProfile copy;
    copy.Load(P::kSections);
    EXPECT_EQ(copy.System.GetResource(), "en"); // System: the copy's own switch
    EXPECT_TRUE(copy.System.EnableFFTW);
    EXPECT_FALSE(copy.Capture.WarnOverRange); // others: the current settings' switch

    // Saving the copy writes its System hidden keys but never the read-only ones.
    ASSERT_TRUE(copy.Save(P::kSections, (dir / "copy.ini").c_str()));
    // The target is a new file, so a key found here was written by this save and not left over
    // from the source. EnableFFTW is read from a file but not written, though the copy holds it as
    // true.
    const platform::CIniFile f((dir / "copy.ini").string());
    EXPECT_EQ(f.Find("System", "Resource"), "en");
    EXPECT_EQ(f.Find("System", "EnableFFTW"), std::nullopt);
    EXPECT_EQ(f.Find("System", "EnableHiddenProfile"), std::nullopt);
    EXPECT_EQ(f.Find("Capture", "WarnOverRange"), std::nullopt);
    EXPECT_EQ(f.Find("Play", "PlayDevice"), std::nullopt);
}

TEST_F(SettingsTest, FileWithoutFFTKeysDerivesThemFromTheInterval)
{
    struct Case {
        int fftLine;
        double overlap;
        // The length after the load: the interval held before it is taken as the block length, 46
        // ms x 44.1 = 2028.6 samples, which goes up to 2048. An interval of 92 gives 4057.2
        // samples and goes up to 4096.
        int wantLine;
        double wantOverlap;
    } cases[] = {
        {4096, 0.5, 2048, 0}, // Interval 46 gives a block of 46 ms
        {4096, 0, 4096, 0},   // Interval 92 keeps 4096
    };
    // One text serves both rows, because the loads do not change it. The window key makes
    // [Analysis] present without any FFT key, and its value of 2 below shows that the section was
    // read.
    Write("[Analysis]\nWindowFunction=Hamming\n");
    for (const auto& c : cases) {
        CSystemProfile p;
        p.Analysis.SetFFTLine(c.fftLine);
        p.Analysis.SetOverlapRatio(c.overlap);
        // Brings the interval in line with length and overlap. The load derives the FFT values
        // from that interval, so without this step it would work from the default's.
        p.Analysis.Normalize();
        p.Load(P::kSections);
        EXPECT_EQ(p.Analysis.FFTLine, c.wantLine) << c.fftLine << "/" << c.overlap;
        EXPECT_EQ(p.Analysis.OverlapRatio, c.wantOverlap);
        EXPECT_EQ(p.Analysis.WindowFunction, 2);
    }
}

TEST(SettingsDerived, FFTStepAtTheTimingFormat)
{
    struct Case {
        int fftLine;
        double overlap;
        // The whole part of block x (1 - overlap), bound to 1..1000: 46.44 x 0.5 = 23.2 gives 23,
        // 46.44 x 0.01 = 0.46 is raised to 1, and 1486 is cut to 1000.
        int interval;
        const char* block;
        // The overlap that the whole-number interval really leaves, 1 - interval / block: 1 - 23 /
        // 46.44 = 0.5047 where 0.5 was asked for. Null means that the row does not check it.
        const char* effective;
    } cases[] = {
        {2048, 0, 46, "46.4399092870522", "0.00947265603670766"},
        {2048, 0.5, 23, "46.4399092870522", "0.504736328018354"},
        {2048, 0.99, 1, "46.4399092870522", nullptr},
        {65536, 0, 1000, "1486.07709749567", "0.327087402339222"},
    };
    for (const auto& c : cases) {
        // The record has a member of the same name as this type, and the member hides the type;
        // the word struct makes the lookup find the type.
        struct P::Analysis a;
        a.SetFFTLine(c.fftLine);
        a.SetOverlapRatio(c.overlap);
        a.Normalize();
        EXPECT_EQ(a.Interval, c.interval) << c.fftLine << "/" << c.overlap;
        EXPECT_EQ(P::FormatDouble(a.FFTBlockSize), c.block);
        if (c.effective) {
            EXPECT_EQ(P::FormatDouble(a.EffectiveOverlap), c.effective);
        }
    }
}

TEST(SettingsEncoders, ValuesAndFallbacks)
{
    EXPECT_EQ(P::FormatGuid(GUID_NULL), "");
    EXPECT_EQ(P::FormatGuid(kKnownCapture), "{11111111-2222-3333-0102-030405060708}");
    // Each text breaks the form in its own way: empty, no GUID at all, braces missing, and a last
    // group of ten digits instead of twelve.
    for (const char* bad :
         {"", "garbage", "11111111-2222-3333-0102-030405060708", "{11111111-2222-3333-0102-0304050607}"})
        EXPECT_EQ(P::ParseGuid(bad), GUID_NULL) << bad;
    EXPECT_EQ(P::ParseGuid("{11111111-2222-3333-0102-030405060708}"), kKnownCapture);

    const RECT cur{1, 2, 3, 4};
    struct RectCase {
        const char* text;
        RECT want;
    } rects[] = {
        {"10,20,30,40", {10, 20, 30, 40}},
        {"-1, -2, 3,4trailing", {-1, -2, 3, 4}},
        {"1,2,3", cur},
        {"", cur},
        {"a,b,c,d", cur},
        {"1;2;3;4", cur},
    };
    for (const auto& r : rects) {
        // Four numbers separated by commas are needed, or the rectangle passed in comes back
        // unchanged. Spaces before a number and text after the fourth one are tolerated. Comparing
        // the formatted text prints all four values when a row fails.
        RECT got = P::ParseRect(r.text, cur);
        EXPECT_EQ(P::FormatRect(got), P::FormatRect(r.want)) << r.text;
    }

    struct VersionCase {
        const char* text;
        DWORD major, minor;
    } versions[] = {{"3.0", 3, 0}, {"2.5", 2, 5}, {"3", 0, 0}, {"", 0, 0}, {"v3.1", 0, 0}, {"10.12.7", 10, 12}};
    // Major and minor are both needed: "3" alone and "v3.1" give 0.0. A third number is ignored,
    // so "10.12.7" is 10.12 with build 0.
    for (const auto& v : versions) {
        ProgramVersion got = P::ParseVersion(v.text);
        EXPECT_EQ(got.major, v.major) << v.text;
        EXPECT_EQ(got.minor, v.minor) << v.text;
        EXPECT_EQ(got.build, 0u);
    }
    EXPECT_EQ(P::FormatVersion(P::GetExeVersion()), "3.0");
    EXPECT_GE(P::GetExeVersion().major, 3u);

    // Names are matched by case, and one that is not known gives the fallback 0.
    EXPECT_EQ(P::ParseFrequencyScale("Pitch"), 2);
    EXPECT_EQ(P::ParseFrequencyScale("pitch"), 0);
    EXPECT_EQ(P::ParseWindowFunction("Rectangular"), 0);

    int line = 0;
    double overlap = 0;
    // 46.44 ms x 44.1 is 2048.004 samples, which must give 2048 and not slip to the next power of
    // two.
    P::ConvertOldFFTKeys(23, 46.44, line, overlap);
    EXPECT_EQ(line, 2048);
    EXPECT_DOUBLE_EQ(overlap, 1 - 23 / 46.44);
    P::ConvertOldFFTKeys(10, 1e300, line, overlap); // saturates instead of overflowing
    EXPECT_EQ(line, INT_MAX);
    // A block of zero length gives no samples. The overlap is left unchecked here, as it would be
    // a ratio to zero.
    P::ConvertOldFFTKeys(0, 0, line, overlap);
    EXPECT_EQ(line, 0);
}

TEST(SettingsEncoders, NormalizeOperationsTable)
{
    struct Case {
        int in[3];
        // Valid values are kept first, the earlier of two equal ones winning, and the free values
        // then go to the others from the lowest up. In {3, 7, 3} Range keeps 3, Move gets 1 and
        // Zoom 2. In the last row Zoom holds 1, so Move's invalid 4 becomes 2, and Range keeps its
        // bit 31.
        int out[3];
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}}, {{1, 1, 5}, {1, 2, 3}}, {{2, 2, 2}, {2, 1, 3}},
        {{0, 0, 0}, {1, 2, 3}}, {{3, 7, 3}, {3, 1, 2}}, {{INT_MIN | 3, 4, 1}, {INT_MIN | 3, 2, 1}},
    };
    for (const auto& c : cases) {
        int r = c.in[0], m = c.in[1], z = c.in[2];
        P::System::NormalizeOperations(r, m, z);
        EXPECT_EQ(r, c.out[0]);
        EXPECT_EQ(m, c.out[1]);
        EXPECT_EQ(z, c.out[2]);
    }
}

TEST_F(SettingsTest, IsEqualIgnoresWhatThePartsLeaveOut)
{
    struct Case {
        const char* name;
        std::function<void(CSystemProfile&)> change;
        // True for changes the comparison overlooks. Together the two overlap rows place its
        // tolerance between 1e-13 and 1e-11.
        bool equal;
    } cases[] = {
        {"View",
         [](CSystemProfile& p) {
             p.View.TimeGraph = false;
             p.View.DialogRect.left = 5;
         },
         true},
        {"FileDialogLastVisited", [](CSystemProfile& p) { p.System.FileDialogLastVisited = "/x/"; }, true},
        {"Version",
         [](CSystemProfile& p) {
             p.System.Version = "9.9";
             p.System.VersionNumber.major = 9;
         },
         true},
        {"frequency limits",
         [](CSystemProfile& p) {
             p.FrequencyGraph.MinFrequency = 50;
             p.FrequencyGraph.MaxFrequency = 60;
         },
         true},
        {"overlap by 1e-13",
         [](CSystemProfile& p) {
             p.Capture.OverlapRatio += 1e-13;
             p.Analysis.OverlapRatio += 1e-13;
         },
         true},
        {"effective overlap",
         [](CSystemProfile& p) {
             p.Capture.EffectiveOverlap = 0.3;
             p.Analysis.EffectiveOverlap = 0.3;
         },
         true},
        {"overlap by 1e-11", [](CSystemProfile& p) { p.Analysis.OverlapRatio += 1e-11; }, false},
        {"capture interval", [](CSystemProfile& p) { p.Capture.Interval += 1; }, false},
        {"capture format", [](CSystemProfile& p) { p.Capture.Format = DSP::MakeWaveFormat(1, 44100, 16); }, false},
        {"play device", [](CSystemProfile& p) { p.Play.PlayDevice = kKnownPlay; }, false},
        {"tool bar", [](CSystemProfile& p) { p.ToolBar.Commands.erase(57601); }, false},
        {"accelerator order",
         [](CSystemProfile& p) {
             // The default Ctrl+O is removed and set again, so the same shortcuts remain but in
             // another order. The comparison counts that as a difference.
             p.Accelerators.Remove(FCONTROL, 'O');
             p.Accelerators.Set(FCONTROL, 'O', 57601);
         },
         false},
        {"hidden System field", [](CSystemProfile& p) { p.System.EnableFFTW = true; }, false},
        {"resource text", [](CSystemProfile& p) { p.System.Resource = "en"; }, false},
        {"hidden sonograph field", [](CSystemProfile& p) { p.Sonograph.MaxHeightRatio = 3; }, false},
        {"level meter", [](CSystemProfile& p) { p.LevelMeter.MinValue = 0.002; }, false},
        {"record", [](CSystemProfile& p) { p.Record.OpenSavedRecordData = true; }, false},
        {"time graph", [](CSystemProfile& p) { p.TimeGraph.DisplayActualTimeInCursor = false; }, false},
        {"frequency graph value", [](CSystemProfile& p) { p.FrequencyGraph.AutoRangeDiscardLower = 0.1; }, false},
    };
    const CSystemProfile base;
    for (const auto& c : cases) {
        // A fresh copy per row keeps the changes apart, and comparing in both directions shows
        // that the result doesn't depend on which record is asked.
        CSystemProfile p = base;
        c.change(p);
        EXPECT_EQ(p.IsEqual(base), c.equal) << c.name;
        EXPECT_EQ(base.IsEqual(p), c.equal) << c.name;
    }
}

TEST_F(SettingsTest, RoundTripOfEveryChangedValue)
{
    // p refers to the current record itself. The hidden profile has to be on in that record, or
    // the hidden keys of the sections other than System would not be written by the save below.
    CSystemProfile& p = LoadCurrent(std::string(kHiddenOn));
    ASSERT_TRUE(p.System.EnableHiddenProfile);
    // Fifteen significant digits, as many as the file's number format keeps, so the value comes
    // back equal.
    p.System.HitTestMaxSize = 123.456789012345;
    p.System.SnappingThreshold = 7;
    p.System.Resource = "日本語";
    p.ToolBar.Commands = {33000, 33202, 57670};
    p.Accelerators.Set(FCONTROL | FSHIFT, 0x74, 33301);
    p.Accelerators.Set(FALT, VK_SPACE, 33302);
    p.Capture.CaptureDevice = kKnownCapture;
    p.Capture.Format = DSP::MakeWaveFormat(1, 96000, 64);
    p.Capture.WarnOverRange = true;
    p.Analysis.SetFFTLine(16384);
    p.Analysis.SetOverlapRatio(0.75);
    p.Analysis.SetWindowFunction(3);
    p.Analysis.StereoOperation = 1;
    p.Analysis.Normalize();
    // Has to match Analysis: the load overwrites Capture with the FFT values of Analysis, and a
    // record saved with different ones would come back unequal.
    p.Capture.SetFFTLine(16384); // the option pages set both
    p.Capture.SetOverlapRatio(0.75);
    p.Capture.Normalize();
    p.Record.LimitTime = true;
    p.Record.PreTriggerTime = 1.5;
    p.LevelMeter.ValueScale = 1;
    p.TimeGraph.Mode = 1;
    p.TimeGraph.SamplingParameter = 256;
    p.FrequencyGraph.FrequencyScale = 2;
    p.FrequencyGraph.MinValue = 1.5e-7;
    p.Sonograph.Display = 0;
    // Criterion 1 selects the second screen, 3000 x 1000, and the ratio of 4 allows a height of up
    // to 4000, so 3000 passes. Both are set before Normalize(); with the default limit of 1800 the
    // height would be cut.
    p.Sonograph.SizeCriterion = 1;
    p.Sonograph.MaxHeightRatio = 4;
    p.Sonograph.Height = 3000;
    p.Sonograph.Normalize();
    p.View.GraphRangeDlg = true;
    p.View.GraphRangeDlgRect = RECT{-10, 20, 300, 400};
    p.View.DialogMode = 3;
    p.View.SonographScale = false;
    ASSERT_TRUE(p.Save(P::kAll));
    // A copy is needed: p and back below are the same object, which LoadCurrent() resets, so
    // without it the record would be compared with itself.
    const CSystemProfile saved = p;

    CSystemProfile& back = LoadCurrent(Read());
    EXPECT_TRUE(back.IsEqual(saved));
    // These repeat parts of the comparison above, so that a failure names the section it comes
    // from.
    EXPECT_TRUE(back.System.IsEqual(saved.System));
    EXPECT_TRUE(back.Capture.IsEqual(saved.Capture));
    EXPECT_TRUE(back.Analysis.IsEqual(saved.Analysis));
    EXPECT_TRUE(back.Sonograph.IsEqual(saved.Sonograph));
    EXPECT_TRUE(back.Accelerators == saved.Accelerators);
    EXPECT_EQ(back.Capture.FFTLine, 16384); // Capture follows Analysis
    EXPECT_EQ(back.Sonograph.Height, 3000);
    EXPECT_EQ(back.Accelerators.GetByCommand(33301).at(0).key, 0x74);
    // The View part is outside IsEqual(), so its values are checked one by one.
    EXPECT_EQ(back.View.GraphRangeDlgRect.left, -10);
    EXPECT_EQ(back.View.DialogMode, 3);
    EXPECT_FALSE(back.View.SonographScale);
    EXPECT_EQ(back.ToolBar.GetCommands(), (std::vector<int>{33000, 33202, 57670}));
}

TEST_F(SettingsTest, DefaultDeviceNeedsNoLookUp)
{
    CSystemProfile p;
    // GUID_NULL stands for the default device and is valid without asking the system. Neither
    // Normalize() nor a load may call the lookup for it; a named device costs one call per
    // Normalize().
    p.Capture.Normalize();
    p.Load(P::kAll);
    EXPECT_EQ(GetPins().captureLookups, 0);
    p.Capture.CaptureDevice = kKnownCapture;
    p.Capture.Normalize();
    EXPECT_EQ(GetPins().captureLookups, 1);
    EXPECT_EQ(p.Capture.CaptureDevice, kKnownCapture);
}

TEST_F(SettingsTest, LastVisitedFolderFallsBackToTheCurrentDirectory)
{
    CSystemProfile p;
    const std::string cwd = std::filesystem::current_path().string();
    // The path has no separator at its end unless it is the root, so the expected text adds one
    // except for "/". The fallback applies while no folder is stored.
    EXPECT_EQ(p.System.GetFileDialogLastVisited(), cwd == "/" ? "/" : cwd + "/");
    p.System.SetFileDialogLastVisited("/data/");
    EXPECT_EQ(p.System.GetFileDialogLastVisited(), "/data/");
}

namespace {

// Every stored field away from its default (and Upper/Lower pairs apart), so
// that a key read into or written from the wrong field shows.
void SetEveryField(CSystemProfile& p)
{
    // The values must lie within the ranges a load enforces, or the round trip would change them.
    // EnableFFTW, EnableDIRAC and the play device are not set here: a save does not write them, so
    // the record read back would differ.
    auto& s = p.System;
    s.EnableDebugConsole = true;
    s.EnableMultiThread = false;
    s.EnableVisualStyle = false;
    s.HitTestMaxSize = 20;
    s.HitTestResolution = 0.5;
    s.EnableToolHelp = false;
    s.Resource = "en";
    s.EnableSyncWindows = true;
    s.SnappingThreshold = 7;
    s.ClientAreaSimulatesCaption = false;
    s.FileDialogLastVisited = "/music/";
    // Bit 31 with a low part of 0. The three operations below are a permutation of 1, 2 and 3, so
    // that the load finds nothing to repair.
    s.OperationIndicate = INT_MIN;
    s.OperationRange = 2;
    s.OperationMove = 3;
    s.OperationZoom = 1;
    p.ToolBar.Commands = {33000, 57670};

    auto& c = p.Capture;
    c.CaptureDevice = kKnownCapture;
    // The block size of 92.88 ms expected later is 4096 / 44.1 and does not follow the 96000 set
    // here.
    c.Format = DSP::MakeWaveFormat(1, 96000, 32);
    c.WarnOverRange = true;
    c.OverRangeThreshold = 0.5;
    c.AutoDisplaySetting = false;
    c.BoostDisplay = true;
    c.DisplayUpdateRatio = 2;
    auto& a = p.Analysis;
    a.WindowFunction = 4;
    a.StereoOperation = 3;
    a.AutoDisplaySetting = false;
    a.BoostDisplay = true;
    a.DisplayUpdateRatio = 3;
    // Both parts get the same length and overlap, because a load gives Capture those of Analysis.
    // The fields are assigned directly, so the Normalize() calls below are needed to bring
    // interval and block size in line: 92.88 x 0.5 gives an interval of 46.
    for (int* line : {&c.FFTLine, &a.FFTLine})
        *line = 4096;
    for (double* overlap : {&c.OverlapRatio, &a.OverlapRatio})
        *overlap = 0.5;
    c.Normalize();
    a.Normalize();

    auto& r = p.Record;
    r.LimitTime = true;
    r.StopOnOverTimeLimit = true;
    r.MaxTime = 5000;
    r.DuplicateUnSavedData = true;
    r.WaitForTriggered = true;
    r.ThresholdToTrigger = 0.25;
    r.PreTriggerTime = 1.5;
    r.OpenSavedRecordData = true;
    r.DiscardTimeOnStartCapturing = 20;

    auto& l = p.LevelMeter;
    l.ValueScale = 1;
    l.MinValue = 0.002;
    l.ActivateWhileRecordingOnly = true;
    l.DeactivateAfterRecording = false;
    l.ResetOnRecording = false;
    l.AutoStopRecording = true;
    l.StopRecordingThreshold = 0.05;
    l.PeakLevelAcceleration = 2;

    auto& t = p.TimeGraph;
    t.Mode = 1;
    t.MaxValue = 0.5;
    t.SampleDisplay = false;
    t.SamplingParameter = 64;
    t.AutoRangeMargin = 0.1;
    t.AutoRangeSignificantDigits = 4;
    t.DisplayActualTimeInCursor = false;

    auto& f = p.FrequencyGraph;
    f.Mode = 2;
    f.ValueScale = 1;
    f.FrequencyScale = 2;
    f.MinValue = 1e-6;
    f.MaxValue = 0.5;
    f.MinFrequency = 30;
    f.MaxFrequency = 15000;
    f.PeakLevelAcceleration = 3;
    f.LimitTime = false;
    f.MaxTime = 30000;
    f.AutoRangeMarginLower = 0.1;
    f.AutoRangeMarginUpper = 0.2;
    f.AutoRangeDiscardLower = 0.05;
    f.AutoRangeDiscardUpper = 0.15;
    f.AutoRangeSignificantDigits = 3;

    auto& g = p.Sonograph;
    // Fits the limits of the criterion set below: Desktop is 1000 x 700, and the ratio of 3 allows
    // a height of up to 2100.
    g.Width = 800;
    g.Height = 600;
    g.AutoAdjustBufferSize = false;
    g.WidthPerData = 3;
    g.ValueScale = 1;
    g.FrequencyScale = 1;
    g.Display = 3;
    g.MinValue = 1e-5;
    g.MaxValue = 0.2;
    g.LimitTime = false;
    g.MaxTime = 40000;
    g.DisplayOnTimeLimited = false;
    // Survives the load because the file carries Version=3.0.
    g.DisplaySizeOnTimeLimited = 100;
    g.LookAheadSizeOnTimeLimited = 50;
    g.AutoRangeMarginUpper = 0.3;
    g.AutoRangeMarginLower = 0.25;
    g.AutoRangeDiscardUpper = 0.2;
    g.AutoRangeDiscardLower = 0.1;
    g.AutoRangeSignificantDigits = 5;
    g.SizeCriterion = 0;
    g.MaxHeightRatio = 3;

    auto& v = p.View;
    // Scale and grid are opposite for each of the three graphs. A missing scale key would follow
    // the grid, so a scale that was not written or not read shows up as a wrong value.
    v.TimeGraph = false;
    v.TimeGraphScale = true;
    v.TimeGraphGrid = false;
    v.TimeGraphHeight = 100;
    v.FrequencyGraph = false;
    v.FrequencyGraphScale = false;
    v.FrequencyGraphGrid = true;
    v.FrequencyGraphHeight = 200;
    v.Sonograph = false;
    v.SonographScale = true;
    v.SonographGrid = false;
    v.SonographHeight = 300;
    v.DialogMode = 2;
    // The rectangles count on from 1 to 20, so a swapped side or a mixed-up dialog shows in the
    // text.
    v.DialogRect = RECT{1, 2, 3, 4};
    v.OptionDlg = true;
    v.OptionDlgRect = RECT{5, 6, 7, 8};
    v.ViewSettingDlg = true;
    v.ViewSettingDlgRect = RECT{9, 10, 11, 12};
    v.GraphRangeDlg = true;
    v.GraphRangeDlgRect = RECT{13, 14, 15, 16};
    v.LevelMeterDlg = true;
    v.LevelMeterDlgRect = RECT{17, 18, 19, 20};
}

} // namespace

// With the hidden profile on: every key, hidden ones included, by name and in
// the order written; read back, the same record and the same bytes again.
TEST_F(SettingsTest, HiddenProfileWritesEveryKeyInOrderAndReadsItBack)
{
    CSystemProfile& p = LoadCurrent(std::string(kHiddenOn));
    ASSERT_TRUE(p.System.EnableHiddenProfile);
    SetEveryField(p);
    // EnableHiddenProfile and Version lead the [System] section because they were already in the
    // file; the first is not written by a save and is kept from there. The shortcuts are
    // untouched, so the default accelerator section applies.
    ASSERT_TRUE(p.Save(P::kAll)); // over the file that switched it on
    const std::string written = Read();
    EXPECT_EQ(
        written,
        std::string("[System]\nEnableHiddenProfile=Yes\nVersion=3.0\nEnableDebugConsole=Yes\nEnableMultiThread=No\n"
                    "EnableVisualStyle=No\nHitTestMaxSize=20\nHitTestResolution=0.5\nEnableToolHelp=No\nResource=en\n"
                    "EnableSyncWindows=Yes\nSnappingThreshold=7\nClientAreaSimulatesCaption=No\n"
                    "FileDialogLastVisited=/music/\nOperationIndicate=-2147483648\nOperationRange=2\nOperationMove=3\n"
                    "OperationZoom=1\n\n"
                    "[ToolBar]\nFile=FileCloseAll\nEdit=\nView=\nSound=\nTool=\nHelp=HelpHelp\n\n") +
            AcceleratorSection() +
            "\n"
            "[Capture]\nCaptureDevice={11111111-2222-3333-0102-030405060708}\nChannels=1\nSamplesPerSec=96000\n"
            "BitsPerSample=32\nFFTLine=4096\nOverlapRatio=0.5\nInterval=46\nFFTBlockSize=92.8798185841043\n"
            "WarnOverRange=Yes\nOverRangeThreshold=0.5\nAutoDisplaySetting=No\nBoostDisplay=Yes\n"
            "DisplayUpdateRatio=2\n\n"
            "[Record]\nLimitTime=Yes\nStopOnOverTimeLimit=Yes\nMaxTime=5000\nDuplicateUnSavedData=Yes\n"
            "WaitForTriggered=Yes\nThresholdToTrigger=0.25\nPreTriggerTime=1.5\nOpenSavedRecordData=Yes\n"
            "DiscardTimeOnStartCapturing=20\n\n"
            "[LevelMeter]\nValueScale=Linear\nMinValue=0.002\nDeactivateAfterRecording=No\nResetOnRecording=No\n"
            "AutoStopRecording=Yes\nStopRecordingThreshold=0.05\nPeakLevelAcceleration=2\n"
            "ActivateWhileRecordingOnly=Yes\n\n"
            "[Analysis]\nFFTLine=4096\nOverlapRatio=0.5\nInterval=46\nFFTBlockSize=92.8798185841043\n"
            "WindowFunction=FlatTop\nStereoOperation=Difference\nAutoDisplaySetting=No\nBoostDisplay=Yes\n"
            "DisplayUpdateRatio=3\n\n"
            "[TimeGraph]\nMode=GraphCursor\nMaxValue=0.5\nSampleDisplay=No\nSamplingParameter=64\n"
            "AutoRangeMargin=0.1\nAutoRangeSignificantDigits=4\nDisplayActualTimeInCursor=No\n\n"
            "[FrequencyGraph]\nMode=RealImaginary\nValueScale=Linear\nFrequencyScale=Pitch\nMinValue=1e-06\n"
            "MaxValue=0.5\nMinFrequency=30\nMaxFrequency=15000\nPeakLevelAcceleration=3\nLimitTime=No\n"
            "MaxTime=30000\nAutoRangeMarginUpper=0.2\nAutoRangeMarginLower=0.1\nAutoRangeDiscardUpper=0.15\n"
            "AutoRangeDiscardLower=0.05\nAutoRangeSignificantDigits=3\n\n"
            "[Sonograph]\nWidth=800\nHeight=600\nAutoAdjustBufferSize=No\nWidthPerData=3\nValueScale=Linear\n"
            "FrequencyScale=Linear\nDisplay=GrayScale2\nMinValue=1e-05\nMaxValue=0.2\nLimitTime=No\n"
            "MaxTime=40000\nDisplayOnTimeLimited=No\nDisplaySizeOnTimeLimited=100\n"
            "LookAheadSizeOnTimeLimited=50\nAutoRangeMarginUpper=0.3\nAutoRangeMarginLower=0.25\n"
            "AutoRangeDiscardUpper=0.2\nAutoRangeDiscardLower=0.1\nAutoRangeSignificantDigits=5\n"
            "SizeCriterion=Desktop\nMaxHeightRatio=3\n\n"
            "[View]\nTimeGraphHeight=100\nFrequencyGraphHeight=200\nSonographHeight=300\nDialogMode=Minimized\n"
            "DialogRect=1,2,3,4\nOptionDlg=Yes\nOptionDlgRect=5,6,7,8\nViewSettingDlg=Yes\n"
            "ViewSettingDlgRect=9,10,11,12\nGraphRangeDlg=Yes\nGraphRangeDlgRect=13,14,15,16\n"
            "LevelMeterDlg=Yes\nLevelMeterDlgRect=17,18,19,20\nTimeGraph=No\nTimeGraphScale=Yes\n"
            "TimeGraphGrid=No\nFrequencyGraph=No\nFrequencyGraphScale=No\nFrequencyGraphGrid=Yes\nSonograph=No\n"
            "SonographScale=Yes\nSonographGrid=No\n");

    // p and back are the same current record, so the state before the reload has to be copied.
    const CSystemProfile saved = p;
    CSystemProfile& back = LoadCurrent(written);
    EXPECT_TRUE(back.IsEqual(saved));
    // The second save also covers what IsEqual() leaves out, such as the View part, the last
    // folder and the frequency limits: a value lost at the load would change the bytes.
    ASSERT_TRUE(back.Save(P::kAll));
    EXPECT_EQ(Read(), written);
}

// Each field that the comparison covers, alone taken from the changed record.
TEST_F(SettingsTest, IsEqualSeesEveryComparedField)
{
    CSystemProfile all;
    SetEveryField(all);
    // These switches are left alone by SetEveryField() but take part in the comparison, so their
    // rows need a value that differs from the default.
    all.System.EnableHiddenProfile = all.System.EnableFFTW = all.System.EnableDIRAC = true;
    // 4096 samples at an overlap of 0.5 give an interval of 46, the same as the default 2048 at 0.
    // Without another number here the interval rows would compare equal records.
    all.Capture.Interval = all.Analysis.Interval = 1;
// Makes a row from a member path: the path as text for the message, and a lambda that copies that
// one member. The lambda captures nothing, so it converts to the plain function pointer in the
// struct below.
#define FIELD(f)                                                                                                       \
    {                                                                                                                  \
#f, [](CSystemProfile & p, const CSystemProfile& a) { p.f = a.f; }                                             \
    }
    // A field added to the comparison needs a row here and a value in the changed record that
    // differs from the default. View, the last folder, the version and the frequency limits are
    // absent because IsEqual() skips them; tool bar, accelerators and play device are covered by
    // the table of single changes further up.
    const struct {
        const char* name;
        void (*take)(CSystemProfile&, const CSystemProfile&);
    } fields[] = {
        FIELD(System.EnableHiddenProfile),
        FIELD(System.EnableDebugConsole),
        FIELD(System.EnableMultiThread),
        FIELD(System.EnableVisualStyle),
        FIELD(System.HitTestMaxSize),
        FIELD(System.HitTestResolution),
        FIELD(System.EnableToolHelp),
        FIELD(System.Resource),
        FIELD(System.EnableFFTW),
        FIELD(System.EnableDIRAC),
        FIELD(System.EnableSyncWindows),
        FIELD(System.SnappingThreshold),
        FIELD(System.ClientAreaSimulatesCaption),
        FIELD(System.OperationIndicate),
        FIELD(System.OperationRange),
        FIELD(System.OperationMove),
        FIELD(System.OperationZoom),
        FIELD(Capture.CaptureDevice),
        FIELD(Capture.Format),
        FIELD(Capture.FFTLine),
        FIELD(Capture.OverlapRatio),
        FIELD(Capture.Interval),
        FIELD(Capture.FFTBlockSize),
        FIELD(Capture.WarnOverRange),
        FIELD(Capture.OverRangeThreshold),
        FIELD(Capture.AutoDisplaySetting),
        FIELD(Capture.BoostDisplay),
        FIELD(Capture.DisplayUpdateRatio),
        FIELD(Record.LimitTime),
        FIELD(Record.StopOnOverTimeLimit),
        FIELD(Record.MaxTime),
        FIELD(Record.DuplicateUnSavedData),
        FIELD(Record.WaitForTriggered),
        FIELD(Record.ThresholdToTrigger),
        FIELD(Record.PreTriggerTime),
        FIELD(Record.OpenSavedRecordData),
        FIELD(Record.DiscardTimeOnStartCapturing),
        FIELD(LevelMeter.ValueScale),
        FIELD(LevelMeter.MinValue),
        FIELD(LevelMeter.ActivateWhileRecordingOnly),
        FIELD(LevelMeter.DeactivateAfterRecording),
        FIELD(LevelMeter.ResetOnRecording),
        FIELD(LevelMeter.AutoStopRecording),
        FIELD(LevelMeter.StopRecordingThreshold),
        FIELD(LevelMeter.PeakLevelAcceleration),
        FIELD(Analysis.FFTLine),
        FIELD(Analysis.OverlapRatio),
        FIELD(Analysis.Interval),
        FIELD(Analysis.FFTBlockSize),
        FIELD(Analysis.WindowFunction),
        FIELD(Analysis.StereoOperation),
        FIELD(Analysis.AutoDisplaySetting),
        FIELD(Analysis.BoostDisplay),
        FIELD(Analysis.DisplayUpdateRatio),
        FIELD(TimeGraph.Mode),
        FIELD(TimeGraph.MaxValue),
        FIELD(TimeGraph.SampleDisplay),
        FIELD(TimeGraph.SamplingParameter),
        FIELD(TimeGraph.AutoRangeMargin),
        FIELD(TimeGraph.AutoRangeSignificantDigits),
        FIELD(TimeGraph.DisplayActualTimeInCursor),
        FIELD(FrequencyGraph.Mode),
        FIELD(FrequencyGraph.ValueScale),
        FIELD(FrequencyGraph.FrequencyScale),
        FIELD(FrequencyGraph.MinValue),
        FIELD(FrequencyGraph.MaxValue),
        FIELD(FrequencyGraph.PeakLevelAcceleration),
        FIELD(FrequencyGraph.LimitTime),
        FIELD(FrequencyGraph.MaxTime),
        FIELD(FrequencyGraph.AutoRangeMarginLower),
        FIELD(FrequencyGraph.AutoRangeMarginUpper),
        FIELD(FrequencyGraph.AutoRangeDiscardLower),
        FIELD(FrequencyGraph.AutoRangeDiscardUpper),
        FIELD(FrequencyGraph.AutoRangeSignificantDigits),
        FIELD(Sonograph.Width),
        FIELD(Sonograph.Height),
        FIELD(Sonograph.AutoAdjustBufferSize),
        FIELD(Sonograph.WidthPerData),
        FIELD(Sonograph.ValueScale),
        FIELD(Sonograph.FrequencyScale),
        FIELD(Sonograph.Display),
        FIELD(Sonograph.MinValue),
        FIELD(Sonograph.MaxValue),
        FIELD(Sonograph.LimitTime),
        FIELD(Sonograph.MaxTime),
        FIELD(Sonograph.DisplayOnTimeLimited),
        FIELD(Sonograph.DisplaySizeOnTimeLimited),
        FIELD(Sonograph.LookAheadSizeOnTimeLimited),
        FIELD(Sonograph.AutoRangeMarginUpper),
        FIELD(Sonograph.AutoRangeMarginLower),
        FIELD(Sonograph.AutoRangeDiscardUpper),
        FIELD(Sonograph.AutoRangeDiscardLower),
        FIELD(Sonograph.AutoRangeSignificantDigits),
        FIELD(Sonograph.SizeCriterion),
        FIELD(Sonograph.MaxHeightRatio),
    };
#undef FIELD
    const CSystemProfile base;
    for (const auto& f : fields) {
        CSystemProfile p = base;
        // Copies one member and does not normalize afterwards, so no derived value changes along
        // with it and a difference found can come from this field alone.
        f.take(p, all);
        EXPECT_FALSE(p.IsEqual(base)) << f.name;
        EXPECT_FALSE(base.IsEqual(p)) << f.name;
    }
}
