// The sonograph of a file longer than its time limit shows only the columns
// around the cursor. Whatever placed the cursor (a click on the time graph,
// the wheel, playback), every column must stand at its data's time: read
// here as the user reads it, from the colours drawn and the data tip over
// them, against a tone whose pitch tells the time of each column. Around
// the cursor and in the live view, only the columns the ring can show at
// the column width are analysed.
#include "MainWindowFixture.h"

#include "MainWindow/Bars/DialogBarEx.h"
#include "MainWindow/Bars/SettingsBar.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/WindowCapture.h"
#include "ui/GraphUtility/Palette.h"

#include <QImage>

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

namespace {

using namespace mainwin_test;
using Dialog::Graph;

constexpr UINT kPlay = 33301, kPause = 33302, kEditZoom = 33107;
constexpr int kRate = 22050;

// A tone that climbs in equal steps of pitch at equal times: the pitch of
// any column names the step, and so the time, of its data.
struct Staircase {
    double seconds = 0;
    int steps = 30;
    double lowest = 400, highest = 5000;

    double StepSeconds() const { return seconds / steps; }
    double Ratio() const { return std::pow(highest / lowest, 1.0 / (steps - 1)); }
    int StepAt(double t) const { return std::clamp(static_cast<int>(std::floor(t / StepSeconds())), 0, steps - 1); }
    std::string FileText(double t) const
    {
        if (t < 0 || t >= seconds)
            return "no sound";
        std::ostringstream text;
        text << lowest * std::pow(Ratio(), StepAt(t)) << " Hz";
        return text.str();
    }
    int StepOf(double hz) const { return static_cast<int>(std::lround(std::log(hz / lowest) / std::log(Ratio()))); }
    bool Write(const std::string& path) const
    {
        double phase = 0;
        return korvex_test::WriteWav16(path, 1, kRate, static_cast<int>(seconds * kRate), [&](int frame) {
            const double v = 0.5 * std::sin(phase);
            phase +=
                2 * std::numbers::pi * lowest * std::pow(Ratio(), StepAt(static_cast<double>(frame) / kRate)) / kRate;
            return v;
        });
    }
};

// The time and frequency a data tip reads, "時間 : t (s)\r\n周波数 : f (Hz)".
struct Tip {
    double time = NAN, frequency = NAN;
};

std::optional<double> NumberAfterColon(const std::string& line)
{
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos)
        return std::nullopt;
    double v = 0;
    const char* first = line.data() + colon + 2;
    if (std::from_chars(first, line.data() + line.size(), v).ec != std::errc())
        return std::nullopt;
    return v;
}

Tip ReadTip(const std::wstring& text)
{
    const std::string utf8 = GenericUtility::WideToUtf8(text);
    const std::size_t split = utf8.find("\r\n");
    Tip tip;
    if (split == std::string::npos)
        return tip;
    tip.time = NumberAfterColon(utf8.substr(0, split)).value_or(NAN);
    tip.frequency = NumberAfterColon(utf8.substr(split + 2)).value_or(NAN);
    return tip;
}

// One pixel column of the sonograph's plot as drawn: whether the tone shows
// there and the tip over its loudest pixel (over the middle when silent).
struct ShownColumn {
    int x = 0;
    bool tone = false;
    Tip tip;
};

struct ShownSonograph {
    RECT plot{};
    std::vector<ShownColumn> columns;

    Tip TipAtLeft() const { return columns.front().tip; }
    Tip TipAtRight() const { return columns.back().tip; }
};

ShownSonograph ReadSonograph(Control::CSonographCtrl& s)
{
    const QImage picture = platform::ui::GrabWindowImage(&s, true);
    RECT client{};
    s.GetClientRect(&client);
    ShownSonograph shown;
    shown.plot = s.GetPlotRect(client, true);
    // The palette's colours name the loudness; anything else drawn (white
    // where no column is) is not the tone.
    std::map<QRgb, int> loudness;
    const COLORREF* palette = GraphUtility::GetPalette(s.palette);
    for (int i = 0; i < 256; ++i)
        loudness.emplace(qRgb(GetRValue(palette[i]), GetGValue(palette[i]), GetBValue(palette[i])), i);
    const auto tipAt = [&](int x, int y) {
        POINT screen{x, y};
        s.ClientToScreen(&screen);
        return ReadTip(s.GetDataTipTextAt(screen));
    };
    // A band of a time cursor is drawn over the columns: its pixels are not read.
    const auto underCursor = [&](int x) {
        for (auto& c : s.timeCursors) {
            int p0 = 0, p1 = 0;
            if (c.IsVisible())
                c.ValueToPixels(c.start, c.width, p0, p1);
            if (c.IsVisible() && x >= std::min(p0, p1) - 2 && x <= std::max(p0, p1) + 2)
                return true;
        }
        return false;
    };
    for (int x = shown.plot.left; x < shown.plot.right; ++x) {
        if (underCursor(x))
            continue;
        // The middle of the loudest rows: a tone above the colour range's top
        // fills several rows with the top colour.
        int loudest = -1, first = (shown.plot.top + shown.plot.bottom) / 2, last = first;
        for (int y = shown.plot.top; y < shown.plot.bottom; ++y) {
            const auto found = loudness.find(picture.pixel(x, y) | 0xFF000000u);
            const int value = found == loudness.end() ? -1 : found->second;
            if (value > loudest)
                loudest = value, first = last = y;
            else if (value == loudest && last == y - 1)
                last = y;
        }
        const int at = (first + last) / 2;
        // The tone at half scale lies far above the colour range's top.
        const bool tone = loudest >= 48;
        shown.columns.push_back({x, tone, tipAt(x, at)});
    }
    return shown;
}

// Each pixel column shows the step of the tone that its tip's time has in
// the file, within one column's data (its step and its block) either way;
// columns without the tone lie before the data.
void ExpectColumnsAtTheirTimes(const ShownSonograph& shown, const Staircase& tone, double tolerance)
{
    int wrong = 0, withTone = 0;
    std::ostringstream examples;
    for (const ShownColumn& c : shown.columns) {
        bool right = false;
        if (c.tone) {
            ++withTone;
            const int step = tone.StepOf(c.tip.frequency);
            right = c.tip.time >= -tolerance && step >= tone.StepAt(c.tip.time - tolerance) &&
                    step <= tone.StepAt(c.tip.time + tolerance);
        } else {
            right = c.tip.time < tolerance;
        }
        if (!right && wrong++ < 4)
            examples << " x " << c.x - shown.plot.left << ": " << c.tip.time << " s, " << c.tip.frequency << " Hz"
                     << (c.tone ? "" : " without the tone") << " (file: " << tone.FileText(c.tip.time) << ");";
    }
    EXPECT_EQ(wrong, 0) << "of " << shown.columns.size() << " pixel columns:" << examples.str();
    EXPECT_GT(withTone, 0);
}

// The plot ends one column after the cursor's band, which starts a block
// before the click; its left edge lies as many columns back as the plot
// holds at their own width.
void ExpectEndsAtTheCursor(const ShownSonograph& shown, const Graph& g)
{
    const double interval = g.GetInterval();
    const double end = g.timeGraph->rangeCursors[0].start + interval;
    const double width = CSystemProfile::GetCurrent().Sonograph.WidthPerData;
    const double columns = (shown.plot.right - shown.plot.left) / width;
    EXPECT_NEAR(shown.TipAtRight().time, end, interval / 2 + 1e-3);
    EXPECT_NEAR(shown.TipAtLeft().time, end - columns * interval, interval);
    EXPECT_TRUE(shown.columns.back().tone) << "the newest column at the right edge";
}

// The columns laid into the sonograph's ring since it was cleared: the
// cleared image is white, every written pixel a palette colour.
int ColumnsInRing(const Control::CSonographCtrl& s)
{
    const auto* pixels = static_cast<const std::uint32_t*>(s.columnImage.bits);
    const int W = s.columnImage.size.cx, H = s.columnImage.size.cy;
    int written = 0;
    for (int x = 0; x < W; ++x)
        written += (pixels[static_cast<std::size_t>(H - 1) * W + x] & 0xFFFFFFu) != 0xFFFFFFu;
    return written;
}

class SonographTimes : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Without the grid no pixel of a column is combined with a grid line:
        // every one of them is a palette colour.
        CSystemProfile::GetCurrent().View.SonographGrid = false;
        CSystemProfile::GetCurrent().View.SonographHeight = 300;
    }

    std::string WriteTone(const Staircase& tone) const
    {
        const std::string file = Folder().string() + "/staircase.wav";
        EXPECT_TRUE(tone.Write(file));
        return file;
    }
    // The file shown, longer than the sonograph's time limit.
    static Graph& OpenLimited(CTonvistaDlg& dlg, const std::string& file)
    {
        dlg.OpenWaveFiles({file});
        Graph& g = dlg.GetGraph();
        EXPECT_TRUE(g.IsSonographTimeLimited());
        return g;
    }

    // A left click on the time graph at time t, in cursor mode.
    static void ClickTimeGraph(Graph& g, double t)
    {
        const RECT plot = g.timeGraph->GetPlotRect(false);
        const double lo = g.timeGraph->xAxis.lo, hi = g.timeGraph->xAxis.hi;
        const POINT at{static_cast<int>(std::lround(plot.left + (t - lo) * (plot.right - 1 - plot.left) / (hi - lo))),
                       (plot.top + plot.bottom) / 2};
        g.timeGraph->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(at));
        g.timeGraph->SendMessage(WM_LBUTTONUP, 0, At(at));
    }

    // Typed into the settings bar's column width and left for the next control.
    static void TypeColumnWidth(CTonvistaDlg& dlg, int pixels)
    {
        CWnd* bar = dlg.GetSettingsBar().GetBarWindow();
        ASSERT_NE(bar, nullptr);
        CWnd* edit = bar->GetDlgItem(Dialog::CSettingsBar::kWidthPerDataId);
        CWnd* next = bar->GetDlgItem(Dialog::CSettingsBar::kWindowFunctionId);
        ASSERT_TRUE(edit && next);
        edit->SetFocus();
        edit->SetWindowText(std::to_wstring(pixels).c_str());
        next->SetFocus();
    }
};

TEST_F(SonographTimes, EveryColumnStandsAtItsDataTimeWhereverTheCursorIs)
{
    struct Case {
        const char* name;
        double seconds; // of the file
        double clickAt; // on the time graph, s
        int zooms;      // zoom-in clicks there first
        bool limited;
    };
    const Case cases[] = {
        {"just over the limit, cursor late", 30, 25, 0, true},
        {"just over the limit, cursor early", 30, 4, 0, true},
        {"five minutes, cursor late", 300, 290, 0, true},
        {"five minutes, cursor at 100 s", 300, 100, 0, true},
        {"five minutes zoomed in twice, still over the limit", 300, 200, 2, true},
        {"no limit: the whole file stretched over the plot", 30, 25, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemProfile::GetCurrent().Sonograph.LimitTime = c.limited;
        const Staircase tone{c.seconds};
        const std::string file = WriteTone(tone);
        Run([&](CTonvistaDlg& dlg) {
            dlg.OpenWaveFiles({file});
            Graph& g = dlg.GetGraph();
            ASSERT_EQ(g.IsSonographTimeLimited(), c.limited);
            for (int i = 0; i < c.zooms; ++i) {
                dlg.SendMessage(WM_COMMAND, kEditZoom);
                ClickTimeGraph(g, c.clickAt);
                dlg.SendMessage(WM_COMMAND, kEditZoom);
            }
            ASSERT_EQ(g.IsSonographTimeLimited(), c.limited);
            ClickTimeGraph(g, c.clickAt);
            ASSERT_TRUE(g.HasCursor());
            const double interval = g.GetInterval();
            const double tolerance = interval + g.GetBlockSeconds();
            {
                SCOPED_TRACE("clicked");
                const ShownSonograph shown = ReadSonograph(*g.sonograph);
                ExpectColumnsAtTheirTimes(shown, tone, tolerance);
                if (c.limited) {
                    ExpectEndsAtTheCursor(shown, g);
                } else {
                    EXPECT_NEAR(shown.TipAtLeft().time, 0, interval);
                    EXPECT_NEAR(shown.TipAtRight().time, c.seconds, tolerance);
                }
            }
            // Three notches on: only the new columns are added.
            for (int i = 0; i < 3; ++i)
                TurnWheel(g.timeGraph.get(), -WHEEL_DELTA);
            {
                SCOPED_TRACE("three notches on");
                const ShownSonograph shown = ReadSonograph(*g.sonograph);
                ExpectColumnsAtTheirTimes(shown, tone, tolerance);
                if (c.limited)
                    ExpectEndsAtTheCursor(shown, g);
            }
            // One back: drawn again from the data.
            TurnWheel(g.timeGraph.get(), WHEEL_DELTA);
            {
                SCOPED_TRACE("one notch back");
                const ShownSonograph shown = ReadSonograph(*g.sonograph);
                ExpectColumnsAtTheirTimes(shown, tone, tolerance);
                if (c.limited)
                    ExpectEndsAtTheCursor(shown, g);
            }
        });
    }
}

TEST_F(SonographTimes, PlaybackAddsTheColumnsItPlaysAtTheirTimes)
{
    const Staircase tone{60};
    const std::string file = WriteTone(tone);
    Run([&](CTonvistaDlg& dlg) {
        Graph& g = OpenLimited(dlg, file);
        // Shortly before a step of the tone, and played past it.
        const double step = 21 * tone.StepSeconds();
        g.SetCursorTime(step - 0.3, Graph::kAllGraphs, 3, true, false);
        dlg.SendMessage(WM_COMMAND, kPlay);
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        ASSERT_TRUE(korvex_test::PumpUntil([&] { return g.GetCursorTime() > step + 0.5; }));
        dlg.SendMessage(WM_COMMAND, kPause);
        ASSERT_FALSE(dlg.GetPlayControl().IsPlaying());
        const double interval = g.GetInterval();
        const ShownSonograph shown = ReadSonograph(*g.sonograph);
        ExpectColumnsAtTheirTimes(shown, tone, interval + g.GetBlockSeconds());
        EXPECT_NEAR(shown.TipAtRight().time, g.GetCursorTime() + interval, interval / 2 + 1e-3);
    });
}

TEST_F(SonographTimes, AClickAnalysesOnlyTheColumnsTheRingShowsAtTheColumnWidth)
{
    // Long, and clicked late: the data before the cursor holds more columns
    // than the ring has pixels.
    const Staircase tone{240};
    const std::string file = WriteTone(tone);
    Run([&](CTonvistaDlg& dlg) {
        Graph& g = OpenLimited(dlg, file);
        ClickTimeGraph(g, 230);
        ASSERT_TRUE(g.HasCursor());
        const int ring = g.sonograph->columnImage.size.cx;
        ASSERT_GT(g.GetCursorTime() / g.GetInterval(), ring);
        const double tolerance = g.GetInterval() + g.GetBlockSeconds();
        // The click at the first width; each other one typed into the
        // settings bar analyses the data again.
        ASSERT_EQ(CSystemProfile::GetCurrent().Sonograph.WidthPerData, 5);
        for (const int width : {5, 1, 7}) {
            SCOPED_TRACE(testing::Message() << width << " px columns");
            if (CSystemProfile::GetCurrent().Sonograph.WidthPerData != width)
                TypeColumnWidth(dlg, width);
            ASSERT_EQ(CSystemProfile::GetCurrent().Sonograph.WidthPerData, width);
            ASSERT_TRUE(g.HasCursor());
            EXPECT_EQ(ColumnsInRing(*g.sonograph), (ring + width - 1) / width);
            // Still enough to fill the plot, each column at its time.
            const ShownSonograph shown = ReadSonograph(*g.sonograph);
            ExpectColumnsAtTheirTimes(shown, tone, tolerance);
            ExpectEndsAtTheCursor(shown, g);
            EXPECT_TRUE(shown.columns.front().tone) << "the plot filled to its left edge";
        }
    });
}

TEST_F(SonographTimes, ALiveChunkFillsOnlyTheColumnsTheRingShowsAtTheColumnWidth)
{
    // Short steps: a chunk of more steps than the ring has pixels stays
    // within the time limit.
    CSystemProfile::GetCurrent().Capture.OverlapRatio = 0.9;
    Run([&](CTonvistaDlg& dlg) {
        Dialog::CaptureControl& capture = dlg.GetCaptureControl();
        ASSERT_TRUE(capture.IsCapturing());
        Graph& g = dlg.GetGraph();
        const WAVEFORMATEX format = capture.GetFormat();
        ASSERT_EQ(format.wBitsPerSample, 16);
        const int ring = g.sonograph->columnImage.size.cx;
        // A late capture tick hands on all captured since the last one.
        const double seconds = (ring + 8) * g.GetInterval() + g.GetBlockSeconds();
        ASSERT_LT(seconds * 1000, CSystemProfile::GetCurrent().Sonograph.MaxTime);
        const auto frames = static_cast<std::size_t>(seconds * format.nSamplesPerSec);
        std::vector<std::int16_t> chunk(frames * format.nChannels);
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<std::int16_t>(
                16000 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i / format.nChannels) /
                                 format.nSamplesPerSec));
        for (const int width : {5, 1, 7}) {
            SCOPED_TRACE(testing::Message() << width << " px columns");
            if (CSystemProfile::GetCurrent().Sonograph.WidthPerData != width)
                TypeColumnWidth(dlg, width);
            ASSERT_EQ(CSystemProfile::GetCurrent().Sonograph.WidthPerData, width);
            // Without the columns the ticks laid in meanwhile.
            g.ClearGraphs(Graph::kSonograph);
            capture.GetListener().OnData(reinterpret_cast<const unsigned char*>(chunk.data()),
                                         static_cast<DWORD>(chunk.size() * sizeof(std::int16_t)));
            capture.OnTick();
            EXPECT_EQ(ColumnsInRing(*g.sonograph), (ring + width - 1) / width);
        }
    });
}

} // namespace
