// Spans and value ranges of the graph part in the real main window: the time
// edits of a long take, the frequency span by rate, value edits and spins, and
// the sonograph spins' delayed application.
#include "GraphTestSupport.h"
#include "ui/WindowUtility/SpinValues.h"

using Dialog::CTonvistaDlg;
using Dialog::Graph;

namespace {

// Bytes per second must equal rate times block size: 44100 * 4 = 176400. Half the rate, 22050 Hz,
// is the highest frequency that can be shown.
constexpr WAVEFORMATEX kCd{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
// One 16-bit channel: 8000 * 2 = 16000 bytes per second and a Nyquist frequency of 4000 Hz, low
// enough to cut requests that suit the other format.
constexpr WAVEFORMATEX kPhone{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

} // namespace

TEST_F(GraphPart, LeavingATimeEditNobodyTypedInKeepsTheRangeOfALongTake)
{
    Run([](CTonvistaDlg& dlg, Graph& g) {
        g.ShowStoredData(kCd, 3600);
        g.SetTimeRangeEdits(1234.567, 1500.25, false);
        // The spins count milliseconds, so they hold the range exactly where the edit's text
        // cannot.
        ASSERT_EQ(g.timeStartSpin.GetPos32(), 1234567);
        ASSERT_EQ(g.timeEndSpin.GetPos32(), 1500250);
        // Six significant digits cannot show the milliseconds.
        EXPECT_EQ(Text(g.timeStartEdit), "1234.57");
        // The modified flag is not set here. Reading the text back would move the start from
        // 1234.567 to 1234.57, 3 ms later, so an untouched edit must not be applied.
        Leave(dlg, g.timeStartEdit);
        Leave(dlg, g.timeEndEdit);
        EXPECT_DOUBLE_EQ(g.GetShownRangeStart(), 1234.567);
        EXPECT_DOUBLE_EQ(g.GetShownRangeEnd(), 1500.25);
        // Typing the end leaves the start where it was to the millisecond.
        TypeAndLeave(dlg, g.timeEndEdit, "1400");
        EXPECT_DOUBLE_EQ(g.GetShownRangeStart(), 1234.567);
        EXPECT_DOUBLE_EQ(g.GetShownRangeEnd(), 1400);
        EXPECT_EQ(g.timeGraph->xAxis.hi, 1400);
    });
}

TEST_F(GraphPart, TypedTimeSpansAreClampedAndAnEndBeforeTheStartReverts)
{
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        double shownStart, shownEnd;
        const char* startText;
        const char* endText;
    };
    const Case cases[] = {
        {"plain span", "2.5", "7", 2.5, 7, "2.5", "7"},
        {"end before start: nothing changes", "8", "3", 1, 9, "1", "9"},
        {"end beyond the take: clamped", "1", "99", 1, 10, "1", "10"},
        {"not a number reads as 0 and is clamped", "abc", "9", 0, 9, "0", "9"},
    };
    Run([&](CTonvistaDlg& dlg, Graph& g) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            g.ShowStoredData(kCd, 10);
            // Every case starts from 1 to 9 s in a 10 s take. That is the span a rejected entry
            // returns to, which is why 8 to 3 ends as 1 to 9.
            g.SetTimeRangeEdits(1, 9, false);
            ASSERT_DOUBLE_EQ(g.GetShownRangeStart(), 1);
            g.timeStartEdit.SetWindowText(GenericUtility::Utf8ToWide(c.start));
            // The start is marked as typed but never left on its own. Leaving the end edit below
            // has to apply both, as the first case shows with 2.5 to 7.
            g.timeStartEdit.SetModify(true);
            TypeAndLeave(dlg, g.timeEndEdit, c.end);
            EXPECT_DOUBLE_EQ(g.GetShownRangeStart(), c.shownStart);
            EXPECT_DOUBLE_EQ(g.GetShownRangeEnd(), c.shownEnd);
            EXPECT_EQ(Text(g.timeStartEdit), c.startText);
            EXPECT_EQ(Text(g.timeEndEdit), c.endText);
        }
    });
}

// Return commits the typed edge and pushes the other one along: a start
// typed past the end gives a span of one millisecond from it. Both edits
// show that span, also once the focus leaves them.
TEST_F(GraphPart, AStartTypedPastTheEndAndEnteredShowsTheSpanTheGraphShows)
{
    const struct {
        const char* name;
        double duration;
        const char* end;
        const char* start;
        double shownStart, shownEnd;
        const char* startText;
        const char* endText;
    } cases[] = {
        {"5 s take: 3 over 2", 5, "2", "3", 3, 3.001, "3", "3.001"},
        {"1 s take: 0.6 over 0.2", 1, "0.2", "0.6", 0.6, 0.601, "0.6", "0.601"},
    };
    // Typed, then Return: the window applies the focused range edit linked.
    const auto enter = [](Graph& g, CEdit& edit, const std::string& text) {
        edit.SetWindowText(GenericUtility::Utf8ToWide(text));
        edit.SetModify(true);
        g.ApplyTimeRangeEdits(true);
    };
    Run([&](CTonvistaDlg& dlg, Graph& g) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            g.ShowStoredData(kCd, c.duration);
            // The end goes in first so that the start then lies past it. Entering 3 over an end of
            // 2 moves the end to 3.001; in the shorter take 0.6 gives 0.601, still within its one
            // second.
            enter(g, g.timeEndEdit, c.end);
            ASSERT_EQ(Text(g.timeEndEdit), c.end);
            enter(g, g.timeStartEdit, c.start);
            EXPECT_DOUBLE_EQ(g.GetShownRangeStart(), c.shownStart);
            EXPECT_DOUBLE_EQ(g.GetShownRangeEnd(), c.shownEnd);
            EXPECT_DOUBLE_EQ(g.timeGraph->xAxis.hi, c.shownEnd);
            EXPECT_EQ(Text(g.timeStartEdit), c.startText);
            EXPECT_EQ(Text(g.timeEndEdit), c.endText);
            // Leaving is the path that rejects a start past the end. The edits already hold an
            // ordered span here, so the pushed end has to survive it.
            Leave(dlg, g.timeStartEdit);
            EXPECT_EQ(Text(g.timeEndEdit), c.endText) << "after the focus left";
            EXPECT_DOUBLE_EQ(g.GetShownRangeEnd(), c.shownEnd);
        }
    });
}

TEST_F(GraphPart, FrequencySpanFollowsTheRateAndTheRequest)
{
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        // The requested minimum and maximum, in either order, with 0 for no request; lo and hi are
        // the span expected from them.
        int a, b;
        int lo, hi;
    };
    const Case cases[] = {
        {"nothing asked: 20 Hz to Nyquist", kCd, 0, 0, 20, 22050},
        {"maximum above a low rate's Nyquist is cut", kPhone, 100, 30000, 100, 4000},
        {"swapped request", kCd, 5000, 300, 300, 5000},
        {"minimum at Nyquist leaves one hertz", kPhone, 4000, 4000, 3999, 4000},
    };
    Run([&](CTonvistaDlg&, Graph& g) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // For the 8000 Hz format a maximum of 30000 is cut to 4000, and a minimum of 4000 is
            // lowered to 3999 so that the span never becomes empty.
            g.SetFrequencyRange(c.format, c.a, c.b);
            EXPECT_EQ(g.frequencyMinSpin.GetPos32(), c.lo);
            EXPECT_EQ(g.frequencyMaxSpin.GetPos32(), c.hi);
            // One edge is read from each frequency graph, so a span given to only one of them
            // would be noticed.
            EXPECT_EQ(g.frequencyGraph->xAxis.lo, c.lo);
            EXPECT_EQ(g.frequencyGraph2->xAxis.hi, c.hi);
            EXPECT_EQ(g.sonograph->freqLo, c.lo);
            EXPECT_EQ(g.sonograph->freqHi, c.hi);
            EXPECT_EQ(Text(g.frequencyMaxEdit), std::to_string(c.hi));
        }
    });
}

TEST_F(GraphPart, TheLiveFullSpanFollowsTheNyquistFrequencyOfWhateverIsCaptured)
{
    Run([](CTonvistaDlg& dlg, Graph& g) {
        // Typing only the minimum must leave the maximum as the marker. Storing 22050 instead
        // would fix the span to one rate and stop it following another.
        TypeAndLeave(dlg, g.frequencyMinEdit, "100");
        EXPECT_EQ(CSystemProfile::GetCurrent().FrequencyGraph.MinFrequency, 100);
        EXPECT_EQ(CSystemProfile::GetCurrent().FrequencyGraph.MaxFrequency, Graph::kNyquistMarker);
        TypeAndLeave(dlg, g.frequencyMaxEdit, "8000");
        EXPECT_EQ(CSystemProfile::GetCurrent().FrequencyGraph.MaxFrequency, 8000);
        // A stored take's span stays in its own profile.
        g.ShowStoredData(kPhone, 5);
        EXPECT_EQ(g.frequencyMaxSpin.GetPos32(), 4000);
        EXPECT_EQ(CSystemProfile::GetCurrent().FrequencyGraph.MaxFrequency, 8000);
        g.ShowLiveData();
        EXPECT_EQ(g.frequencyMinSpin.GetPos32(), 100);
        EXPECT_EQ(g.frequencyMaxSpin.GetPos32(), 8000);
    });
}

TEST_F(GraphPart, ValueEditsAndSpinsSetTheAxesAndColourRanges)
{
    Run([](CTonvistaDlg& dlg, Graph& g) {
        TypeAndLeave(dlg, g.timeMaxValueEdit, "0.25");
        // The comparison is exact although 0.25 lies between two spin steps, so the axis has to
        // take the typed value and not the spin's rounded position.
        EXPECT_EQ(g.timeGraph->yAxis.lo, -0.25);
        EXPECT_EQ(g.timeGraph2->yAxis.hi, 0.25);
        EXPECT_EQ(g.timeMaxValueSpin.GetPos32(), WindowUtility::ValueToLogPosition(0.25));
        // Leaving an edit nobody typed in applies nothing.
        g.timeMaxValueEdit.SetWindowText(L"0.5");
        Leave(dlg, g.timeMaxValueEdit);
        EXPECT_EQ(g.timeGraph->yAxis.hi, 0.25);

        // The frequency minimum's spin applies at once; 90 steps are a decade.
        Spin(dlg, g.frequencyMinValueSpin, WindowUtility::ValueToLogPosition(1e-5) + 90);
        EXPECT_NEAR(g.frequencyGraph->yAxis.lo, 1e-4, 1e-16);
        EXPECT_EQ(Text(g.frequencyMinValueEdit), "0.0001");

        // A sonograph maximum below its minimum gives an ascending colour range.
        TypeAndLeave(dlg, g.sonographMaxValueEdit, "1e-06");
        EXPECT_EQ(g.sonograph->colorLo, 1e-6);
        EXPECT_EQ(g.sonograph->colorHi, 1e-4);
    });
}

TEST_F(GraphPart, FrequencyValueScaleAndModeChooseTheAxes)
{
    struct Case {
        const char* name;
        int mode, valueScale;
        double lo, hi, lo2;
        int yKind;
    };
    // The second graph shows phase in mode 1, so its axis starts at -pi; in mode 2 it shares the
    // symmetric range of the first.
    const double pi = 3.14159265358979323846;
    const Case cases[] = {
        {"logarithmic amplitude", 1, 0, 1e-5, 0.1, -pi, 0},
        {"linear amplitude", 1, 1, 0, 0.1, -pi, 1},
        {"real and imaginary", 2, 0, -0.1, 0.1, -0.1, 1},
    };
    Run([&](CTonvistaDlg&, Graph& g) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            struct CSystemProfile::FrequencyGraph f = g.frequencyGraphSettings;
            f.Mode = c.mode;
            f.ValueScale = c.valueScale;
            g.ApplyFrequencyGraphSettings(f, false);
            // Kind 0 is logarithmic and 1 linear. Mode 2 asks for value scale 0 yet expects 1,
            // because its values may be negative and a logarithmic axis cannot show them; the
            // linear amplitude axis starts at 0 for a similar reason.
            EXPECT_EQ(g.frequencyGraph->yAxis.kind, c.yKind);
            EXPECT_DOUBLE_EQ(g.frequencyGraph->yAxis.lo, c.lo);
            EXPECT_DOUBLE_EQ(g.frequencyGraph->yAxis.hi, c.hi);
            EXPECT_DOUBLE_EQ(g.frequencyGraph2->yAxis.lo, c.lo2);
        }
    });
}

TEST_F(GraphPart, QuickTurnsOfTheSonographSpinsApplyOnceAfterTheLast)
{
    Run([](CTonvistaDlg& dlg, Graph& g) {
        const int start = g.sonographMinValueSpin.GetPos32();
        for (int step = 1; step <= 3; ++step)
            Spin(dlg, g.sonographMinValueSpin, start + step);
        // Not applied while the turns go on.
        EXPECT_DOUBLE_EQ(g.GetSonographMinValue(), 1e-4);
        // The three turns leave one pending action on the dialog's shared delay timer, and only
        // for the minimum. The maximum must not be applied along with it.
        ASSERT_TRUE(dlg.HasTimer(CTonvistaDlg::kDelayedTimerId));
        EXPECT_EQ(dlg.GetTimerInterval(CTonvistaDlg::kDelayedTimerId), Graph::kSonographSpinDelayMs);
        EXPECT_TRUE(dlg.IsPending(Graph::kApplySonographMinAction));
        EXPECT_FALSE(dlg.IsPending(Graph::kApplySonographMaxAction));
        // Sends the timer message directly, so the test need not wait for the delay. The last
        // position counts: three steps above 1e-4 is 10^(-357/90), about 1.08e-4.
        dlg.SendMessage(WM_TIMER, CTonvistaDlg::kDelayedTimerId);
        EXPECT_NEAR(g.GetSonographMinValue(), WindowUtility::LogPositionToValue(start + 3), 1e-15);
        EXPECT_NEAR(g.sonograph->colorLo, g.GetSonographMinValue(), 1e-15);
        // The timer has to be gone after firing, or the action would run again at each interval.
        EXPECT_FALSE(dlg.HasTimer(CTonvistaDlg::kDelayedTimerId));
    });
}
