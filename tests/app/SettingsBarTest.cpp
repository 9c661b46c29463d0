// The settings bar on a stand-in main window that owns a real option sheet
// over the test's own settings record (saved into a temporary INI file), so
// a change made on the bar travels the whole way back to the bar. Driven
// through the controls' messages; the delay timer's tick is sent by hand.
#include "MainWindow/Bars/SettingsBar.h"
#include "MainWindow/Bars/DialogBarEx.h"
#include "Options/OptionDlg.h"
#include "Options/OptionDlgPage.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "res/AnalyserResources.h"
#include "ui/Dialog/ControlToolTips.h"
#include "ui/Dialog/WindowSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Dialog::CSettingsBar;

namespace {

constexpr UINT kFFTLine = CSettingsBar::kFFTLineId, kOverlap = CSettingsBar::kOverlapRatioId,
               kOverlapSpin = CSettingsBar::kOverlapRatioSpinId, kWidth = CSettingsBar::kWidthPerDataId,
               kWidthSpin = CSettingsBar::kWidthPerDataSpinId, kWindowFunction = CSettingsBar::kWindowFunctionId,
               kStereo = CSettingsBar::kStereoOperationId;
constexpr UINT kSheetApply = 1079;

// What the bar asks of the main window, and what the option sheet tells it.
class FakeMainWindow : public CWnd, public Dialog::IOptionDlgOwner, public Dialog::ISettingsBarOwner {
public:
    explicit FakeMainWindow(CSystemProfile* settings) : settings(settings), bar(this) {}

    void ApplySystemProfile(const CSystemProfile& before, const CSystemProfile& after) override
    {
        applied.push_back({before, after});
        bar.SetControls(before, after);
    }
    void ShowOptionDlg(bool show) override { GetOptionDlg()->ShowWindow(show); }
    bool IsOptionDlgShown() const override { return sheet && sheet->IsWindowVisible(); }
    CWnd* GetOwnerWindow() override { return this; }

    void ApplyModification(Dialog::COptionDlg::IModifySystemProfile* change) override
    {
        ++modifications;
        GetOptionDlg()->ApplyModification(change);
    }
    const CSystemProfile& GetCurrentSettings() const override { return *settings; }

    Dialog::COptionDlg* GetOptionDlg()
    {
        if (!sheet) {
            sheet = std::make_shared<Dialog::COptionDlg>(this, settings);
            EXPECT_TRUE(sheet->CreateSheet(this));
        }
        return sheet.get();
    }

    struct Change {
        CSystemProfile before, after;
    };
    std::vector<Change> applied;
    int modifications = 0;
    CSystemProfile* settings;
    std::shared_ptr<Dialog::COptionDlg> sheet;
    CSettingsBar bar;

protected:
    // As the main window's message map: the bar's controls first.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        return bar.OnCommand(wParam, lParam) || CWnd::OnCommand(wParam, lParam);
    }
};

class SettingsBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::EnsureApplication();
        std::string error;
        ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
        platform::ui::SetResources(&resources);
        resources.RegisterStrings(); // tool tips; registered again by each test, as the file is the test's own
        ini = dir.filePath("Korvex.ini").toStdString();
        CSystemProfile::SetProfileFileName(ini);
        CSystemProfile::Environment env;
        env.screenSize = [](int) { return SIZE{1600, 900}; };
        CSystemProfile::SetEnvironment(env);
        settings.Analysis.FFTLine = settings.Capture.FFTLine = 2048;
        settings.Analysis.OverlapRatio = settings.Capture.OverlapRatio = 0.5;
        settings.Analysis.Normalize();
        settings.Capture.Normalize();
    }
    void TearDown() override
    {
        main.reset();
        Dialog::BindWindowSettings({});
        CSystemProfile::SetProfileFileName("");
        CSystemProfile::SetEnvironment({});
        platform::ui::SetResources(nullptr);
    }
    // The main window with its bar on the settings as they are now.
    FakeMainWindow& Open()
    {
        main = std::make_unique<FakeMainWindow>(&settings);
        EXPECT_TRUE(main->Create(nullptr, RECT{0, 0, 900, 300}));
        EXPECT_TRUE(main->bar.Create(main.get(), settings));
        main->ShowWindow(true);
        main->GetWidget()->activateWindow();
        EXPECT_TRUE(platform::ui::PumpUntil([this] { return IsActive(*main); }, 2000));
        return *main;
    }
    static bool IsActive(CWnd& w) { return QApplication::activeWindow() == w.GetWidget(); }
    static bool HasFocus(CWnd& w)
    {
        CWnd* focus = CWnd::GetFocus();
        return focus && focus->GetSafeHwnd() == w.GetSafeHwnd();
    }
    Dialog::CDialogBarEx& Bar() { return *main->bar.GetBarWindow(); }
    CWnd& Control(UINT id) { return *Bar().GetDlgItem(id); }
    int Selection(UINT id) { return static_cast<int>(Control(id).SendMessage(CB_GETCURSEL)); }
    std::wstring Text(UINT id) { return Control(id).GetWindowText(); }

    // As a person picks an item: the list's own notification follows.
    void Choose(UINT id, int index)
    {
        Control(id).SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
        auto* combo = qobject_cast<QComboBox*>(Control(id).GetWidget());
        ASSERT_NE(combo, nullptr);
        emit combo->activated(index);
    }
    // A click on the up arrow of an up-down.
    void ClickUp(UINT id)
    {
        CWnd& spin = Control(id);
        spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
        spin.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
    }
    // The person types into an edit and moves on to the next control.
    void TypeAndLeave(UINT id, const std::wstring& text)
    {
        CWnd& edit = Control(id);
        edit.SetFocus();
        ASSERT_TRUE(HasFocus(edit));
        edit.SetWindowText(text);
        Control(kWindowFunction).SetFocus();
        ASSERT_FALSE(HasFocus(edit));
    }
    bool Armed() { return Bar().HasTimer(CSettingsBar::kDelayTimerId); }
    // The delay elapsing.
    void Tick() { Bar().SendMessage(WM_TIMER, CSettingsBar::kDelayTimerId); }

    QTemporaryDir dir;
    std::string ini;
    platform::ui::ResourceFile resources;
    CSystemProfile settings;
    std::unique_ptr<FakeMainWindow> main;
};

std::vector<std::wstring> Items(CWnd& combo)
{
    std::vector<std::wstring> items;
    const int n = static_cast<int>(combo.SendMessage(CB_GETCOUNT));
    for (int i = 0; i < n; ++i)
        items.push_back(static_cast<CComboBox&>(combo).GetLBText(i));
    return items;
}

} // namespace

TEST(SettingsBarValues, FFTLineToComboIndexTakesTheNextPowerOfTwoWithinTheList)
{
    const struct {
        int lines, index;
    } cases[] = {{3000, 4}, {4096, 4},  {256, 0},   {1, 0},     {0, 0},      {-5, 0},
                 {257, 1},  {32768, 7}, {32769, 8}, {65536, 8}, {1 << 30, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(CSettingsBar::FFTLineToComboIndex(c.lines), c.index) << c.lines;
}

TEST(SettingsBarValues, OverlapRatioShowsAsRoundedPercentWithinTheRange)
{
    const struct {
        double ratio;
        int percent;
    } cases[] = {{0.5, 50}, {0.125, 13}, {0.99, 99}, {0.999, 99}, {0, 0}, {-0.2, 0}, {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CSettingsBar::OverlapRatioToPercent(c.ratio), c.percent) << c.ratio;
}

TEST_F(SettingsBarFixture, CreateFillsTheListsFromTheTemplateAndShowsTheSettings)
{
    settings.Analysis.FFTLine = 3000; // not normalised: the bar shows the next list entry
    settings.Analysis.OverlapRatio = 0.125;
    settings.Sonograph.WidthPerData = 70;
    settings.Analysis.WindowFunction = 4;
    settings.Analysis.StereoOperation = 3;
    Open();
    EXPECT_EQ(Items(Control(kFFTLine)), (std::vector<std::wstring>{L"256", L"512", L"1024", L"2048", L"4096", L"8192",
                                                                   L"16384", L"32768", L"65536"}));
    EXPECT_EQ(Items(Control(kWindowFunction)).size(), 5u);
    EXPECT_EQ(Items(Control(kStereo)),
              (std::vector<std::wstring>{L"L のみ", L"R のみ", L"平均 (L+R)/2", L"差 (L-R)/2"}));
    EXPECT_EQ(Selection(kFFTLine), 4);
    EXPECT_EQ(Text(kOverlap), L"13");
    EXPECT_EQ(Text(kWidth), L"50");
    EXPECT_EQ(Selection(kWindowFunction), 4);
    EXPECT_EQ(Selection(kStereo), 3);
    // The bar is found among the control bars although the tool bar may share its id.
    const auto bars = ControlBars(main.get());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->GetSafeHwnd(), Bar().GetSafeHwnd());
    EXPECT_EQ(main->modifications, 0);
    EXPECT_FALSE(Armed());
}

TEST_F(SettingsBarFixture, ChosenFFTLinesReachBothSectionsAndTheIniFile)
{
    for (const auto& [index, lines] : {std::pair{8, 65536}, std::pair{0, 256}}) {
        SCOPED_TRACE(lines);
        Open();
        Choose(kFFTLine, index);
        EXPECT_EQ(main->modifications, 0); // not before the delay
        EXPECT_TRUE(Armed());
        EXPECT_EQ(Bar().GetTimerInterval(CSettingsBar::kDelayTimerId), CSettingsBar::kDelayMs);
        Tick();
        EXPECT_EQ(main->modifications, 1);
        EXPECT_EQ(settings.Analysis.FFTLine, lines);
        EXPECT_EQ(settings.Capture.FFTLine, lines);
        CSystemProfile saved;
        saved.Load(CSystemProfile::kSections, ini.c_str());
        EXPECT_EQ(saved.Analysis.FFTLine, lines);
        EXPECT_EQ(saved.Capture.FFTLine, lines);
    }
}

TEST_F(SettingsBarFixture, ClicksWithinTheDelayApplyOnceAfterTheLast)
{
    Open();
    ASSERT_EQ(Text(kOverlap), L"50");
    for (int i = 0; i < 3; ++i) {
        ClickUp(kOverlapSpin);
        EXPECT_TRUE(Armed());
    }
    EXPECT_EQ(Text(kOverlap), L"53");
    EXPECT_EQ(main->modifications, 0);
    Tick();
    EXPECT_EQ(main->modifications, 1);
    ASSERT_EQ(main->applied.size(), 1u);
    EXPECT_EQ(CSettingsBar::OverlapRatioToPercent(settings.Analysis.OverlapRatio), 53);
    EXPECT_EQ(CSettingsBar::OverlapRatioToPercent(settings.Capture.OverlapRatio), 53);
    EXPECT_FALSE(Armed());
    Tick(); // a stray tick applies nothing more
    EXPECT_EQ(main->modifications, 1);
    EXPECT_EQ(Text(kOverlap), L"53");
}

TEST_F(SettingsBarFixture, DifferentChangesWithinTheDelayApplyEachOnceInActionOrder)
{
    // Whichever is chosen first, the window function is applied first.
    for (bool windowFunctionFirst : {true, false}) {
        SCOPED_TRACE(windowFunctionFirst);
        settings = CSystemProfile();
        Open();
        if (windowFunctionFirst) {
            Choose(kWindowFunction, 3);
            Choose(kStereo, 0);
        } else {
            Choose(kStereo, 0);
            Choose(kWindowFunction, 3);
        }
        EXPECT_EQ(main->modifications, 0);
        Tick();
        ASSERT_EQ(main->applied.size(), 2u);
        const auto& first = main->applied[0];
        EXPECT_EQ(first.after.Analysis.WindowFunction, 3);
        EXPECT_EQ(first.after.Analysis.StereoOperation, first.before.Analysis.StereoOperation);
        EXPECT_EQ(main->applied[1].after.Analysis.StereoOperation, 0);
        EXPECT_EQ(settings.Analysis.WindowFunction, 3);
        EXPECT_EQ(settings.Analysis.StereoOperation, 0);
    }
}

TEST_F(SettingsBarFixture, AnEditLeftAppliesAtOnceAndShowsTheValueInForce)
{
    Open();
    ClickUp(kOverlapSpin); // pending 51 %, overtaken by what is typed
    TypeAndLeave(kOverlap, L"70");
    ASSERT_EQ(main->applied.size(), 1u);
    EXPECT_EQ(CSettingsBar::OverlapRatioToPercent(settings.Analysis.OverlapRatio), 70);
    EXPECT_EQ(CSettingsBar::OverlapRatioToPercent(settings.Capture.OverlapRatio), 70);
    EXPECT_FALSE(Armed());
    Tick();
    EXPECT_EQ(main->applied.size(), 1u);

    // Out of range: the largest ratio, and the edit shows it.
    TypeAndLeave(kOverlap, L"150");
    EXPECT_EQ(CSettingsBar::OverlapRatioToPercent(settings.Analysis.OverlapRatio), 99);
    EXPECT_EQ(Text(kOverlap), L"99");
    TypeAndLeave(kWidth, L"0");
    EXPECT_EQ(settings.Sonograph.WidthPerData, 1);
    EXPECT_EQ(Text(kWidth), L"1");
    const std::size_t changes = main->applied.size();

    // Left unchanged or emptied: nothing is applied, the value in force stays shown.
    TypeAndLeave(kWidth, L"1");
    TypeAndLeave(kOverlap, L"");
    EXPECT_EQ(main->applied.size(), changes);
    EXPECT_EQ(Text(kOverlap), L"99");
}

TEST_F(SettingsBarFixture, EnterAppliesTheFocusedEdit)
{
    Open();
    CWnd& edit = Control(kWidth);
    edit.SetWindowText(L"12");
    Control(kFFTLine).SetFocus();
    EXPECT_FALSE(main->bar.ApplyFocusedEdit());
    EXPECT_EQ(main->modifications, 0);
    edit.SetFocus();
    ASSERT_TRUE(HasFocus(edit));
    EXPECT_TRUE(main->bar.ApplyFocusedEdit());
    EXPECT_EQ(settings.Sonograph.WidthPerData, 12);
    EXPECT_TRUE(HasFocus(edit)); // the person goes on typing
}

TEST_F(SettingsBarFixture, AChangeFromTheSheetShowsOnlyWhatChangedAndAppliesNothingAgain)
{
    Open();
    Control(kOverlap).SetWindowText(L"7"); // being typed
    Dialog::COptionDlg* sheet = main->GetOptionDlg();
    sheet->SelectPage(2);
    Dialog::COptionDlgPage* analysis = sheet->GetPageByNumber(2);
    ASSERT_NE(analysis, nullptr);
    analysis->SendDlgItemMessage(kWindowFunction, CB_SETCURSEL, 0);
    analysis->SendMessage(WM_COMMAND, MAKEWPARAM(kWindowFunction, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(analysis->GetDlgItem(kWindowFunction)->GetSafeHwnd()));
    sheet->GetDlgItem(kSheetApply)->SendMessage(BM_CLICK);
    ASSERT_EQ(main->applied.size(), 1u);
    EXPECT_EQ(Selection(kWindowFunction), 0);
    EXPECT_EQ(Text(kOverlap), L"7");

    // All five at once: each shows, and what the writes raise applies nothing.
    CSystemProfile changed = settings;
    changed.Analysis.FFTLine = changed.Capture.FFTLine = 16384;
    changed.Analysis.OverlapRatio = changed.Capture.OverlapRatio = 0.25;
    changed.Sonograph.WidthPerData = 9;
    changed.Analysis.WindowFunction = 2;
    changed.Analysis.StereoOperation = 1;
    changed.Analysis.Normalize();
    changed.Capture.Normalize();
    ASSERT_TRUE(sheet->ApplySettings(changed));
    EXPECT_EQ(Selection(kFFTLine), 6);
    EXPECT_EQ(Text(kOverlap), L"25");
    EXPECT_EQ(Text(kWidth), L"9");
    EXPECT_EQ(Selection(kWindowFunction), 2);
    EXPECT_EQ(Selection(kStereo), 1);
    EXPECT_EQ(main->applied.size(), 2u);
    EXPECT_EQ(main->modifications, 0);
    EXPECT_FALSE(Armed());
}

TEST_F(SettingsBarFixture, ALoadedIniFileShowsOnTheBarOnceApplied)
{
    CSystemProfile other = settings;
    other.Analysis.FFTLine = other.Capture.FFTLine = 512;
    other.Analysis.StereoOperation = 1;
    other.Analysis.Normalize();
    other.Capture.Normalize();
    const std::string path = dir.filePath("other.ini").toStdString();
    ASSERT_TRUE(other.Save(CSystemProfile::kSections, path.c_str()));

    Open();
    Dialog::COptionDlg* sheet = main->GetOptionDlg();
    sheet->LoadFromFile(path);
    EXPECT_EQ(Selection(kFFTLine), 3); // loading alone applies nothing
    sheet->GetDlgItem(kSheetApply)->SendMessage(BM_CLICK);
    EXPECT_EQ(Selection(kFFTLine), 1);
    EXPECT_EQ(Selection(kStereo), 1);
}

TEST_F(SettingsBarFixture, ControlsTipTheirStringTableEntryWhileToolHelpIsOn)
{
    bool toolHelp = true;
    Dialog::WindowSettingBindings bindings;
    bindings.toolHelpEnabled = [&toolHelp] { return toolHelp; };
    Dialog::BindWindowSettings(bindings);
    Open();
    ASSERT_NE(Bar().GetToolTips(), nullptr);
    auto tip = [&](UINT id) {
        NMTTDISPINFOW info;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(Control(id).GetSafeHwnd());
        info.hdr.code = Dialog::TTN_NEEDTEXTW;
        info.uFlags = TTF_IDISHWND;
        Bar().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return info.lpszText ? std::wstring(info.lpszText) : std::wstring();
    };
    EXPECT_EQ(tip(kFFTLine).rfind(L"一回に FFT にかけるデータ点数", 0), 0u);
    EXPECT_EQ(tip(kWidth).rfind(L"ソノグラフの一列の幅", 0), 0u);
    EXPECT_EQ(tip(kOverlapSpin), L""); // no entry of its own

    // Made with tool help off: no tips at all.
    toolHelp = false;
    Open();
    EXPECT_EQ(Bar().GetToolTips(), nullptr);
}

TEST_F(SettingsBarFixture, TheFirstApplicationMakesTheSheetWithoutShowingIt)
{
    Open();
    EXPECT_EQ(main->sheet, nullptr);
    Choose(kStereo, 1);
    Tick();
    ASSERT_NE(main->sheet, nullptr);
    EXPECT_FALSE(main->sheet->IsWindowVisible());
    platform::ui::PumpEvents();
    EXPECT_TRUE(IsActive(*main));
    EXPECT_EQ(settings.Analysis.StereoOperation, 1);
}

TEST_F(SettingsBarFixture, PendingChangesDieWithTheBar)
{
    Open();
    Choose(kWindowFunction, 0);
    ClickUp(kWidthSpin);
    main.reset();
    EXPECT_EQ(settings.Analysis.WindowFunction, CSystemProfile().Analysis.WindowFunction);
    EXPECT_EQ(settings.Sonograph.WidthPerData, CSystemProfile().Sonograph.WidthPerData);
}
