// Settings application in the real main window, offscreen: the tool windows
// and their View checks, their saved places, the level meter ending a
// recording, changed settings stopping (or sparing) what runs, the panes of
// the view settings, and the sonograph buffer fit.
#include "Options/OptionDlg.h"
#include "Options/OptionDlgPage.h"
#include "Tools/CodomainDlg.h"
#include "Tools/LevelMeterDlg.h"
#include "Tools/ViewSettingDlg.h"
#include "common/DSP/WaveFormat.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WindowCapture.h"
#include "tests/mainwin/MainWindowFixture.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>

#include <cmath>

namespace {

using mainwin_test::CTonvistaDlg;
using ToolWindow = CTonvistaDlg::ToolWindow;

// Supplies the helpers for tests that drive the main window inside Run. A test that needs a
// setting from the start writes it to the current CSystemProfile before Run. One that changes a
// setting under a running window goes through ChangeSettings, so that ApplySystemProfile sees both
// the old and the new state. Recording tests first call StartRecordingWithData, so that there is a
// take with data to stop or keep. Checks placed after Run read what the window left in the
// profile.
class SettingsWindow : public mainwin_test::MainWindowFixture {
protected:
    // False means unchecked, but also that the item or the whole popup is absent. An expected
    // false alone therefore does not prove that the item exists; the toggle test expects true for
    // the same ids as well.
    static bool MenuChecked(CTonvistaDlg& dlg, UINT id)
    {
        // The display-range item is only there with the hidden settings on.
        CMenu* view = dlg.GetMenuPart().GetPopup(Dialog::MainMenu::Popup::View);
        const UINT state = view ? view->GetMenuState(id) : static_cast<UINT>(-1);
        // The value for a missing item has all bits set, MF_CHECKED among them, so it must be
        // ruled out before the bit is tested. Otherwise an absent item would count as checked.
        return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
    }
    // Applies a change the way the option sheet does: stored, then compared.
    static void ChangeSettings(CTonvistaDlg& dlg, const std::function<void(CSystemProfile&)>& change)
    {
        // This has to be a copy. The change edits the current profile in place, and a reference
        // would leave ApplySystemProfile comparing the profile with itself.
        const CSystemProfile previous = CSystemProfile::GetCurrent();
        change(CSystemProfile::GetCurrent());
        dlg.ApplySystemProfile(previous, CSystemProfile::GetCurrent());
    }
    // The ASSERT macros return from this helper only, so a caller carries on after a failure here
    // and its own checks will fail too.
    static void StartRecordingWithData(CTonvistaDlg& dlg)
    {
        // The previous take goes without the save question.
        dlg.GetRecordings().GetAt(0)->modified = false;
        dlg.StartRecording();
        ASSERT_TRUE(dlg.GetCaptureControl().IsRecording());
        // Recorded data arrives while events are pumped. Waiting for the first bytes makes sure
        // that later steps act on a take that really holds something.
        ASSERT_TRUE(korvex_test::PumpUntil([&] { return dlg.GetRecordings().GetAt(0)->GetDataSize() > 0; }));
    }
};

TEST_F(SettingsWindow, ViewCommandsToggleEachToolWindowAndItsChecks)
{
    CSystemProfile::GetCurrent().System.EnableHiddenProfile = true;
    Run([&](CTonvistaDlg& dlg) {
        Dialog::CToolBarEx* bar = dlg.GetToolBarPart().GetWindow();
        for (UINT id = 33200; id <= 33203; ++id) {
            SCOPED_TRACE(id);
            // The command ids run in the order of the ToolWindow values, so the offset is the
            // value: 33202 - 33200 = 2, the level meter. Reordering either side breaks this cast
            // and the same cast in the other tests.
            const auto which = static_cast<ToolWindow>(id - 33200);
            CWnd* window = dlg.GetToolWindow(which);
            ASSERT_NE(window, nullptr);
            // The order matters: the window starts hidden, the first command has to show it and
            // the second to hide it again. Each window is thus left closed for the steps after the
            // loop.
            for (bool shown : {true, false}) {
                dlg.SendMessage(WM_COMMAND, id, 0);
                EXPECT_EQ(dlg.IsToolWindowShown(which), shown);
                EXPECT_EQ(window->IsWindowVisible(), shown);
                EXPECT_EQ(MenuChecked(dlg, id), shown);
                // A command without a button has a negative index, and then there is no button
                // state to compare.
                if (bar && bar->CommandToIndex(static_cast<int>(id)) >= 0) {
                    EXPECT_EQ(bar->IsButtonChecked(static_cast<int>(id)), shown);
                }
            }
        }
        // The windows' own close boxes clear the checks too.
        dlg.ToggleToolWindow(33202);
        dlg.ToggleToolWindow(33200);
        dlg.ToggleToolWindow(33203);
        dlg.GetLevelMeterDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
        dlg.GetViewSettingDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
        dlg.GetCodomainDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
        // 33201 is left out because it was not opened again above.
        for (UINT id : {33200u, 33202u, 33203u}) {
            EXPECT_FALSE(MenuChecked(dlg, id)) << id;
            EXPECT_FALSE(dlg.IsToolWindowShown(static_cast<ToolWindow>(id - 33200))) << id;
        }
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsWindow, ToolWindowsComeBackWhereTheyWereSaved)
{
    // A reference into the live profile, so the checks after Run see what the window has written
    // back, not the values set here.
    auto& view = CSystemProfile::GetCurrent().View;
    view.LevelMeterDlg = true;
    view.LevelMeterDlgRect = RECT{120, 90, 260, 450};
    view.GraphRangeDlg = false;
    // Deliberately only 10 by 10. The window should take the corner (300, 40) but not this size,
    // which the width check after Run can then tell.
    view.GraphRangeDlgRect = RECT{300, 40, 310, 50};
    RECT meterAtStart{}, rangesAtStart{};
    Run([&](CTonvistaDlg& dlg) {
        EXPECT_TRUE(dlg.IsToolWindowShown(ToolWindow::LevelMeter));
        EXPECT_TRUE(dlg.GetLevelMeterDlg()->IsWindowVisible());
        EXPECT_TRUE(MenuChecked(dlg, 33202));
        EXPECT_FALSE(dlg.GetCodomainDlg()->IsWindowVisible());
        // Both places are read before the move below, since the checks on them concern where the
        // windows started.
        meterAtStart = WindowUtility::GetWindowRect(dlg.GetLevelMeterDlg());
        rangesAtStart = WindowUtility::GetWindowRect(dlg.GetCodomainDlg());
        // Moved while hidden: its new place is what is saved.
        dlg.ShowLevelMeterDlg(false);
        RECT moved = meterAtStart;
        OffsetRect(moved, 30, 20);
        dlg.GetLevelMeterDlg()->MoveWindow(moved, false);
    });
    // Only the level meter keeps the saved height; the others their own size.
    EXPECT_EQ(meterAtStart.left, 120);
    EXPECT_EQ(meterAtStart.top, 90);
    // The saved rectangle runs from 90 to 450, which gives the height of 360.
    EXPECT_EQ(meterAtStart.bottom - meterAtStart.top, 360);
    EXPECT_EQ(rangesAtStart.left, 300);
    EXPECT_EQ(rangesAtStart.top, 40);
    EXPECT_GT(rangesAtStart.right - rangesAtStart.left, 10);

    EXPECT_FALSE(view.LevelMeterDlg);
    // The start corner (120, 90) moved by (30, 20) gives (150, 110). The move was made after
    // hiding, so a place saved at the moment of hiding would still read 120 and 90.
    EXPECT_EQ(view.LevelMeterDlgRect.left, 150);
    EXPECT_EQ(view.LevelMeterDlgRect.top, 110);
    EXPECT_FALSE(view.GraphRangeDlg);
    EXPECT_FALSE(view.OptionDlg);
    // The option sheet was not shown, yet its place is stored: the shown flag and the rectangle
    // are saved independently.
    EXPECT_FALSE(IsRectEmpty(view.OptionDlgRect));
    EXPECT_FALSE(IsRectEmpty(view.ViewSettingDlgRect));
}

TEST_F(SettingsWindow, SavedRectangleWhollyOffScreenIsEmpty)
{
    Run([&](CTonvistaDlg& dlg) {
        CWnd* window = dlg.GetCodomainDlg();
        WINDOWPLACEMENT placement{};
        // Filling the structure from the window first keeps its other fields as they are, so only
        // the normal position changes.
        GetWindowPlacement(window, &placement);
        // The right edge is at -100 and the bottom at -50, so nothing reaches the screen's origin
        // and the result is an empty rectangle.
        placement.rcNormalPosition = RECT{-500, -400, -100, -50};
        SetWindowPlacement(window, &placement);
        EXPECT_TRUE(IsRectEmpty(CTonvistaDlg::GetSavedWindowRect(window)));
        // Here the part from (0, 0) to (100, 50) is on the screen. The rectangle must come back
        // unclipped, with its left edge still at -50.
        placement.rcNormalPosition = RECT{-50, -40, 100, 50};
        SetWindowPlacement(window, &placement);
        const RECT partly = CTonvistaDlg::GetSavedWindowRect(window);
        EXPECT_EQ(partly.left, -50);
        EXPECT_EQ(partly.right, 100);
    });
}

TEST_F(SettingsWindow, LevelMeterTakesItsSettingsAndEndsTheRecording)
{
    auto& meter = CSystemProfile::GetCurrent().LevelMeter;
    meter.ActivateWhileRecordingOnly = true;
    meter.ValueScale = 1;
    meter.AutoStopRecording = true;
    meter.StopRecordingThreshold = 0.5;
    // A setting of 10 reaches the meter as an infinite fall, while the 2 used further down is
    // passed on as 2. With the infinite fall the held peak drops at the very next level, so the
    // test needs no waiting.
    meter.PeakLevelAcceleration = 10;
    Run([&](CTonvistaDlg& dlg) {
        Dialog::CLevelMeterDlg* window = dlg.GetLevelMeterDlg();
        ASSERT_NE(window, nullptr);
        for (int channel = 0; channel < 2; ++channel) {
            const Control::CLevelMeterCtrl& m = window->GetMeter(channel).meter;
            EXPECT_EQ(m.linear, 1);
            EXPECT_EQ(m.rawThreshold, 0.5);
            EXPECT_TRUE(std::isinf(m.fallAcceleration));
        }
        // Hidden, it is not fed.
        ASSERT_TRUE(dlg.levelMeter);
        dlg.levelMeter(0.75, 0.25);
        // -1 is the maximum of a meter that has had no level yet; 0.75 here would mean that the
        // hidden window was fed.
        EXPECT_EQ(window->GetMeter(0).meter.rawMaximum, -1);

        // The window must be shown before the recording check, because a hidden meter gets no
        // levels and so could not end the take.
        dlg.ShowLevelMeterDlg(true);
        StartRecordingWithData(dlg);
        // 0.9 lies above the threshold of 0.5, so recording goes on, and the peak now has a height
        // to fall from.
        dlg.levelMeter(0.9, 0.9);
        EXPECT_TRUE(dlg.GetCaptureControl().IsRecording());
        // The peak falls at once through the threshold: the take ends.
        dlg.levelMeter(0.1, 0.1);
        EXPECT_FALSE(dlg.GetCaptureControl().IsRecording());
        // The maximum is the highest level seen, so it stays at 0.9 although the last level was
        // 0.1 and the peak has already dropped.
        EXPECT_EQ(window->GetMeter(0).meter.rawMaximum, 0.9);

        // New settings reset the meters and change the scale.
        ChangeSettings(dlg, [](CSystemProfile& p) {
            p.LevelMeter.ValueScale = 0;
            p.LevelMeter.MinValue = 0.01;
            p.LevelMeter.AutoStopRecording = false;
            p.LevelMeter.PeakLevelAcceleration = 2;
        });
        const Control::CLevelMeterCtrl& m = window->GetMeter(1).meter;
        EXPECT_EQ(m.linear, 0);
        EXPECT_EQ(m.logFloor, 0.01);
        // The stored threshold is still 0.5, but with the automatic stop off the meter is given -1
        // instead.
        EXPECT_EQ(m.rawThreshold, -1);
        EXPECT_EQ(m.fallAcceleration, 2);
        EXPECT_EQ(m.rawMaximum, -1);
    });
}

// One row: a single settings change made during a recording, and whether the recording must
// survive it.
struct RecordingCase {
    const char* name;
    std::function<void(CSystemProfile&)> change;
    bool recordingGoesOn;
};

TEST_F(SettingsWindow, ChangedSettingsStopTheRecordingOnlyWhenTheyMust)
{
    // A row must set a value that differs from the current one. Settings are compared old against
    // new, so an equal value would be no change, and a row expecting the recording to go on would
    // pass without testing anything.
    const RecordingCase cases[] = {
        {"View", [](CSystemProfile& p) { p.View.FrequencyGraphGrid = false; }, true},
        {"WarnOverRange", [](CSystemProfile& p) { p.Capture.WarnOverRange = true; }, true},
        {"Sonograph", [](CSystemProfile& p) { p.Sonograph.MaxValue = 0.5; }, true},
        {"RecordMaxTime", [](CSystemProfile& p) { p.Record.MaxTime = 4000; }, false},
        {"CaptureFFTLine", [](CSystemProfile& p) { p.Capture.FFTLine = 512; }, false},
        {"Trigger", [](CSystemProfile& p) { p.Record.ThresholdToTrigger = 0.3; }, false},
        {"WaitForTrigger", [](CSystemProfile& p) { p.Record.WaitForTriggered = true; }, false},
        {"PreTriggerTime", [](CSystemProfile& p) { p.Record.PreTriggerTime = 1; }, false},
        {"LimitTime", [](CSystemProfile& p) { p.Record.LimitTime = true; }, false},
        {"StopOnOverTimeLimit", [](CSystemProfile& p) { p.Record.StopOnOverTimeLimit = true; }, false},
        {"DiscardTime", [](CSystemProfile& p) { p.Record.DiscardTimeOnStartCapturing = 50; }, true},
        {"OpenSavedRecordData", [](CSystemProfile& p) { p.Record.OpenSavedRecordData = true; }, true},
    };
    Run([&](CTonvistaDlg& dlg) {
        for (const RecordingCase& c : cases) {
            SCOPED_TRACE(c.name);
            const CSystemProfile start = CSystemProfile::GetCurrent();
            StartRecordingWithData(dlg);
            ChangeSettings(dlg, c.change);
            EXPECT_EQ(dlg.GetCaptureControl().IsRecording(), c.recordingGoesOn);
            // Capture runs on the live tab whatever happened to the recording.
            EXPECT_TRUE(dlg.GetCaptureControl().IsCapturing());
            // Rows whose recording survived would otherwise carry it into the next row. It is
            // ended before the settings are restored, so that restoring them does not act on a
            // running take.
            dlg.StopRecording(false);
            // Each row changes its key alone.
            ChangeSettings(dlg, [&](CSystemProfile& p) { p = start; });
        }
        // The new limit is the recording target's: a ring of 4 s.
        EXPECT_EQ(dlg.GetRecordings().recordLength, 0);
        // Both keys are set in one change, since the rows above tried each alone and undid it. The
        // length goes from 0, no limit, to 4000 milliseconds.
        ChangeSettings(dlg, [](CSystemProfile& p) {
            p.Record.MaxTime = 4000;
            p.Record.LimitTime = true;
        });
        EXPECT_EQ(dlg.GetRecordings().recordLength, 4000);
    });
}

TEST_F(SettingsWindow, NewCaptureFormatReachesTheLiveView)
{
    Run([&](CTonvistaDlg& dlg) {
        const WAVEFORMATEX format = DSP::MakeWaveFormat(1, 8000, 16);
        ChangeSettings(dlg, [&](CSystemProfile& p) { p.Capture.Format = format; });
        EXPECT_EQ(dlg.GetCaptureControl().GetFormat().nSamplesPerSec, 8000u);
        EXPECT_EQ(dlg.GetCaptureControl().GetFormat().nChannels, 1);
        // The highest frequency is half the sampling rate: 8000 / 2 = 4000.
        EXPECT_EQ(dlg.GetCaptureControl().MaxFrequency, 4000);
        EXPECT_TRUE(dlg.GetCaptureControl().IsCapturing());
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsWindow, HiddenPaneComesBackAtItsHeight)
{
    Run([&](CTonvistaDlg& dlg) {
        Dialog::PaneLayout& panes = dlg.GetPaneLayout();
        Dialog::CViewSettingDlg* window = dlg.GetViewSettingDlg();
        ASSERT_NE(window, nullptr);
        panes.SetPaneHeight(Dialog::PaneLayout::FrequencyPane, 120, false);
        // The height is read back rather than taken as 120, so the later comparison holds even if
        // the layout settles on another value.
        const int height = panes.GetPaneHeight(Dialog::PaneLayout::FrequencyPane);
        CWnd* box = window->GetDlgItem(Dialog::CViewSettingDlg::kCheckIds[3]);
        ASSERT_NE(box, nullptr);

        // BM_SETCHECK only changes the box's state and sends no click notification to the dialog,
        // so OnCheck is called by hand afterwards. It has to follow the new state.
        box->SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
        window->OnCheck(Dialog::CViewSettingDlg::kCheckIds[3]);
        EXPECT_FALSE(panes.IsPaneShown(Dialog::PaneLayout::FrequencyPane));
        EXPECT_FALSE(dlg.GetGraph().IsGraphVisible(Dialog::Graph::kFrequencyGraph));
        EXPECT_TRUE(panes.IsPaneShown(Dialog::PaneLayout::TimePane));

        box->SendMessage(BM_SETCHECK, BST_CHECKED, 0);
        window->OnCheck(Dialog::CViewSettingDlg::kCheckIds[3]);
        EXPECT_TRUE(panes.IsPaneShown(Dialog::PaneLayout::FrequencyPane));
        EXPECT_EQ(panes.GetPaneHeight(Dialog::PaneLayout::FrequencyPane), height);
        EXPECT_TRUE(dlg.GetGraph().IsGraphVisible(Dialog::Graph::kFrequencyGraph));
    });
}

TEST_F(SettingsWindow, SonographBufferFitsItsControlThroughTheOptionSheet)
{
    Run([&](CTonvistaDlg& dlg) {
        Dialog::SonographBufferSize& buffer = dlg.GetSonographBuffer();
        auto& sonograph = CSystemProfile::GetCurrent().Sonograph;
        // 10 marks a buffer that has not been fitted: as long as it reads 10, no fit has taken
        // place. It is set again before later steps for the same reason.
        sonograph.Width = sonograph.Height = 10;
        Control::CSonographCtrl* control = dlg.GetGraph().sonograph.get();
        const SIZE fitting = control->GetFittingBufferSize(WindowUtility::GetClientRect(control));
        // A zero width or height makes the fit do nothing, so it is ruled out here before the
        // checks below depend on a fit.
        ASSERT_GT(fitting.cx, 0);
        ASSERT_GT(fitting.cy, 0);

        // A request waits a second; "now" takes its place.
        buffer.RequestAdjust();
        EXPECT_TRUE(dlg.IsPending(Dialog::SonographBufferSize::kDelayedAction));
        buffer.AdjustNow();
        EXPECT_FALSE(dlg.IsPending(Dialog::SonographBufferSize::kDelayedAction));
        EXPECT_EQ(sonograph.Width, fitting.cx);
        EXPECT_EQ(sonograph.Height, fitting.cy);

        // Showing a tab fits at once, unless the automatic fit is off.
        sonograph.Width = sonograph.Height = 10;
        dlg.ShowRealtimeView();
        EXPECT_EQ(sonograph.Width, fitting.cx);
        sonograph.Width = sonograph.Height = 10;
        sonograph.AutoAdjustBufferSize = false;
        dlg.ShowRealtimeView();
        // With the automatic fit off, neither showing the tab nor a request may change the size,
        // and the request must not even leave a delayed action behind.
        buffer.RequestAdjust();
        EXPECT_EQ(sonograph.Width, 10);
        EXPECT_FALSE(dlg.IsPending(Dialog::SonographBufferSize::kDelayedAction));
        sonograph.AutoAdjustBufferSize = true;

        // This time nothing cuts the delay short: the events are pumped until the delayed action
        // has run by itself, which covers the timer's own path.
        buffer.RequestAdjust();
        ASSERT_TRUE(
            korvex_test::PumpUntil([&] { return !dlg.IsPending(Dialog::SonographBufferSize::kDelayedAction); }, 5));
        EXPECT_NE(sonograph.Width, 10);
        EXPECT_NE(sonograph.Height, 10);
    });
}

// A shortcut typed into the option sheet is the sheet's: the keyboard page's
// key edit shows Ctrl+O, which in the main window opens the file dialog.
TEST_F(SettingsWindow, TheKeyEditOfTheOptionSheetReceivesTheMainWindowsShortcuts)
{
    int fileDialogs = 0;
    // Counts the request and returns an empty optional, so no real dialog opens and no file is
    // chosen.
    platform::ui::SetFileDialogChooser([&](const platform::ui::FileDialogRequest&) {
        ++fileDialogs;
        return std::optional<std::vector<std::string>>();
    });
    const auto press = [](CWnd* target, int key, Qt::KeyboardModifiers mods, const QString& text, unsigned scan) {
        // Qt offers a key as ShortcutOverride before it sends the KeyPress, which lets the focused
        // widget claim it ahead of a shortcut. Both are sent in that order to imitate real typing.
        for (const QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress}) {
            QKeyEvent e(type, key, mods, scan, 0, 0, text);
            QApplication::sendEvent(target->GetWidget(), &e);
        }
    };
    Run([&](CTonvistaDlg& dlg) {
        dlg.ShowOptionDlg(true);
        Dialog::COptionDlg* sheet = dlg.GetOptionDlg();
        ASSERT_NE(sheet, nullptr);
        sheet->SelectPage(10);
        CWnd* edit = sheet->GetPageByNumber(10)->GetDlgItem(1248);
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        press(edit, Qt::Key_Control, Qt::ControlModifier, {}, 37);
        // The text is the control character that Ctrl+O produces: the letter O is 0x4F, and its
        // low five bits are 0x0F. The edit must show the key's name, not this character.
        press(edit, Qt::Key_O, Qt::ControlModifier, QStringLiteral("\x0f"), 32);
        EXPECT_EQ(edit->GetWindowText(), L"Ctrl+O");
        EXPECT_EQ(sheet->GetPageByNumber(10)->GetDlgItemText(1249), L"[ファイル]-[開く]"); // the command it is bound to
        EXPECT_EQ(fileDialogs, 0);
        // Back in the main window, its own keys still reach its shortcuts.
        ::SetActiveWindow(&dlg);
        press(&dlg, Qt::Key_O, Qt::ControlModifier, QStringLiteral("\x0f"), 32);
        // The command may run later than the key event, so events are pumped until the count goes
        // from 0 to 1.
        EXPECT_TRUE(korvex_test::PumpUntil([&] { return fileDialogs == 1; }));
    });
    // The chooser holds a reference to the local counter and would outlive it, so it has to be
    // removed before the test returns. A failed ASSERT inside the lambda leaves only the lambda,
    // so this line is still reached.
    platform::ui::SetFileDialogChooser({});
}

// Pictures of the tool windows as the View menu opens them, for a person to look at.
TEST_F(SettingsWindow, RendersTheToolWindows)
{
    const QString folder = QString::fromStdString(KORVEX_RENDER_DIR);
    QDir().mkpath(folder);
    Run([&](CTonvistaDlg& dlg) {
        const struct {
            UINT command;
            const char* file;
        } windows[] = {{33200, "view_settings.png"}, {33202, "level_meter.png"}, {33203, "display_ranges.png"}};
        for (const auto& w : windows) {
            // This toggles rather than shows, so it relies on the window being hidden at the
            // start.
            dlg.ToggleToolWindow(w.command);
            // Lets the newly shown window lay itself out and paint before its picture is taken.
            platform::ui::PumpEvents();
            CWnd* window = dlg.GetToolWindow(static_cast<ToolWindow>(w.command - 33200));
            const QImage image = platform::ui::GrabWindowImage(window, false);
            ASSERT_FALSE(image.isNull()) << w.file;
            EXPECT_TRUE(image.save(folder + "/" + w.file)) << w.file;
        }
    });
}

} // namespace
