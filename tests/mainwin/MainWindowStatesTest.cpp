// What the main window shows of its state, read where the user sees it: the
// menu bar's greyed and ticked items, the status bar, the time graph's
// threshold lines and waiting text, the over-range flash drawn in the window,
// the second time graph's place and span, the frequency span of a new take,
// and the cursor the wheel moves.
#include "MainWindowFixture.h"

#include "platform/ui/FileDialog.h"
#include "platform/ui/FlashWindow.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WindowCapture.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <optional>

namespace {

using namespace mainwin_test;
using Dialog::Graph;
using Dialog::MainMenu;

// The menu and the tool bar use the same command ids, so one constant serves to send a command, to
// find its menu item and to find its button. The values must match the program's resources, or
// VisibleItem returns null.
constexpr UINT kFileClose = 57602, kFileSaveAs = 57604, kFileSaveAndOpen = 33001, kToolCorrelation = 33401;
constexpr UINT kCopyTime = 33100, kCopyTime2 = 33101, kCopyFrequency = 33102, kCopyFrequency2 = 33103,
               kCopySonograph = 33104;
constexpr UINT kPlay = 33301, kPause = 33302, kStop = 33303, kRecord = 33304, kSequential = 33305, kClear = 33306;
constexpr UINT kEditRange = 33105, kEditMove = 33106, kEditZoom = 33107;

// The action of a command in the menu bar the user sees; null when none.
QAction* VisibleItem(CTonvistaDlg& dlg, UINT id)
{
    // The search is held in a std::function so that it can call itself for submenus. An action
    // that opens a menu is searched, not compared, and the first match ends the search.
    std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->menu()) {
                if (QAction* found = find(a->menu()->actions()))
                    return found;
            } else if (!a->isSeparator() && a->data().toUInt() == id) {
                return a;
            }
        }
        return nullptr;
    };
    QMenuBar* bar = dlg.GetMenuPart().GetStrip().GetWidget();
    return bar ? find(bar->actions()) : nullptr;
}

using States = std::map<UINT, bool>;

// Checks the commands listed in expected and no others. A failed ASSERT leaves just this helper;
// the calling test goes on with its next step.
void ExpectVisibleStates(CTonvistaDlg& dlg, const States& expected)
{
    for (const auto& [id, enabled] : expected) {
        QAction* a = VisibleItem(dlg, id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(a->isEnabled(), enabled) << id;
        // A button on the tool bar agrees with the menu.
        CToolBar* toolBar = dlg.GetToolBarPart().GetWindow();
        // A negative index means the command has no button, and then there is nothing to compare.
        if (toolBar->CommandToIndex(static_cast<int>(id)) >= 0) {
            EXPECT_EQ(toolBar->IsButtonEnabled(static_cast<int>(id)), enabled) << id;
        }
    }
}

// Sends a press and its release with Ctrl to the main window itself, so the key takes the same way
// as one typed by the user. The native code travels as the event's scan code.
void PressCtrl(CTonvistaDlg& dlg, Qt::Key key, int nativeCode)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, static_cast<quint32>(nativeCode), 0, 0, "");
    QApplication::sendEvent(dlg.GetWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, static_cast<quint32>(nativeCode), 0, 0, "");
    QApplication::sendEvent(dlg.GetWidget(), &release);
}

using MainWindowStates = MainWindowFixture;

// The steps run in order in one window and build on each other: "stopped" needs the take started
// by "recording", and the last step goes back from the file's tab. Menu and tool bar are compared
// after each step.
TEST_F(MainWindowStates, TheVisibleMenuGreysWhatTheShownDataAndRecordingForbid)
{
    struct Step {
        const char* name;
        std::function<void(CTonvistaDlg&)> act;
        States expected;
    };
    const std::string file = Wav("data.wav");
    const std::vector<Step> steps = {
        {"live tab",
         [](CTonvistaDlg&) {},
         {{kFileSaveAs, false},
          {kFileSaveAndOpen, false},
          {kFileClose, false},
          {kToolCorrelation, false},
          {kPlay, false},
          {kPause, false},
          {kRecord, true},
          {kSequential, true}}},
        {"recording",
         [](CTonvistaDlg& dlg) { dlg.SendMessage(WM_COMMAND, kRecord); },
         {{kPlay, false}, {kPause, false}, {kRecord, false}, {kSequential, false}}},
        {"stopped", [](CTonvistaDlg& dlg) { dlg.SendMessage(WM_COMMAND, kStop); }, {{kRecord, true}}},
        {"a file's tab",
         [&](CTonvistaDlg& dlg) { dlg.OpenWaveFiles({file}); },
         {{kFileSaveAs, true},
          {kFileSaveAndOpen, true},
          {kFileClose, true},
          {kToolCorrelation, true},
          {kPlay, true},
          {kPause, true},
          {kRecord, true}}},
        {"back on the live tab",
         [](CTonvistaDlg& dlg) { dlg.GetTabPart().SetCurSel(0, true); },
         {{kFileSaveAs, false}, {kFileClose, false}, {kPlay, false}}},
    };
    int saveDialogs = 0;
    // An empty answer cancels the dialog, so no file is written. The count is what tells whether
    // Save As was carried out.
    platform::ui::SetFileDialogChooser([&](const platform::ui::FileDialogRequest&) {
        ++saveDialogs;
        return std::optional<std::vector<std::string>>();
    });
    Run([&](CTonvistaDlg& dlg) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act(dlg);
            ExpectVisibleStates(dlg, step.expected);
        }
        // The shortcut of the greyed Save As (Ctrl+S) opens nothing on the live tab.
        PressCtrl(dlg, Qt::Key_S, 39);
        // Handles whatever the shortcut may have queued before the count is read. Without this a
        // dialog that opens late would go unnoticed.
        platform::ui::PumpEvents();
        EXPECT_EQ(saveDialogs, 0);
        // The same key on the file's tab must open the dialog, which proves that the key press
        // sent above does reach the command when it is enabled.
        dlg.GetTabPart().SetCurSel(2, true);
        PressCtrl(dlg, Qt::Key_S, 39);
        EXPECT_TRUE(korvex_test::PumpUntil([&] { return saveDialogs == 1; }));
    });
    // The chooser refers to the local counter, so it must not outlive this test.
    platform::ui::SetFileDialogChooser({});
}

// The three modes exclude each other, so each step checks all of them, both in the menu and on the
// tool bar where a button exists.
TEST_F(MainWindowStates, TheChosenMouseModeIsTickedOnTheVisibleMenuAndTheToolBar)
{
    struct Step {
        UINT command;
        UINT ticked; // 0: none
    };
    // A mode chosen again goes back to the keys' choice.
    const Step steps[] = {{kEditZoom, kEditZoom}, {kEditRange, kEditRange}, {kEditMove, kEditMove}, {kEditMove, 0}};
    Run([&](CTonvistaDlg& dlg) {
        CToolBar* toolBar = dlg.GetToolBarPart().GetWindow();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.command);
            dlg.SendMessage(WM_COMMAND, step.command);
            for (UINT id : {kEditRange, kEditMove, kEditZoom}) {
                QAction* a = VisibleItem(dlg, id);
                ASSERT_NE(a, nullptr) << id;
                // In the last step ticked is 0, which equals none of the three ids, so all of them
                // have to be unticked.
                EXPECT_EQ(a->isChecked(), id == step.ticked) << id;
                if (toolBar->CommandToIndex(static_cast<int>(id)) >= 0) {
                    EXPECT_EQ(toolBar->IsButtonChecked(static_cast<int>(id)), id == step.ticked) << id;
                }
            }
        }
    });
}

// Copying a graph is allowed when its pane is shown and the graph is in it. A second graph also
// needs mode 1, and the second time graph needs stored data besides, which the live tab does not
// have.
TEST_F(MainWindowStates, CopyCommandsFollowThePanesAndTheGraphsTheyShow)
{
    struct Case {
        const char* name;
        int timeMode, frequencyMode;
        bool dataTab, timePane, frequencyPane, sonographPane;
        States expected;
    };
    const Case cases[] = {
        {"defaults, live",
         0,
         0,
         false,
         true,
         true,
         true,
         {{kCopyTime, true},
          {kCopyTime2, false},
          {kCopyFrequency, true},
          {kCopyFrequency2, false},
          {kCopySonograph, true}}},
        {"second graphs, live: no second time graph without stored data",
         1,
         1,
         false,
         true,
         true,
         true,
         {{kCopyTime2, false}, {kCopyFrequency2, true}}},
        {"second graphs, a file", 1, 1, true, true, true, true, {{kCopyTime2, true}, {kCopyFrequency2, true}}},
        {"panes hidden",
         1,
         1,
         true,
         false,
         false,
         false,
         {{kCopyTime, false},
          {kCopyTime2, false},
          {kCopyFrequency, false},
          {kCopyFrequency2, false},
          {kCopySonograph, false}}},
    };
    const std::string file = Wav("data.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemProfile& settings = CSystemProfile::GetCurrent();
        // The modes are set before the window is made, while the pane switches are applied below
        // to the open window, so the commands have to follow a change made while it runs.
        settings.TimeGraph.Mode = c.timeMode;
        settings.FrequencyGraph.Mode = c.frequencyMode;
        Run([&](CTonvistaDlg& dlg) {
            if (c.dataTab)
                dlg.OpenWaveFiles({file});
            // As the view-setting window hands the pane switches over.
            struct CSystemProfile::View view = settings.View;
            view.TimeGraph = c.timePane;
            view.FrequencyGraph = c.frequencyPane;
            view.Sonograph = c.sonographPane;
            // This comes after the file is opened: in the last case the hidden panes must win over
            // the data and the modes that would otherwise enable the commands.
            dlg.ApplyViewSetting(view);
            ExpectVisibleStates(dlg, c.expected);
        });
    }
}

// While a take waits for its trigger, the live tab shows the threshold as a line and the recording
// tab shows a text over the graph. The status bar blinks on both. Stop has to undo all of it.
TEST_F(MainWindowStates, WaitingForTheTriggerShowsWhereTheUserLooks)
{
    struct Case {
        const char* name;
        bool wait;
        int tab;
        bool line, waitingText;
    };
    const Case cases[] = {
        {"waiting, live", true, 0, true, false},
        {"waiting, recording tab", true, 1, false, true},
        {"recording at once", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemProfile& settings = CSystemProfile::GetCurrent();
        settings.Record.WaitForTriggered = c.wait;
        // Above the virtual sine's 0.5: the wait goes on.
        settings.Record.ThresholdToTrigger = 0.9;
        Run([&](CTonvistaDlg& dlg) {
            // The tab is chosen before the take starts, so that the marks are put up for the view
            // the user already has.
            dlg.GetTabPart().SetCurSel(c.tab, true);
            dlg.SendMessage(WM_COMMAND, kRecord);
            Control::CGraphCtrl& timeGraph = *dlg.GetGraph().timeGraph;
            const Dialog::CStatusBarEx& status = *dlg.GetStatusBarPart().GetWindow();
            // Looks the style up again on each call, because starting and stopping change it. A
            // pane with no style, or with a blink time of 0, counts as still.
            const auto blinking = [&] {
                const Dialog::CStatusBarEx::PaneStyle* style = status.GetPaneStyle(Dialog::CStatusBarEx::kBlinkPane);
                return style && style->blinkMs > 0;
            };
            EXPECT_EQ(timeGraph.referenceLineOn[1], c.line);
            if (c.line) {
                EXPECT_DOUBLE_EQ(timeGraph.referenceLineValue[1], 0.9);
            }
            // A null overlay means that no text is shown, so the text itself is read only in the
            // case that expects one.
            EXPECT_EQ(timeGraph.overlays[0] != nullptr, c.waitingText);
            if (c.waitingText) {
                EXPECT_EQ(timeGraph.overlays[0]->text, L"録音待機中");
            }
            if (c.wait) {
                ASSERT_TRUE(blinking());
                EXPECT_EQ(status.GetPaneStyle(Dialog::CStatusBarEx::kBlinkPane)->text, L"録音待機中");
                // Waiting also brings up the level meter, on whichever tab the user is.
                EXPECT_TRUE(dlg.IsToolWindowShown(CTonvistaDlg::ToolWindow::LevelMeter));
            }
            // Stop: the line, the text and the blinking go.
            dlg.SendMessage(WM_COMMAND, kStop);
            EXPECT_FALSE(timeGraph.referenceLineOn[1]);
            EXPECT_EQ(timeGraph.overlays[0], nullptr);
            EXPECT_FALSE(blinking());
        });
    }
}

// The flash as the window shows it: its frame on all four edges.
bool FlashFrameShown(CTonvistaDlg& dlg)
{
    // The window's picture is taken, not a flag, so the frame counts only if it was really drawn.
    // An empty picture counts as no flash.
    const QImage shot = platform::ui::GrabWindowImage(&dlg, true);
    if (shot.isNull())
        return false;
    const COLORREF c = platform::ui::kFlashFrameColor;
    const QRgb warning = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    // Half the frame's width puts the sample points in the middle of the band: a frame 6 wide
    // gives k = 3, read at x = 3 and at x = w - 4.
    const int w = shot.width(), h = shot.height(), k = platform::ui::kFlashFrameWidth / 2;
    // One point is read at the middle of each edge and all four must match, so something of the
    // same colour at one edge is not taken for the flash.
    for (const QPoint p : {QPoint(k, h / 2), QPoint(w - 1 - k, h / 2), QPoint(w / 2, k), QPoint(w / 2, h - 1 - k)})
        if (shot.pixel(p) != warning)
            return false;
    return true;
}

// The settings changed as the option sheet hands them over.
void ChangeSettings(CTonvistaDlg& dlg, const std::function<void(CSystemProfile&)>& change)
{
    // The copy has to be made before the change, which edits the current settings in place.
    // ApplySystemProfile is then given the old and the new values.
    const CSystemProfile previous = CSystemProfile::GetCurrent();
    change(CSystemProfile::GetCurrent());
    dlg.ApplySystemProfile(previous, CSystemProfile::GetCurrent());
}

// The virtual input peaks at 0.5, so a threshold of 0.4 is exceeded and 0.9 is not. The lines
// depend on the warning being on and the live tab being shown; the flash needs the input to pass
// the threshold as well.
TEST_F(MainWindowStates, OverRangeInputFlashesTheWindowAndTheLiveViewShowsTheThreshold)
{
    struct Case {
        const char* name;
        bool warn;
        double threshold;
        int tab;
        bool lines, flashes;
    };
    const Case cases[] = {
        {"reached", true, 0.4, 0, true, true},
        {"below the threshold", true, 0.9, 0, true, false},
        {"warning off", false, 0.4, 0, false, false},
        {"recording tab", true, 0.4, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemProfile& settings = CSystemProfile::GetCurrent();
        settings.Capture.WarnOverRange = c.warn;
        settings.Capture.OverRangeThreshold = c.threshold;
        Run([&](CTonvistaDlg& dlg) {
            // On the recording tab a take keeps capture (and the meter's feed) running.
            if (c.tab != 0) {
                // The tab is changed first and the take started on it, so capture goes on while
                // the live view is no longer shown.
                dlg.GetTabPart().SetCurSel(c.tab, true);
                dlg.SendMessage(WM_COMMAND, kRecord);
                // The live view the window opened on may have flashed.
                ASSERT_TRUE(korvex_test::PumpUntil([&] { return !FlashFrameShown(dlg); }));
            }
            int chunks = 0;
            bool flashed = false;
            // Each chunk reaches the meter before the check: three mean two were checked.
            dlg.levelMeter = [&](double, double) {
                ++chunks;
                // Once seen, the flash stays noted, even if a later chunk finds it gone.
                flashed = flashed || FlashFrameShown(dlg);
            };
            // Cases without a flash end after three chunks, since waiting longer would prove
            // nothing more. Cases with one go on until it was seen, and look between the chunks as
            // well.
            ASSERT_TRUE(korvex_test::PumpUntil([&] {
                flashed = flashed || (c.flashes && FlashFrameShown(dlg));
                return chunks >= 3 && (!c.flashes || flashed);
            }));
            EXPECT_EQ(flashed, c.flashes);
            const Control::CGraphCtrl& timeGraph = *dlg.GetGraph().timeGraph;
            // The lines show the setting, not the input: with a threshold of 0.9 they are drawn
            // although nothing flashes.
            EXPECT_EQ(timeGraph.referenceLineOn[0], c.lines);
            if (c.flashes) {
                // It lasts while the input is over the threshold, and goes with the warning.
                ChangeSettings(dlg, [](CSystemProfile& s) { s.Capture.WarnOverRange = false; });
                // The input is still too loud here, so the frame can go only because the warning
                // was switched off.
                EXPECT_TRUE(korvex_test::PumpUntil([&] { return !FlashFrameShown(dlg); }));
            }
            // The callback refers to the counters of this body. It is removed before they go out
            // of scope, while the window has still to close.
            dlg.levelMeter = nullptr;
        });
    }
}

// The rows of the time graph's picture drawn in the threshold lines' red,
// across most of its width.
std::vector<int> RedRows(Control::CGraphCtrl& graph)
{
    // Works on the drawn picture, so a line that is set but not painted, or painted at an old
    // place, is noticed. The rows come out from top to bottom, which lets callers use the first
    // and last as the outer edges.
    const QImage shot = platform::ui::GrabWindowImage(&graph, true);
    std::vector<int> rows;
    for (int y = 0; y < shot.height(); ++y) {
        int red = 0;
        for (int x = 0; x < shot.width(); ++x)
            red += shot.pixel(x, y) == qRgb(255, 0, 0);
        // More than half the width must be red, which keeps short red marks from being counted as
        // a line.
        if (red > shot.width() / 2)
            rows.push_back(y);
    }
    return rows;
}

// Changes the settings while the window is open and compares the picture before and after, so both
// the new position and the repainting are covered.
TEST_F(MainWindowStates, TheDrawnThresholdLinesFollowTheOverRangeSettings)
{
    struct Case {
        const char* name;
        double from, to;
        bool warn;
    };
    // Outside the virtual sine's 0.5, whose trace would cover the lines.
    const Case cases[] = {
        {"threshold raised", 0.6, 0.9, true},
        {"threshold lowered", 0.9, 0.6, true},
        {"warning off", 0.6, 0.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemProfile& settings = CSystemProfile::GetCurrent();
        // Each case starts with the warning on, or there would be no lines to measure first.
        settings.Capture.WarnOverRange = true;
        settings.Capture.OverRangeThreshold = c.from;
        Run([&](CTonvistaDlg& dlg) {
            Control::CGraphCtrl& timeGraph = *dlg.GetGraph().timeGraph;
            const std::vector<int> before = RedRows(timeGraph);
            // Two lines of two rows each, at +-threshold.
            ASSERT_EQ(before.size(), 4u);
            ChangeSettings(dlg, [&](CSystemProfile& s) {
                s.Capture.OverRangeThreshold = c.to;
                s.Capture.WarnOverRange = c.warn;
            });
            const std::vector<int> after = RedRows(timeGraph);
            // With the warning off the lines have to disappear, and no distance is left to
            // compare.
            if (!c.warn) {
                EXPECT_TRUE(after.empty());
                return;
            }
            ASSERT_EQ(after.size(), 4u);
            // Apart by the threshold's share, about the same middle.
            const double ratio = double(after.back() - after.front()) / double(before.back() - before.front());
            EXPECT_NEAR(ratio, c.to / c.from, 0.05);
            // First plus last row is twice the middle, so a difference of 2 lets the middle move
            // by one row.
            EXPECT_NEAR(after.front() + after.back(), before.front() + before.back(), 2);
        });
    }
}

// A notch is 120 units and moves the cursor by one step, downwards to later times. So -600 is five
// steps, 0.1 + 5 × 0.255 = 1.375 s. Ten steps from 1.5 s would end at 4.05 s and are held at 2 -
// 0.256 = 1.744 s, where the last whole block begins.
TEST_F(MainWindowStates, TheWheelStepsTheShownCursorThroughTheData)
{
    struct Case {
        const char* name;
        bool overSonograph; // with Shift, else over the time graph
        std::vector<int> deltas;
        double from, expected; // cursor, s
        bool playing;
    };
    // 2 s at 8 kHz: 2048 lines without overlap are blocks of 256 ms, steps of 255 ms.
    const Case cases[] = {
        {"five notches down", false, {-600}, 0.1, 0.1 + 5 * 0.255, false},
        {"up, back", false, {240}, 1.0, 1.0 - 2 * 0.255, false},
        {"half notches add up", false, {-60, -60}, 0.1, 0.355, false},
        {"never past the end less a block", false, {-1200}, 1.5, 2 - 0.256, false},
        {"never before the start", false, {1200}, 0.3, 0, false},
        {"shift over the sonograph", true, {-240}, 0.1, 0.61, false},
        {"playback stops", false, {-120}, 0.1, 0.355, true},
    };
    const std::string file = Folder().string() + "/long.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(file, 1, 8000, 16000));
    Run([&](CTonvistaDlg& dlg) {
        dlg.OpenWaveFiles({file});
        Graph& graph = dlg.GetGraph();
        // The expected times are worked out from this step, so a different default block length or
        // overlap should fail here and not in all the cases.
        ASSERT_NEAR(graph.GetInterval(), 0.255, 1e-9);
        // The cases share one window. Each sets its own starting cursor, and their turns add up to
        // whole notches, so no remainder is carried into the next case.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            graph.SetCursorTime(c.from, Graph::kAllGraphs, 3, true, false);
            if (c.playing) {
                dlg.SendMessage(WM_COMMAND, kPlay);
                ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
                // Starting playback may have moved the cursor already, so it is put back to the
                // start of the case.
                graph.SetCursorTime(c.from, Graph::kAllGraphs, 3, true, false);
            }
            // The turns are sent one by one. Two of -60 make a single step only if the remainder
            // of the first is kept until the second arrives.
            for (int delta : c.deltas)
                TurnWheel(c.overSonograph ? static_cast<CWnd*>(graph.sonograph.get()) : graph.timeGraph.get(), delta,
                          c.overSonograph ? Qt::ShiftModifier : Qt::NoModifier);
            // The cursor band drawn on the time graph and on the sonograph.
            EXPECT_NEAR(graph.timeGraph->rangeCursors[0].start, c.expected, 1e-9);
            // The wheel is turned over one graph, but the cursor has to move on both.
            EXPECT_NEAR(graph.sonograph->timeCursors[0].start, c.expected, 1e-9);
            // For the playing case this shows that turning the wheel stopped playback.
            EXPECT_FALSE(dlg.GetPlayControl().IsPlaying());
        }
    });
}

// Records until the take holds some sound, then stops it; the recording tab is shown.
void RecordATake(CTonvistaDlg& dlg)
{
    // The recording tab is chosen first, so the finished take is the data on show when the helper
    // returns.
    dlg.GetTabPart().SetCurSel(1, true);
    dlg.SendMessage(WM_COMMAND, kRecord);
    // Sound arrives while events are handled, hence the wait. If none came, the ASSERT would leave
    // the helper before the stop, and the caller would go on with the take still running.
    ASSERT_TRUE(korvex_test::PumpUntil([&] { return dlg.GetRecordings().GetAt(0)->GetDataSize() > 0; }));
    dlg.SendMessage(WM_COMMAND, kStop);
}

// The second time graph takes part of the first one's pane and needs data to show. Clearing the
// take must hide it, give the whole pane back to the first graph and grey its copy command.
TEST_F(MainWindowStates, ClearingTheShownTakeTakesTheSecondTimeGraphDown)
{
    CSystemProfile::GetCurrent().TimeGraph.Mode = 1; // the graph and the block at the cursor
    Run([&](CTonvistaDlg& dlg) {
        RecordATake(dlg);
        Graph& graph = dlg.GetGraph();
        const RECT pane = WindowUtility::GetWindowRect(dlg.GetDlgItem(1003));
        const auto height = [](const RECT& r) { return r.bottom - r.top; };
        // Confirms the starting point: the second graph is visible and the first has less than two
        // thirds of the pane. Without this the checks after the clear could pass on a window that
        // never showed two graphs.
        ASSERT_TRUE(graph.timeGraph2->IsWindowVisible());
        ASSERT_LT(height(WindowUtility::GetWindowRect(graph.timeGraph.get())), height(pane) * 2 / 3);
        ExpectVisibleStates(dlg, {{kCopyTime2, true}});
        // Saved or not, the take goes without a question here.
        dlg.GetRecordings().GetAt(0)->modified = false;
        dlg.SendMessage(WM_COMMAND, kClear);
        EXPECT_FALSE(graph.timeGraph2->IsWindowVisible());
        // Equal heights mean that the first graph was laid out again, not merely that the second
        // one was hidden and left a gap.
        EXPECT_EQ(height(WindowUtility::GetWindowRect(graph.timeGraph.get())), height(pane));
        ExpectVisibleStates(dlg, {{kCopyTime2, false}, {kCopyTime, true}});
    });
}

// During playback the second time graph follows the sound. Once paused, its axis must start at the
// cursor and span one block, so that the times shown are those of the data.
TEST_F(MainWindowStates, PausedPlaybackShowsTheBlockAtTheCursorAtItsTimes)
{
    CSystemProfile::GetCurrent().TimeGraph.Mode = 1;
    const std::string file = Folder().string() + "/long.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(file, 1, 8000, 3 * 8000));
    Run([&](CTonvistaDlg& dlg) {
        dlg.OpenWaveFiles({file});
        Graph& graph = dlg.GetGraph();
        // Starting at 0.45 s makes an axis that begins at 0 stand out as wrong.
        graph.SetCursorTime(0.45, Graph::kAllGraphs, 3, true, false);
        dlg.SendMessage(WM_COMMAND, kPlay);
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        // Some blocks played, then paused.
        ASSERT_TRUE(korvex_test::PumpUntil([&] { return graph.GetCursorTime() > 0.45 + graph.GetInterval(); }));
        // The wait above ensures that the cursor moved by more than one step, so the pause falls
        // on a block other than the first.
        dlg.SendMessage(WM_COMMAND, kPause);
        ASSERT_FALSE(dlg.GetPlayControl().IsPlaying());
        // Read after the pause, when playback no longer moves the cursor, so the axis can be
        // compared with it exactly.
        const double cursor = graph.GetCursorTime();
        EXPECT_GT(cursor, 0.45);
        EXPECT_DOUBLE_EQ(graph.timeGraph2->xAxis.lo, cursor);
        EXPECT_DOUBLE_EQ(graph.timeGraph2->xAxis.hi, cursor + graph.GetBlockSeconds());
        // Pause again plays on from there.
        dlg.SendMessage(WM_COMMAND, kPause);
        EXPECT_TRUE(dlg.GetPlayControl().IsPlaying());
        // Playback was started again by the second pause, so it is ended here before the window
        // closes.
        dlg.SendMessage(WM_COMMAND, kStop);
    });
}

// A span set by hand belongs to the take it was set for. Recording again empties that take, so the
// edits, the frequency graph and the sonograph must all return to the full span.
TEST_F(MainWindowStates, ANewTakeShowsItsOwnFrequencySpan)
{
    Run([&](CTonvistaDlg& dlg) {
        RecordATake(dlg);
        Graph& graph = dlg.GetGraph();
        graph.SetFrequencyRangeEdits(500, 2000);
        // Makes sure that the narrow span took effect; otherwise the full span found later would
        // not show that anything was reset.
        ASSERT_EQ(graph.frequencyGraph->xAxis.lo, 500);
        // Half the sampling rate is the highest frequency a capture can hold, for example 22050 Hz
        // at 44100 Hz. It is read from the capture in use, so the test does not depend on one
        // default rate.
        const int nyquist = static_cast<int>(dlg.GetCaptureControl().GetFormat().nSamplesPerSec / 2);
        dlg.GetRecordings().GetAt(0)->modified = false;
        dlg.SendMessage(WM_COMMAND, kRecord);
        // The emptied target has no span of its own: 20 Hz to the capture's
        // Nyquist frequency, while it records and once it stopped.
        const auto expectOwnSpan = [&] {
            EXPECT_EQ(graph.frequencyMinEdit.GetWindowText(), L"20");
            EXPECT_EQ(graph.frequencyMaxEdit.GetWindowText(), std::to_wstring(nyquist));
            EXPECT_EQ(graph.frequencyGraph->xAxis.lo, 20);
            EXPECT_EQ(graph.frequencyGraph->xAxis.hi, nyquist);
            EXPECT_EQ(graph.sonograph->freqLo, 20);
            EXPECT_EQ(graph.sonograph->freqHi, nyquist);
        };
        // Checked at once, before the wait for new sound, so the reset cannot depend on data
        // having arrived.
        expectOwnSpan();
        // The new take must hold sound before it is stopped, so that the second check is made on a
        // finished take and not on an empty one.
        ASSERT_TRUE(korvex_test::PumpUntil([&] { return dlg.GetRecordings().GetAt(0)->GetDataSize() > 0; }));
        dlg.SendMessage(WM_COMMAND, kStop);
        expectOwnSpan();
    });
}

} // namespace
