/*
 * Drives the option pages as a person would, by spins, typing, choices and clicks, and checks both
 * what the controls show and what the sheet gathers. Most tests fill the settings first, open the
 * sheet and then ask for a page, which is made on its first show. PushSettingsToPages sends a
 * record to the pages and CollectPageSettings returns a record with their edits. The fixture's own
 * settings change only when the apply button, 1079, is clicked. Tests of column widths also show
 * the windows, since widths are final only after layout.
 */
#include "OptionFixture.h"

#include "Settings/CommandInfo.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/AcceleratorTable.h"
#include "common/Sound/DeviceList.h"
#include "platform/ui/ListView.h"
#include "res/AnalyserResources.h"
#include "tests/support/ListFit.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

using namespace options_test;

namespace {

// The capture list as the sound layer gives it, put back afterwards.
struct DeviceListScope {
    // The old list is copied in the initialiser, before the body overwrites it. The list is shared
    // by the whole process, so a test that left its own devices there would change what later
    // tests see.
    explicit DeviceListScope(std::vector<Sound::DeviceInfo> devices) : saved(Sound::GetCaptureDevices())
    {
        Sound::GetCaptureDevices() = std::move(devices);
    }
    ~DeviceListScope() { Sound::GetCaptureDevices() = saved; }
    std::vector<Sound::DeviceInfo> saved;
};

// Values differ in Data1 alone. Zero would give GUID_NULL, which stands for the default device, so
// the cases use other numbers.
GUID Guid(std::uint32_t n)
{
    GUID g = GUID_NULL;
    g.Data1 = n;
    return g;
}

} // namespace

TEST_F(OptionFixture, LogSpinsShowTheirPositionsAndStepTheValues)
{
    // A decade has 90 steps, one for each two-digit value from 1.0 to 9.9, and 1.0 sits at
    // position 0. So 1e-8 is -8 * 90 = -720, 9.9e3 is 3 * 90 + 89 = 359, and 0.99, the last step
    // of the decade below, is -90 + 89 = -1.
    struct Case {
        double value;
        int position;
    } cases[] = {{1e-8, -720}, {1e4, 360}, {9.9e3, 359}, {1.0, 0}, {0.99, -1}, {1.1, 1}};
    auto& dlg = Open();
    auto& time = Page(4);
    for (const auto& c : cases) {
        settings.TimeGraph.MaxValue = c.value;
        // The page is already made, so a changed record reaches its controls only by being pushed.
        dlg.PushSettingsToPages(settings, false);
        EXPECT_EQ(SpinPos(time, 1115), c.position) << c.value;
    }
    // The single logarithmic spins step their own value only.
    struct Single {
        const char* name;
        int page;
        UINT edit, spin;
        // Returns a reference, so the same function sets the start value in the settings and reads
        // the result from the collected copy.
        std::function<double&(CSystemProfile&)> value;
        double start;
        int position;
        const wchar_t *below, *above;
        double collected;
    };
    // The steps are even in digits, not in size: below 1.0 comes 0.99, but above it 1.1. The same
    // holds two decades lower, where 0.01 is position -180 between 0.0099 and 0.011.
    const Single singles[] = {
        {"time graph maximum", 4, 1114, 1115, [](CSystemProfile& p) -> double& { return p.TimeGraph.MaxValue; }, 1.0, 0,
         L"0.99", L"1.1", 1.1},
        {"level meter minimum", 7, 1336, 1337, [](CSystemProfile& p) -> double& { return p.LevelMeter.MinValue; }, 0.01,
         -180, L"0.0099", L"0.011", 0.011},
    };
    for (const Single& c : singles) {
        SCOPED_TRACE(c.name);
        auto& page = Page(c.page);
        c.value(settings) = c.start;
        dlg.PushSettingsToPages(settings, false);
        ASSERT_EQ(SpinPos(page, c.spin), c.position);
        Spin(page, c.spin, c.position - 1);
        EXPECT_EQ(Text(page, c.edit), c.below);
        // Positions are absolute, so this goes two steps up from the last one and ends one above
        // the start. That is the value collected below.
        Spin(page, c.spin, c.position + 1);
        EXPECT_EQ(Text(page, c.edit), c.above);
        CSystemProfile collected = dlg.CollectPageSettings();
        EXPECT_DOUBLE_EQ(c.value(collected), c.collected);
    }
    // With 90 steps a decade, -540 is 1e-6 and -90 is 0.1.
    EXPECT_EQ(Dialog::LevelMeterLogRange().low, -540);
    EXPECT_EQ(Dialog::LevelMeterLogRange().high, -90);
}

// A moved spin keeps the position it was given and the other one makes room, so the minimum stays
// below the maximum whichever of the two is moved.
TEST_F(OptionFixture, MinimumAndMaximumSpinsStayOneStepApartAndPushEachOther)
{
    struct Case {
        const char* name;
        int page;
        UINT minEdit, minSpin, maxEdit, maxSpin;
        std::function<void(CSystemProfile&)> set;
        std::function<std::pair<double, double>(const CSystemProfile&)> collected;
    };
    // 1e-5 and 1.1e-5 are neighbouring positions, -450 and -449, so a single step already makes
    // the two meet.
    const Case cases[] = {
        {"frequency graph", 5, 1013, 1014, 1016, 1017,
         [](CSystemProfile& p) {
             p.FrequencyGraph.MinValue = 1e-5;
             p.FrequencyGraph.MaxValue = 1.1e-5;
         },
         [](const CSystemProfile& p) { return std::pair(p.FrequencyGraph.MinValue, p.FrequencyGraph.MaxValue); }},
        {"sonograph", 6, 1045, 1046, 1047, 1048,
         [](CSystemProfile& p) {
             p.Sonograph.MinValue = 1e-5;
             p.Sonograph.MaxValue = 1.1e-5;
         },
         [](const CSystemProfile& p) { return std::pair(p.Sonograph.MinValue, p.Sonograph.MaxValue); }},
    };
    // All cases are set before the sheet opens, so each page starts from its pair when it is first
    // made.
    for (const Case& c : cases)
        c.set(settings);
    auto& dlg = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& page = Page(c.page);
        const int low = SpinPos(page, c.minSpin);
        EXPECT_EQ(SpinPos(page, c.maxSpin), low + 1);
        Spin(page, c.minSpin, low + 1); // the minimum up onto the maximum: the maximum moves on
        EXPECT_EQ(Text(page, c.minEdit), L"1.1e-05");
        EXPECT_EQ(Text(page, c.maxEdit), L"1.2e-05");
        EXPECT_EQ(SpinPos(page, c.maxSpin), low + 2);
        // The maximum lands on -450, which is 1e-5, while the minimum stood at -449. The minimum
        // therefore goes to -451, or 9.9e-6, across the decade's border.
        Spin(page, c.maxSpin, low); // the maximum down below the minimum: the minimum moves down
        EXPECT_EQ(Text(page, c.maxEdit), L"1e-05");
        EXPECT_EQ(Text(page, c.minEdit), L"9.9e-06");
        EXPECT_EQ(SpinPos(page, c.minSpin), low - 1);
        const auto [minimum, maximum] = c.collected(dlg.CollectPageSettings());
        EXPECT_DOUBLE_EQ(minimum, 9.9e-6);
        EXPECT_DOUBLE_EQ(maximum, 1e-5);
        // Equal values from the file: the maximum is placed one step above.
        CSystemProfile equal = settings;
        // Only the local copy is made equal; the settings keep their pairs for the next round.
        equal.FrequencyGraph.MaxValue = equal.FrequencyGraph.MinValue;
        equal.Sonograph.MaxValue = equal.Sonograph.MinValue;
        dlg.PushSettingsToPages(equal, false);
        EXPECT_EQ(SpinPos(page, c.maxSpin), SpinPos(page, c.minSpin) + 1);
    }
}

// The edit 1340 shows its spin's position in tenths, so 5 reads 0.5 and 100 is the top value of
// 10, written as the infinity sign.
TEST_F(OptionFixture, LevelMeterShowsInfinityForTenAndReadsItBack)
{
    auto& dlg = Open();
    auto& meter = Page(7);
    Spin(meter, 1341, 100);
    EXPECT_EQ(Text(meter, 1340), L"\u221E");
    Spin(meter, 1341, 5);
    EXPECT_EQ(Text(meter, 1340), L"0.5");
    // The page must be able to read its own sign. Otherwise leaving the edit untouched would lose
    // the value.
    Type(meter, 1340, L"\u221E");
    EXPECT_EQ(Text(meter, 1340), L"\u221E");
    EXPECT_EQ(SpinPos(meter, 1341), 100);
    EXPECT_DOUBLE_EQ(dlg.CollectPageSettings().LevelMeter.PeakLevelAcceleration, 10.0);
    Type(meter, 1340, L"12");
    EXPECT_EQ(Text(meter, 1340), L"\u221E"); // clamped to 10, which shows as infinity
    // Linear scale: the logarithmic minimum has no use.
    Choose(meter, 1335, 1);
    EXPECT_FALSE(Enabled(meter, 1336));
    EXPECT_FALSE(Enabled(meter, 1337));
    // This spin counts in hundredths, unlike the one above: 37 reads 0.37.
    Spin(meter, 1343, 37);
    EXPECT_EQ(Text(meter, 1342), L"0.37");
}

TEST_F(OptionFixture, CapturePageListsTheDefaultDeviceFirstAndNeverPinsIt)
{
    // The row for the default device is at index 0 in each case, and a stored GUID_NULL must come
    // back as GUID_NULL. If the first real device were stored in its place, the choice would no
    // longer follow the system's default.
    struct Case {
        const char* what;
        std::vector<Sound::DeviceInfo> devices;
        GUID stored;
        int shownIndex;
        GUID collected;
    } cases[] = {
        {"default first, default stored",
         {{GUID_NULL, L"Default", L""}, {Guid(7), L"USB", L"usb"}},
         GUID_NULL,
         0,
         GUID_NULL},
        {"a listed device", {{GUID_NULL, L"Default", L""}, {Guid(7), L"USB", L"usb"}}, Guid(7), 1, Guid(7)},
        // A list without the default row still starts with one: "default" stays default.
        {"no default row", {{Guid(7), L"USB", L"usb"}, {Guid(8), L"HDMI", L"hdmi"}}, GUID_NULL, 0, GUID_NULL},
        {"no devices", {}, GUID_NULL, 0, GUID_NULL},
    };
    for (const auto& c : cases) {
        // The list must be in place before the capture page is made and fills its combo box. The
        // scope ends with each round, so a case never starts from the devices of the one before.
        DeviceListScope scope(c.devices);
        settings.Capture.CaptureDevice = c.stored;
        auto& dlg = Open();
        auto& capture = Page(0);
        EXPECT_EQ(capture.SendDlgItemMessage(1349, CB_GETCURSEL), c.shownIndex) << c.what;
        EXPECT_TRUE(dlg.CollectPageSettings().Capture.CaptureDevice == c.collected) << c.what;
        // Showing the page is no edit, so the apply button stays off even where the page had to
        // add the default row itself.
        EXPECT_FALSE(Enabled(dlg, 1079)) << c.what;
        // The default row reads in Japanese whatever name the sound layer gave it.
        wchar_t item[64] = {};
        capture.SendDlgItemMessage(1349, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
        // With no devices the only row is an error text, yet it still collects as the default
        // device.
        EXPECT_EQ(std::wstring(item),
                  c.devices.empty() ? L"<エラー: デバイスが存在しません>" : L"既定のキャプチャーデバイス")
            << c.what;
    }
}

TEST_F(OptionFixture, CapturePageFiguresAndUnlistedFormats)
{
    settings.Capture.Format = DSP::MakeWaveFormat(2, 44100, 16);
    settings.Capture.FFTLine = 2048;
    auto& dlg = Open();
    auto& capture = Page(0);
    // 44100 frames * 2 channels * 2 bytes = 176400 bytes a second, which divided by 1024 gives
    // 172.3. The line below is the sample rate over the FFT lines, 44100 / 2048 = 21.5.
    EXPECT_EQ(Text(capture, 1025), L"172.3 (KB/s)");
    EXPECT_EQ(Text(capture, 1033), L"21.5 (Hz)");
    EXPECT_EQ(Text(capture, 1032), L"2048");

    settings.Capture.Format = DSP::MakeWaveFormat(1, 44100, 16);
    // The field is changed directly because the aim is a format the combo box does not offer.
    settings.Capture.Format.wBitsPerSample = 24; // not in the list: no selection, stored as 8 bits
    dlg.PushSettingsToPages(settings, false);
    EXPECT_EQ(capture.SendDlgItemMessage(1024, CB_GETCURSEL), -1);
    EXPECT_EQ(dlg.CollectPageSettings().Capture.Format.wBitsPerSample, 8);
}

TEST_F(OptionFixture, WholeSecondsAndClampsOnLeavingAnEdit)
{
    // The record holds milliseconds and the page whole seconds. 1999 is cut down to 1, not rounded
    // to 2, and merely having the page open makes the collected value 1000.
    settings.Record.MaxTime = 1999;
    settings.Record.LimitTime = true;
    auto& dlg = Open();
    auto& record = Page(1);
    EXPECT_EQ(Text(record, 1053), L"1");
    EXPECT_EQ(dlg.CollectPageSettings().Record.MaxTime, 1000);
    // Clamping happens when the edit is left, and the spin has to follow the corrected text, not
    // the typed one.
    Type(record, 1053, L"500");
    EXPECT_EQ(Text(record, 1053), L"120");
    EXPECT_EQ(SpinPos(record, 1054), 120);
    // Text without a number reads as zero.
    Type(record, 1058, L"x");
    EXPECT_EQ(Text(record, 1058), L"0");
}

// Every integer edit of the pages reads a number too long for its type as
// one above its maximum, as a person who typed too many digits means it.
TEST_F(OptionFixture, AnIntegerTooLongForItsTypeReadsAsTheFieldsMaximum)
{
    // Must be set before the sheet opens, because pages 11 to 13 exist only with it and the table
    // below visits them.
    settings.System.EnableHiddenProfile = true;
    settings.Record.LimitTime = true;
    auto& dlg = Open();
    const struct {
        int page;
        UINT edit;
    } edits[] = {{1, 1053}, {2, 1068}, {3, 1170},  {3, 1173},  {3, 1176},  {3, 1178},  {6, 1035},
                 {6, 1037}, {6, 1039}, {11, 1119}, {11, 1399}, {11, 1122}, {12, 1253}, {13, 1329}};
    for (const auto& e : edits) {
        auto& page = Page(e.page);
        // The maximum is learnt from the page itself, so the table needs no limits of its own.
        Type(page, e.edit, L"100000"); // above every maximum, and well inside int
        const std::wstring maximum = Text(page, e.edit);
        // The texts are one above the largest int, 2^32, whose low 32 bits are all zero, and
        // twenty nines, which pass even 64 bits. A reader that wraps would show a small or
        // negative number for them.
        for (const std::wstring& text :
             {std::wstring(L"2147483648"), std::wstring(L"4294967296"), std::wstring(20, L'9')}) {
            // A small value goes in first. Without it the maximum left by the round before would
            // still be there, and a text that was ignored would pass.
            Type(page, e.edit, L"3");
            Type(page, e.edit, text);
            EXPECT_EQ(Text(page, e.edit), maximum)
                << "page " << e.page << ", edit " << e.edit << ": " << QString::fromStdWString(text).toStdString();
        }
    }
    // The time limit as it is applied: the maximum of 120 s.
    Type(Page(1), 1053, L"2147483648");
    EXPECT_EQ(dlg.CollectPageSettings().Record.MaxTime, 120000);
}

TEST_F(OptionFixture, AnalysisFiguresOfShortBlocksWithLargeOverlap)
{
    // 256 lines last 256 / 44100 = 5.8 ms. An overlap of 0.99 would leave a step of about 0.06 ms,
    // but the step shown is no shorter than 1 ms. That is about 44 of the 256 samples, so the
    // overlap really reached is 82.8 %.
    settings.Analysis.FFTLine = 256;
    settings.Analysis.OverlapRatio = 0.99;
    auto& dlg = Open();
    // The format is sent out before the analysis page exists, so the sheet has to pass it on when
    // the page is made.
    dlg.BroadcastWaveFormat(DSP::MakeWaveFormat(1, 44100, 16), 2);
    auto& analysis = Page(2);
    EXPECT_EQ(Text(analysis, 1397), L"5.8 (ms)");
    EXPECT_EQ(Text(analysis, 1072), L"1 (ms)");
    EXPECT_EQ(Text(analysis, 1071), L"82.8 (%)");
    // The FFT lines and overlap go to both sections.
    Choose(analysis, 1396, 3);
    const CSystemProfile p = dlg.CollectPageSettings();
    EXPECT_EQ(p.Capture.FFTLine, 2048);
    EXPECT_EQ(p.Analysis.FFTLine, 2048);
}

TEST_F(OptionFixture, DefaultsResetTheirOwnPageOnly)
{
    settings.TimeGraph.MaxValue = 5;
    settings.LevelMeter.MinValue = 0.01;
    auto& dlg = Open();
    auto& time = Page(4);
    auto& meter = Page(7);
    // An edit not yet applied on another page: the defaults button of the time graph page must
    // leave it alone.
    Type(meter, 1336, L"0.0001");
    Click(time, 1242);
    EXPECT_EQ(Text(time, 1114), L"1");
    EXPECT_EQ(Text(meter, 1336), L"0.0001");
    // Until here the settings still hold 5 and 0.01. Applying writes both pages, the reset one and
    // the edited one.
    Click(dlg, 1079);
    EXPECT_DOUBLE_EQ(settings.TimeGraph.MaxValue, 1.0);
    EXPECT_DOUBLE_EQ(settings.LevelMeter.MinValue, 0.0001);
}

TEST_F(OptionFixture, ModifierCombosStayDistinctTheChangedOneWinning)
{
    settings.System.OperationRange = 1; // Ctrl
    settings.System.OperationMove = 2;  // Shift
    settings.System.OperationZoom = 3;  // Ctrl+Shift
    // Adds the top bit to the stored value, so the page has to separate the modifier from it
    // before choosing a row.
    settings.System.OperationMove |= static_cast<int>(0x80000000u);
    auto& dlg = Open();
    auto& mouse = Page(8);
    // Row n stands for the value n + 1. Three modifiers are shared by three combo boxes, so the
    // one that loses its value can only take what the changed one gave up. From 1, 2, 3 this
    // choice gives 2, 1, 3 and the next 2, 3, 1.
    Choose(mouse, 1182, 1); // Range: Shift -> Move takes Ctrl
    EXPECT_EQ(mouse.SendDlgItemMessage(1184, CB_GETCURSEL), 0);
    Choose(mouse, 1184, 2); // Move: Ctrl+Shift -> Zoom takes Ctrl
    EXPECT_EQ(mouse.SendDlgItemMessage(1186, CB_GETCURSEL), 0);
    const CSystemProfile p = dlg.CollectPageSettings();
    EXPECT_EQ(p.System.OperationRange, 2);
    EXPECT_EQ(p.System.OperationMove, 3); // never with the context-menu bit
    EXPECT_EQ(p.System.OperationZoom, 1);
}

TEST_F(OptionFixture, ToolBarCheckOfOneSelectedRowGoesToAllSelected)
{
    // Starts with no command on the bar, so each check mark found later comes from this test.
    settings.ToolBar.Commands.clear();
    auto& dlg = Open();
    auto& bar = Page(9);
    auto* list = static_cast<CListCtrl*>(bar.GetDlgItem(1137));
    ASSERT_GE(list->GetItemCount(), 4);
    for (int i : {0, 2, 3})
        list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    // Row 2 is one of the three selected rows, so its check mark goes to 0 and 3 as well. Row 1
    // lies between them but is not selected and stays clear.
    list->SetCheck(2, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->GetCheck(i), i != 1) << i;
    const CSystemProfile p = dlg.CollectPageSettings();
    EXPECT_EQ(p.ToolBar.Commands.size(), 3u);
    // The item data of a row is its command number, the same number the settings store.
    EXPECT_TRUE(p.ToolBar.Commands.count(static_cast<int>(list->GetItemData(3))));
    EXPECT_TRUE(Enabled(dlg, 1079));
}

TEST_F(OptionFixture, HiddenPagesWriteTheirKeysAndUnifyTheDigits)
{
    settings.System.EnableHiddenProfile = true;
    // One field serves both graphs. It shows the time graph's 4, and collecting writes that over
    // the frequency graph's 6 without any edit.
    settings.TimeGraph.AutoRangeSignificantDigits = 4;
    settings.FrequencyGraph.AutoRangeSignificantDigits = 6;
    auto& dlg = Open();
    auto& hidden = Page(11);
    EXPECT_EQ(Text(hidden, 1122), L"4");
    EXPECT_EQ(dlg.CollectPageSettings().FrequencyGraph.AutoRangeSignificantDigits, 4);

    auto& hidden2 = Page(12);
    // The click below toggles the box, so the test means something only if automatic setting is on
    // at the start.
    ASSERT_TRUE(settings.Capture.AutoDisplaySetting);
    EXPECT_FALSE(Enabled(hidden2, 1255));
    Click(hidden2, 1387); // automatic setting off: the manual ones apply
    EXPECT_TRUE(Enabled(hidden2, 1165));
    EXPECT_TRUE(Enabled(hidden2, 1255));
    // The field takes whole numbers: reading stops at the point and the rest is dropped.
    Type(hidden2, 1167, L"1.5");
    EXPECT_EQ(Text(hidden2, 1167), L"1");
    // A display-update ratio of 0 is kept; the timer it leads to still has the layer's floor.
    Type(hidden2, 1255, L"0");
    EXPECT_DOUBLE_EQ(dlg.CollectPageSettings().Capture.DisplayUpdateRatio, 0.0);
    CWnd timerWindow;
    ASSERT_TRUE(timerWindow.Create(nullptr, RECT{0, 0, 10, 10}));
    // The product is 30 * 0 = 0 ms, and the window's timer raises it to 10.
    timerWindow.SetTimer(1, static_cast<UINT>(30 * dlg.CollectPageSettings().Capture.DisplayUpdateRatio));
    EXPECT_EQ(timerWindow.GetTimerInterval(1), 10u);
    timerWindow.DestroyWindow();
}

TEST_F(OptionFixture, PagesNeverOpenedContributeNothing)
{
    settings.Sonograph.Display = 9; // outside the list: a shown page would store Color2
    // Page 11 would copy this number to the other graph once shown. It stays closed, so the two
    // may differ.
    settings.TimeGraph.AutoRangeSignificantDigits = 4;
    auto& dlg = Open();
    Page(1);
    const CSystemProfile p = dlg.CollectPageSettings();
    EXPECT_EQ(p.Sonograph.Display, settings.Sonograph.Display);
    // The record page was opened and must give back exactly what it got. It works in whole
    // seconds, so this also relies on the default time limit having no odd milliseconds.
    EXPECT_TRUE(p.IsEqual(settings));
}

TEST_F(OptionFixture, SonographPaletteFollowsTheComboAtOnce)
{
    auto& dlg = Open();
    auto& sono = static_cast<Dialog::COptionDlgSonograph&>(Page(6));
    EXPECT_EQ(sono.ShownPalette(), settings.Sonograph.Display);
    Choose(sono, 1043, 3);
    EXPECT_EQ(sono.ShownPalette(), 3);
    // The preview follows the choice at once, but the settings keep the old palette until it is
    // applied.
    EXPECT_EQ(settings.Sonograph.Display, 1);
    Type(sono, 1035, L"99999"); // above the screen's width: cut to it
    // The width comes from the fixture's environment, which reports a screen of 1600 by 900, not
    // from the real display.
    EXPECT_EQ(Text(sono, 1035), L"1600");
    Click(sono, 1398);
    EXPECT_TRUE(Enabled(dlg, 1079));
}

TEST_F(OptionFixture, AssigningAShortcutTakesItFromItsHolderAndReplacesTheCommandsOld)
{
    const CCommandInfoTable& commands = CCommandInfoTable::Get();
    ASSERT_GE(commands.size(), 3u);
    const WORD first = commands[0].Id, second = commands[1].Id;
    // An empty table removes the default shortcuts. They could otherwise hold one of the keys used
    // here, and the last check could not expect an empty table.
    settings.Accelerators = GenericUtility::CAcceleratorTable();
    settings.Accelerators.Set(FVIRTKEY | FCONTROL, 'O', first);
    settings.Accelerators.Set(FVIRTKEY | FCONTROL, 'P', second);
    auto& dlg = Open();
    auto& keys = static_cast<Dialog::COptionDlgAccelerator&>(Page(10));
    auto* list = static_cast<CListCtrl*>(keys.GetDlgItem(1247));
    EXPECT_EQ(list->GetItemText(0, 1), L"Ctrl+O");
    // With no row selected and no key pressed there is nothing to assign or to remove.
    EXPECT_FALSE(Enabled(keys, 1250));
    EXPECT_FALSE(Enabled(keys, 1251));

    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The edit is fed key presses and releases directly. Ctrl goes down first and up last, as in a
    // real key combination.
    keys.KeyEdit().OnKey(VK_CONTROL, true);
    keys.KeyEdit().OnKey('O', true);
    keys.KeyEdit().OnKey('O', false);
    keys.KeyEdit().OnKey(VK_CONTROL, false);
    EXPECT_EQ(Text(keys, 1248), L"Ctrl+O"); // kept after the release
    // Names the command that holds the pressed keys now, so the person sees whose shortcut will be
    // taken.
    EXPECT_EQ(Text(keys, 1249), QString::fromStdString(commands[0].Caption).toStdWString());
    EXPECT_TRUE(Enabled(keys, 1250));
    Click(keys, 1250);
    EXPECT_EQ(list->GetItemText(0, 1), L"");
    EXPECT_EQ(list->GetItemText(1, 1), L"Ctrl+O");
    const CSystemProfile p = dlg.CollectPageSettings();
    EXPECT_TRUE(p.Accelerators.GetByCommand(first).empty());
    // Exactly one entry shows that the command's old Ctrl+P was replaced, not kept beside the new
    // one.
    ASSERT_EQ(p.Accelerators.GetByCommand(second).size(), 1u);
    EXPECT_EQ(p.Accelerators.GetByCommand(second)[0].key, 'O');
    EXPECT_TRUE(Enabled(dlg, 1079));

    // Two rows selected: no assignment, but both lose their shortcuts on removal.
    keys.KeyEdit().OnKey(VK_CONTROL, true);
    keys.KeyEdit().OnKey('K', true);
    // Selecting row 0 adds to the selection, since row 1 is still selected from before. A shortcut
    // can belong to one command only, so assigning is switched off.
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_FALSE(Enabled(keys, 1250));
    // A click on the disabled button must do nothing, so row 0 stays without a key.
    Click(keys, 1250);
    EXPECT_EQ(list->GetItemText(0, 1), L"");
    Click(keys, 1251);
    EXPECT_EQ(list->GetItemText(1, 1), L"");
    EXPECT_TRUE(dlg.CollectPageSettings().Accelerators.GetEntries().empty());
}

TEST_F(OptionFixture, ACheckBoxEnablesItsControlsOnClicksRevertAndDefaults)
{
    settings.Sonograph.LimitTime = true;
    auto& dlg = Open();
    auto& limits = Page(3);
    const std::vector<UINT> dependent = {1173, 1174, 1175, 1176, 1177, 1178, 1179};
    // Tells whether every control is in the given state. Asking for false therefore means that all
    // are disabled, not merely one of them.
    auto allEnabled = [&](bool enabled) {
        for (UINT id : dependent)
            if (Enabled(limits, id) != enabled)
                return false;
        return true;
    };
    EXPECT_TRUE(allEnabled(true));
    Click(limits, 1172);
    EXPECT_TRUE(allEnabled(false));
    EXPECT_TRUE(Enabled(limits, 1170)); // the other group keeps its state
    // Reverting reloads the pages from the settings, where the limit is still on because nothing
    // was applied. The dependent controls must follow although nobody clicked their box.
    Click(dlg, 1080);
    EXPECT_TRUE(allEnabled(true));
    // Switched off again, so that the defaults button does not start from the state just restored.
    Click(limits, 1172);
    Click(limits, 1242);
    // Compares with the default record itself, so the test holds whether the limit is on or off by
    // default.
    EXPECT_EQ(allEnabled(true), CSystemProfile::GetDefault().Sonograph.LimitTime);
}

// Every control the pages explain has its tip text, and tips are on unless
// switched off; a control id without its template control is a typo here.
TEST_F(OptionFixture, EveryExplainedControlHasItsToolTipText)
{
    // Each entry is a dialog template and the controls in it that have a tip. A tip is the string
    // whose number equals the control's id, so one number is looked up in both places.
    const struct {
        UINT dialog;
        std::vector<UINT> controls;
    } templates[] = {
        {117, {1380, 1077, 1078, 1389, 1390, 1391, 1079, 1080}},
        {111, {1349, 1022, 1023, 1024, 1242}},
        {114, {1052, 1053, 1055, 1056, 1057, 1058, 1060}},
        {116, {1396, 1068, 1074, 1075}},
        {128, {1169, 1170, 1172, 1173, 1175, 1176, 1178}},
        {122, {1113, 1114}},
        {118, {1081, 1082, 1083, 1013, 1016, 1394}},
        {112, {1035, 1037, 1398, 1039, 1041, 1042, 1043, 1045, 1047}},
        {136, {1335, 1336, 1340, 1338, 1339, 1344, 1342}},
        {129, {1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187}},
        {126, {1137}},
        {135, {1247, 1248, 1250, 1251}},
        {123, {1118, 1119, 1121, 1393, 1399, 1122, 1124, 1125, 1126, 1127, 1128, 1129, 1130, 1131, 1132}},
        {127, {1166, 1167, 1246, 1253, 1165, 1255, 1386, 1254}},
        {140, {1116, 1117, 1328, 1329, 1381, 1164, 1392, 1168, 1245}},
    };
    EXPECT_TRUE(CSystemProfile::GetDefault().System.EnableToolHelp);
    // The program's whole string table: the settings bar shares some controls' ids and tips.
    platform::ui::ResourceFile all;
    std::string error;
    ASSERT_TRUE(Resources::LoadAnalyserResources(all, &error)) << error;
    for (const auto& t : templates) {
        const platform::ui::DialogTemplate* dialog = all.FindDialog(t.dialog);
        ASSERT_NE(dialog, nullptr) << t.dialog;
        for (const UINT id : t.controls) {
            const bool inTemplate = std::any_of(dialog->controls.begin(), dialog->controls.end(),
                                                [id](const platform::ui::ControlTemplate& c) { return c.id == id; });
            EXPECT_TRUE(inTemplate) << t.dialog << " " << id;
            // The pointer is tested first, so a missing string is reported as a failure and not
            // read through.
            const std::string* tip = all.FindString(id);
            EXPECT_TRUE(tip && !tip->empty()) << t.dialog << " " << id;
        }
    }
}

// The keyboard page sizes its columns to the command names and keys, so
// that no name is cut; the tool-bar page's list has no header bar.
TEST_F(OptionFixture, KeyboardColumnsFitTheirTextsAndTheToolBarListHasNoHeader)
{
    auto& dlg = Open();
    // The windows are really shown because the widths compared below depend on a finished layout.
    owner.window.ShowWindow(true);
    dlg.ShowWindow(true);
    auto& keys = Page(10);
    auto* list = static_cast<CListCtrl*>(keys.GetDlgItem(1247));
    ASSERT_GT(list->GetItemCount(), 0);
    EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_LABELTIP);
    const QFontMetrics metrics(list->GetWidget()->font());
    int widest = 0;
    // The first column must be at least as wide as the longest name in the list's own font.
    for (int i = 0; i < list->GetItemCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdWString(list->GetItemText(i, 0))));
    EXPECT_GE(list->GetColumnWidth(0), widest);
    // The rest of the rows' area, inside the list's frame and scroll bar.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(list->GetWidget());
    ASSERT_NE(area, nullptr);
    // The columns were sized before the list was laid out: once it is, the
    // rows need the vertical scroll bar and the keys end beside it.
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return area->verticalScrollBar()->isVisible(); }, 20000));
    // The viewport leaves out the frame and the scroll bar. The two columns must fill it exactly:
    // a pixel more would bring up the horizontal bar, a pixel less would leave a gap.
    EXPECT_EQ(list->GetColumnWidth(0) + list->GetColumnWidth(1), area->viewport()->width()) << "the keys take the rest";
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the keys end inside the rows' area";
    EXPECT_TRUE(list->GetHeaderCtrl()->IsWindowVisible());

    auto* bar = static_cast<CListCtrl*>(Page(9).GetDlgItem(1137));
    EXPECT_FALSE(bar->GetHeaderCtrl()->IsWindowVisible());
    RECT first{};
    ASSERT_TRUE(bar->GetItemRect(0, &first, LVIR_BOUNDS));
    // The top of row 0 must be where the hidden header would begin; a lower start would mean its
    // space is still kept free.
    EXPECT_EQ(first.top, bar->GetHeaderCtrl()->GetWidget()->geometry().top()) << "the rows start at the top";
}

// The page tree and each page's lists at the sheet's first opening: every
// name and column ends inside its list, with no horizontal scroll bar.
TEST_F(OptionFixture, NoListOrTreeShowsAHorizontalBarAtTheFirstOpening)
{
    Open().ShowWindow(true);
    // These are the pages that exist without the hidden profile. Each is checked right after it is
    // shown, together with the sheet's page tree, so a bar is reported with its page number.
    for (int number = 0; number <= 10; ++number) {
        Page(number);
        EXPECT_EQ(korvex_test::HorizontalBarsIn(*sheet), "") << "page " << number;
    }
}
