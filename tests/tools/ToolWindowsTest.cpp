// The tool windows on a stand-in main window: their entry points as the main
// window calls them, and the controls as a user drives them.
#include "Tools/LevelMeterDlg.h"
#include "Tools/PickUpDlg.h"
#include "Tools/SequentialRecordingDlg.h"
#include "Tools/ToolText.h"
#include "Tools/ViewSettingDlg.h"

#include "Settings/SystemProfile.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/StatusBar.h"
#include "res/AnalyserResources.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFixture.h"
#include "ui/Dialog/WindowSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using korvex_test::Click;
using korvex_test::LeaveEdit;
using korvex_test::ReadFile;

namespace {

// Records what the dialogs ask for instead of acting on it: the argument of each StopRecording, a
// copy of each applied view, and one count shared by both hide requests. The tests then compare
// these records.
class StandInMainWindow : public CWnd, public Dialog::ILevelMeterDlgOwner, public Dialog::IViewSettingDlgOwner {
public:
    void StopRecording(bool nextTake) override { stops.push_back(nextTake); }
    void HideLevelMeterDlg() override
    {
        ++hides;
        // Without a level meter set, the request is only counted. With one, the owner does the
        // hiding, which closes the loop from the close button back to the dialog.
        if (levelMeter)
            levelMeter->Hide();
    }
    // `struct` is needed because CSystemProfile also has a data member called View, which would
    // otherwise hide the type. The view is stored by value, so later changes to the settings do
    // not alter the record.
    void ApplyViewSetting(const struct CSystemProfile::View& view) override { applied.push_back(view); }
    void HideViewSettingDlg() override { ++hides; }

    // Borrowed from a dialog local to the test body, so it is valid only while that test runs.
    Dialog::CLevelMeterDlg* levelMeter = nullptr;
    std::vector<bool> stops;
    std::vector<struct CSystemProfile::View> applied;
    int hides = 0;
};

class ToolWindows : public korvex_test::ToolFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it starts the application and installs the resources and settings
        // file before any window is created.
        ToolFixture::SetUp();
        ASSERT_TRUE(main.Create(nullptr, RECT{0, 0, 400, 300}));
    }
    StandInMainWindow main;
};

} // namespace

TEST(ToolText, LevelLabelsAndChecks)
{
    // A locale with a decimal comma is active during the test, so a formatter that followed the
    // locale would give "0,125" and fail.
    korvex_test::CommaLocale comma(LC_NUMERIC);
    // Levels are shown with at most six decimals and without trailing zeros: 0.0001234 becomes
    // 0.000123, and 1 stays 1. Negative values and NaN show as 0, which also covers the -1 a meter
    // holds before its first level.
    struct Case {
        double value;
        const wchar_t* text;
    } cases[] = {{0.125, L"0.125"},
                 {0.0001234, L"0.000123"},
                 {1, L"1"},
                 {-0.5, L"0"},
                 {std::numeric_limits<double>::quiet_NaN(), L"0"}};
    for (const auto& c : cases)
        EXPECT_EQ(Dialog::FormatLevel(c.value), c.text) << c.value;

    // The result is the number of the message to show, or 0 when both texts will do. 11 stands for
    // an empty prefix or folder, 12 for a forbidden character. The folder is checked less strictly
    // than the prefix, since it needs its separators and drive colon.
    EXPECT_EQ(Dialog::CheckPrefixAndFolder(L"", L"/t/"), 11u);
    EXPECT_EQ(Dialog::CheckPrefixAndFolder(L"take", L""), 11u);
    EXPECT_EQ(Dialog::CheckPrefixAndFolder(L"a/b", L"/t/"), 12u);
    EXPECT_EQ(Dialog::CheckPrefixAndFolder(L"a\"b", L"/t/"), 12u);
    EXPECT_EQ(Dialog::CheckPrefixAndFolder(L"take", L"/t?/"), 12u);
    EXPECT_EQ(Dialog::CheckPrefixAndFolder(L"take", L"/t:x\\y/"), 0u) << "a folder may hold / \\ :";
}

TEST_F(ToolWindows, LevelMeterFeedsLabelsAndIgnoresLevelsWhileFrozen)
{
    Dialog::CLevelMeterDlg dlg(&main, &main);
    main.levelMeter = &dlg;
    ASSERT_TRUE(dlg.Create());
    auto label = [&](UINT id) { return dlg.GetDlgItemText(id); };
    EXPECT_EQ(label(1206), L"0");

    // The second pair is lower in both channels, so labels still at 0.5 and 0.25 prove that they
    // show the maximum and not the latest level.
    dlg.SetLevels(0.5, 0.25);
    dlg.SetLevels(0.3, 0.125);
    EXPECT_EQ(label(1206), L"0.5") << "the maximum";
    EXPECT_EQ(label(1207), L"0.25");

    dlg.frozen = true;
    // 0.9 lies above both maxima, so it would show at once if a frozen dialog still fed its
    // meters. The raw maximum is checked too, in case only the label stood still.
    dlg.SetLevels(0.9, 0.9);
    EXPECT_EQ(label(1206), L"0.5");
    EXPECT_DOUBLE_EQ(dlg.GetMeter(0).meter.rawMaximum, 0.5);
    // A partial reset keeps both the freeze and the maximum, so the next 0.9 is ignored as well.
    dlg.Reset(false);
    dlg.SetLevels(0.9, 0.9);
    EXPECT_EQ(label(1206), L"0.5") << "only a full reset thaws";

    // The button does the full reset: it thaws the dialog and puts the raw maximum back to -1,
    // shown as 0. The 0.75 fed afterwards proves that levels are accepted again.
    Click(dlg, Dialog::CLevelMeterDlg::kResetId);
    EXPECT_FALSE(dlg.frozen);
    EXPECT_EQ(label(1206), L"0");
    EXPECT_EQ(dlg.GetMeter(0).meter.rawMaximum, -1);
    dlg.SetLevels(0.75, 0);
    EXPECT_EQ(label(1206), L"0.75");
}

TEST_F(ToolWindows, LevelMeterHidingKeepsTheMaximumOnly)
{
    Dialog::CLevelMeterDlg dlg(&main, &main);
    // The close button reaches the owner's HideLevelMeterDlg, which hides the dialog through this
    // pointer. If it were null, the request would be counted and the owner would hide nothing.
    main.levelMeter = &dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(true);
    dlg.SetLevels(0.7, 0.3);
    Click(dlg, IDCANCEL); // the close button asks the owner
    EXPECT_EQ(main.hides, 1);
    EXPECT_FALSE(dlg.IsWindowVisible());
    // Hiding puts the level and the peak hold of both channels back to -1, meaning no level, so a
    // meter shown again does not start from stale bars. The maximum survives, and the label still
    // reads 0.7.
    for (int ch : {0, 1}) {
        const auto& m = dlg.GetMeter(ch).meter;
        EXPECT_EQ(m.level, -1) << ch;
        EXPECT_EQ(m.peakHold, -1) << ch;
        EXPECT_GT(m.maximum, 0) << ch;
    }
    EXPECT_EQ(dlg.GetDlgItemText(1206), L"0.7");
}

// A take ends when a channel that was above its threshold drops below it. Each channel is tried
// alone, as either one must be enough.
TEST_F(ToolWindows, EitherMeterEndsTheTake)
{
    for (int channel : {0, 1}) {
        // The main window is shared by both rounds while the dialog is new in each, so only the
        // record has to be cleared.
        main.stops.clear();
        Dialog::CLevelMeterDlg dlg(&main, &main);
        ASSERT_TRUE(dlg.Create());
        auto& meter = dlg.GetMeter(channel).meter;
        // With an infinite fall acceleration the meter drops to a lower level at once. A gradual
        // fall could keep it above the threshold for several feeds after the input went quiet.
        meter.fallAcceleration = std::numeric_limits<double>::infinity();
        meter.rawThreshold = 0.5;
        meter.UpdateThreshold();
        // The other channel gets 0 throughout, so a recorded stop can come only from the channel
        // under test.
        auto feed = [&](double level) { channel ? dlg.SetLevels(0, level) : dlg.SetLevels(level, 0); };
        // With the threshold at 0.5, 0.8 rises above it and stops nothing, 0.1 falls below it and
        // asks for one stop with the next take to follow, and 0.05 is still below and must not ask
        // again.
        feed(0.8);
        EXPECT_TRUE(main.stops.empty());
        feed(0.1);
        EXPECT_EQ(main.stops, std::vector<bool>{true}) << "channel " << channel << ": next take";
        feed(0.05);
        EXPECT_EQ(main.stops.size(), 1u);
    }
}

TEST_F(ToolWindows, LevelMeterStatusBarShowsScaleAndThreshold)
{
    korvex_test::CommaLocale comma(LC_NUMERIC);
    Dialog::CLevelMeterDlg dlg(&main, &main);
    ASSERT_TRUE(dlg.Create());
    CStatusBar* bar = dlg.GetStatusBar();
    ASSERT_NE(bar, nullptr);
    // A new meter is linear and has no threshold, which the bar shows as a dash.
    EXPECT_EQ(bar->GetText(0), L"線形");
    EXPECT_EQ(bar->GetText(1), L"-");
    auto& meter = dlg.GetMeter(0).meter;
    // All three changes are made on the meter itself, and RefreshStatusBar then rebuilds both
    // texts. The threshold appears as its raw value, 0.015, even on the logarithmic scale, and
    // with a point despite the comma locale.
    meter.SetLinear(false);
    meter.SetLogFloor(0.001);
    meter.rawThreshold = 0.015;
    dlg.RefreshStatusBar();
    EXPECT_EQ(bar->GetText(0), L"対数 0.001");
    EXPECT_EQ(bar->GetText(1), L"0.015");
}

TEST_F(ToolWindows, ViewSettingClickAppliesAndSavesAtOnce)
{
    CSystemProfile settings;
    Dialog::CViewSettingDlg dlg(&main);
    dlg.SetOwner(&main, &settings);
    // Changed after SetOwner but before Create. The dialog keeps the pointer and reads the flags
    // when it is created, so the last of the nine checks below is 0.
    settings.View.SonographGrid = false;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.checks, (std::array<int, 9>{1, 1, 1, 1, 1, 1, 1, 1, 0}));

    auto* box = static_cast<CButton*>(dlg.GetDlgItem(1064));
    // SetCheck changes only the box. The click message that follows makes the dialog read the box,
    // update the settings, call the owner and write the file, with no OK button in between.
    box->SetCheck(BST_UNCHECKED);
    Click(dlg, 1064);
    EXPECT_FALSE(settings.View.FrequencyGraph);
    EXPECT_TRUE(settings.View.FrequencyGraphScale);
    ASSERT_EQ(main.applied.size(), 1u);
    EXPECT_FALSE(main.applied[0].FrequencyGraph);
    const std::string text = ReadFile(ini);
    EXPECT_NE(text.find("FrequencyGraph=No"), std::string::npos) << text;
    // This flag was not clicked, yet it is in the file: one click saves the other graph flags
    // along with its own.
    EXPECT_NE(text.find("SonographGrid=No"), std::string::npos) << text;
}

TEST_F(ToolWindows, ViewSettingResetReplacesTheWholeViewSection)
{
    CSystemProfile settings;
    // Besides two flags, fields without a check box are changed too. A reset that went through the
    // boxes alone would leave, for example, the height at 123.
    settings.View.TimeGraph = settings.View.SonographScale = false;
    settings.View.TimeGraphHeight = 123;
    settings.View.DialogMode = 3;
    settings.View.LevelMeterDlg = true;
    settings.View.LevelMeterDlgRect = RECT{1, 2, 3, 4};
    Dialog::CViewSettingDlg dlg(&main);
    dlg.SetOwner(&main, &settings);
    ASSERT_TRUE(dlg.Create());
    Click(dlg, Dialog::CViewSettingDlg::kDefaultId);

    const auto& fresh = CSystemProfile::GetDefault().View;
    EXPECT_TRUE(settings.View.TimeGraph);
    EXPECT_EQ(settings.View.TimeGraphHeight, fresh.TimeGraphHeight);
    EXPECT_EQ(settings.View.DialogMode, fresh.DialogMode);
    EXPECT_EQ(settings.View.LevelMeterDlg, fresh.LevelMeterDlg);
    EXPECT_EQ(settings.View.LevelMeterDlgRect.right, fresh.LevelMeterDlgRect.right);
    // The boxes must follow the settings as well; a box left unchecked would disagree with the
    // flag that the reset turned on.
    for (UINT id : Dialog::CViewSettingDlg::kCheckIds)
        EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(id))->GetCheck(), BST_CHECKED) << id;
    ASSERT_EQ(main.applied.size(), 1u);
    EXPECT_TRUE(main.applied[0].TimeGraph);
    // Memory and file differ here on purpose of the test: the whole section was replaced in the
    // settings, but the file receives only the graph flags.
    const std::string text = ReadFile(ini);
    EXPECT_NE(text.find("TimeGraph=Yes"), std::string::npos) << text;
    EXPECT_EQ(text.find("DialogMode"), std::string::npos) << "only the graph flags are saved";
}

TEST_F(ToolWindows, SequentialDialogStartsFromDefaultsAndClampsTheNumber)
{
    Dialog::CSequentialRecordingDlg dlg(&main);
    // Prefix and folder are left unset, so the dialog fills in its default prefix and takes this
    // folder, adding the closing slash.
    dlg.lastVisitedFolder = folder.Path().string();
    const INT_PTR result = RunModal<Dialog::CSequentialRecordingDlg>(dlg, [&](auto& d) {
        EXPECT_EQ(d.GetDlgItemText(1363), L"録音データ");
        EXPECT_EQ(d.GetDlgItemText(1364), GenericUtility::Utf8ToWide(folder.Path().string() + "/"));
        // The number is corrected when the edit loses the focus, not while typing: 12345 becomes
        // 9999, the upper limit.
        d.SetDlgItemText(1366, L"12345");
        LeaveEdit(d, 1366);
        EXPECT_EQ(d.GetDlgItemText(1366), L"9999");
        // A colon is allowed in a folder but not in a prefix. OK then shows message 12 and stays
        // open; the second OK, with a valid prefix, ends the run, so exactly one message is
        // recorded.
        d.SetDlgItemText(1363, L"a:b");
        Click(d, IDOK);
        EXPECT_TRUE(d.IsModalRunning()) << "a forbidden character keeps the dialog open";
        d.SetDlgItemText(1363, L"take");
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Dialog::LoadToolString(12));
    EXPECT_EQ(dlg.prefix, L"take");
    EXPECT_EQ(dlg.fileNumber, 9999);

    // Take 7 and its first backup both exist, so NextFileName moves the old take to _bak2, returns
    // the freed name and advances the number to 8.
    dlg.fileNumber = 7;
    const std::string take = folder.File("take_0007.wav");
    std::ofstream(take) << "old";
    std::ofstream(folder.File("take_0007_bak1.wav")) << "older";
    EXPECT_EQ(dlg.NextFileName(), GenericUtility::Utf8ToWide(take));
    EXPECT_EQ(ReadFile(folder.File("take_0007_bak2.wav")), "old");
    EXPECT_EQ(dlg.fileNumber, 8);
}

TEST_F(ToolWindows, SequentialTakeIsRefusedWhenNoBackupNameIsFree)
{
    Dialog::CSequentialRecordingDlg dlg(&main);
    dlg.prefix = L"take";
    // Given with its closing slash, because no dialog runs here to add it.
    dlg.folder = GenericUtility::Utf8ToWide(folder.Path().string() + "/");
    const std::string take = folder.File("take_0000.wav");
    std::ofstream(take) << "old";
    // Occupies every backup name from 1 to the limit. The single byte in each file makes an
    // overwritten backup noticeable.
    for (int i = 1; i <= Dialog::kMaxBackupNumber; ++i)
        std::ofstream(Dialog::BackupFileName(take, i)).put('b');
    // An empty name is the refusal; the reason is left in `failure`, and the message built from it
    // names the file in the way.
    EXPECT_EQ(dlg.NextFileName(), L"");
    EXPECT_EQ(dlg.failure, Dialog::BackupResult::NoFreeName);
    EXPECT_NE(dlg.FailureMessage().find(GenericUtility::Utf8ToWide(take)), std::wstring::npos);
    EXPECT_EQ(ReadFile(take), "old");
    EXPECT_EQ(ReadFile(Dialog::BackupFileName(take, Dialog::kMaxBackupNumber)), "b");
    EXPECT_EQ(dlg.fileNumber, 1) << "the next take tries the next number";
}

TEST_F(ToolWindows, PickUpDialogClampsEveryNumberInTheCLocale)
{
    korvex_test::CommaLocale comma(LC_NUMERIC);
    Dialog::CPickUpDlg dlg(&main);
    dlg.prefix = L"voice";
    dlg.folder = L"/t";
    const INT_PTR result = RunModal<Dialog::CPickUpDlg>(dlg, [&](auto& d) {
        EXPECT_EQ(d.GetDlgItemText(Dialog::CPickUpDlg::kThresholdId), L"0.5");
        EXPECT_EQ(d.GetDlgItemText(1355), L"/t/");
        // The cases run in order on one open dialog, so their last values carry on: margin 0,
        // interval 1 and duration 10000 are the fields expected after OK, and threshold 0.25 is
        // the start for the spin check.
        struct Case {
            UINT id;
            const wchar_t *typed, *shown;
        } cases[] = {
            {Dialog::CPickUpDlg::kMarginId, L"-100", L"0"}, // no wrap
            {Dialog::CPickUpDlg::kIntervalId, L"0", L"1"},    {Dialog::CPickUpDlg::kDurationId, L"20000", L"10000"},
            {Dialog::CPickUpDlg::kThresholdId, L"1.5", L"1"}, {Dialog::CPickUpDlg::kThresholdId, L"0.25", L"0.25"},
        };
        for (const auto& c : cases) {
            d.SetDlgItemText(c.id, c.typed);
            LeaveEdit(d, c.id);
            EXPECT_EQ(d.GetDlgItemText(c.id), c.shown) << c.typed;
        }
        // The spin button counts in tenths, so it is coarser than the edit: 0.25 gives 2.5,
        // rounded to 3, while the edit keeps 0.25.
        auto* spin = static_cast<CSpinButtonCtrl*>(d.GetDlgItem(Dialog::CPickUpDlg::kThresholdSpinId));
        EXPECT_EQ(spin->GetPos32(), 3) << "round(0.25 x 10)";
        // Moving the spin does not tell the dialog; the scroll message does. Position 7 then
        // becomes 0.7 in the edit, and OK stores that value in place of 0.25.
        spin->SetPos32(7);
        d.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), reinterpret_cast<LPARAM>(spin->GetSafeHwnd()));
        EXPECT_EQ(d.GetDlgItemText(Dialog::CPickUpDlg::kThresholdId), L"0.7");
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(dlg.threshold, 0.7);
    EXPECT_EQ(dlg.margin, 0u);
    EXPECT_EQ(dlg.interval, 1u);
    EXPECT_EQ(dlg.duration, 10000u);
}
