#include "TestSupport.h"

#include "ui/GraphUtility/DrawGraph.h"

#include <cmath>
#include <set>

using namespace GraphUtility;
using testing_support::Canvas;

namespace {

struct Ticks {
    std::vector<TickRecord> all;
    std::vector<int> Pixels() const
    {
        std::vector<int> v;
        for (const auto& t : all)
            v.push_back(t.pixel);
        return v;
    }
    std::vector<std::wstring> Labels() const
    {
        std::vector<std::wstring> v;
        for (const auto& t : all)
            if (!t.label.empty())
                v.push_back(t.label);
        return v;
    }
    int Majors() const
    {
        int n = 0;
        for (const auto& t : all)
            n += t.major;
        return n;
    }
};

// Draws a graph of the given size with labels and grid on one axis and returns its ticks.
Ticks DrawAxis(Canvas& cv, int w, int h, bool xAxis, double lo, double hi, int kind, int unit)
{
    CDrawGraph g;
    Ticks t;
    g.tickRecord = &t.all;
    Axis& a = xAxis ? g.xAxis : g.yAxis;
    if (xAxis)
        g.SetDataXRange(std::min(lo, 0.0), hi, 0, true);
    a.kind = kind;
    a.unit = unit;
    a.labels = true;
    a.grid = true;
    if (xAxis)
        g.SetXRange(lo, hi, true);
    else
        g.SetYRange(lo, hi, true);
    g.Draw(cv.dc, RECT{0, 0, w, h});
    return t;
}

} // namespace

TEST(Ticks, LinearStepsCountersAndLabels)
{
    struct Case {
        double lo, hi;
        int unit;
        std::vector<std::wstring> labels;
        std::vector<bool> major;
    } cases[] = {
        {0, 1, 0, {L"0", L"0.5", L"1"}, {true, false, true}},
        {-1, 1, 0, {L"-1", L"-0.5", L"0", L"0.5", L"1"}, {true, false, true, false, true}},
        {0, 10, 0, {L"0", L"5", L"10"}, {true, false, true}}, // d = 1 exactly: the step must be above it
        {-2,
         7,
         0,
         {L"-2", L"-1", L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7"}, // 1-steps; negative counters
         {false, false, true, false, false, false, false, false, false, false}},
        {0, 2 * M_PI, 1, {L"0", L"0.5", L"1", L"1.5", L"2"}, {true, false, true, false, true}}, // pi axis
        {0, 2e-7, 0, {L"0", L"5e-08", L"1e-07", L"1.5e-07", L"2e-07"}, {true, false, true, false, true}},
    };
    for (const auto& c : cases) {
        Canvas cv(400, 100);
        const Ticks t = DrawAxis(cv, 400, 100, true, c.lo, c.hi, 1, c.unit);
        EXPECT_EQ(t.Labels(), c.labels) << c.lo << ".." << c.hi;
        ASSERT_EQ(t.all.size(), c.major.size()) << c.lo << ".." << c.hi;
        for (size_t i = 0; i < c.major.size(); ++i)
            EXPECT_EQ(t.all[i].major, c.major[i]) << c.lo << ".." << c.hi << " tick " << i;
    }
    // [0, 1] on 400 pixels: ticks at columns 0, 200 (199.5 rounded away from zero) and 399.
    Canvas cv(400, 100);
    const Ticks t = DrawAxis(cv, 400, 100, true, 0, 1, 1, 0);
    EXPECT_EQ(t.Pixels(), (std::vector<int>{0, 200, 399}));
    // A range needing a step above 1e5 per 40 pixels gets no ticks; so does an unusable one.
    Canvas big(400, 100);
    EXPECT_TRUE(DrawAxis(big, 400, 100, true, 0, 1e7, 1, 0).all.empty());
    Canvas flat(400, 100);
    EXPECT_TRUE(DrawAxis(flat, 400, 100, true, 5, 5 + 1e-13, 1, 0).all.empty());
}

TEST(Ticks, TickMarksGridAndLabelPixels)
{
    Canvas cv(400, 100);
    DrawAxis(cv, 400, 100, true, 0, 1, 1, 0);
    const int bottom = 100 - GetLabelMetrics().labelHeight;
    // Grid: dotted from the top, major 0x808080 at 0 and 399, minor 0xC0C0C0 at 200.
    EXPECT_EQ(cv.At(0, 0), 0x808080u);
    EXPECT_EQ(cv.At(0, 1), 0xFFFFFFu);
    EXPECT_EQ(cv.At(0, 2), 0x808080u);
    EXPECT_EQ(cv.At(200, 0), 0xC0C0C0u);
    EXPECT_EQ(cv.At(399, 0), 0x808080u);
    EXPECT_EQ(cv.At(100, 0), 0xFFFFFFu);
    // Tick marks: rows bottom .. bottom + 2 in black; the margin is light grey.
    EXPECT_EQ(cv.Column(200, 0x000000, bottom, bottom + 3), "###");
    EXPECT_EQ(cv.At(100, bottom + 1), 0xC0C0C0u);
    // The label of 200 is centred under its tick, from row bottom + 4 down.
    bool textLeft = false, textRight = false;
    for (int y = bottom + 4; y < 100; ++y) {
        for (int x = 190; x < 200; ++x)
            textLeft |= cv.At(x, y) == 0;
        for (int x = 201; x < 210; ++x)
            textRight |= cv.At(x, y) == 0;
    }
    EXPECT_TRUE(textLeft && textRight);
    for (int x = 0; x < 400; ++x)
        EXPECT_NE(cv.At(x, bottom + 3), 0u) << x; // nothing between marks and labels
}

TEST(Ticks, DecadesMantissasAndDecibels)
{
    Canvas cv(500, 100);
    const Ticks t = DrawAxis(cv, 500, 100, true, 20, 20000, 0, 0);
    EXPECT_EQ(t.Labels(), (std::vector<std::wstring>{L"100", L"1000", L"10000"}));
    EXPECT_EQ(t.all.size(), 28u); // 90..20, 100..900, 1000..9000, 10000, 20000
    EXPECT_EQ(t.Majors(), 3);
    // 20 lies on the left column, 20000 on the right one.
    const auto pixels = t.Pixels();
    EXPECT_EQ(*std::min_element(pixels.begin(), pixels.end()), 0);
    EXPECT_EQ(*std::max_element(pixels.begin(), pixels.end()), 499);

    // Decibels on y: [0.001, 1] labelled -60, -40, -20; 1 is no tick.
    Canvas db(100, 300);
    const Ticks y = DrawAxis(db, 100, 300, false, 0.001, 1, 0, 2);
    const auto yLabels = y.Labels();
    std::set<std::wstring> labels(yLabels.begin(), yLabels.end());
    EXPECT_EQ(labels, (std::set<std::wstring>{L"-60", L"-40", L"-20"}));
    // One decade only: linear ticks with plain labels, and no "(dB)" caption.
    Canvas one(500, 100);
    const Ticks lin = DrawAxis(one, 500, 100, true, 200, 800, 0, 2);
    const auto linLabels = lin.Labels();
    ASSERT_EQ(linLabels.size(), 13u); // d = 48: steps of 50
    EXPECT_EQ(linLabels.front(), L"200");
    EXPECT_EQ(linLabels[1], L"250");
    EXPECT_EQ(linLabels.back(), L"800");
    // Less room: mantissas {1, 5}, then {1} only.
    Canvas sixty(60, 100);
    const Ticks five = DrawAxis(sixty, 60, 100, true, 1, 1000, 0, 0); // r = 0.58
    EXPECT_EQ(five.all.size(), 6u);                                   // 1, 5, 10, 50, 100, 500
    EXPECT_EQ(five.Labels(), (std::vector<std::wstring>{L"1", L"10", L"100"}));
    Canvas thirty(30, 100);
    const Ticks decadesOnly = DrawAxis(thirty, 30, 100, true, 1, 1000, 0, 0); // r = 1.15
    EXPECT_EQ(decadesOnly.all.size(), 3u);
    EXPECT_EQ(decadesOnly.Majors(), 3);
}

TEST(Ticks, NoteNames)
{
    struct Case {
        int width;
        std::set<wchar_t> letters;
    } cases[] = {
        {250, {L'C', L'E', L'G'}},
        {300, {L'C', L'D', L'E', L'G', L'A'}},
        {2000, {L'C', L'D', L'E', L'F', L'G', L'A', L'B'}},
    };
    for (const auto& c : cases) {
        Canvas cv(c.width, 60);
        const Ticks t = DrawAxis(cv, c.width, 60, true, 100, 1000, 0, 3);
        std::set<wchar_t> letters;
        for (const auto& l : t.Labels())
            letters.insert(l[0]);
        EXPECT_EQ(letters, c.letters) << c.width;
        for (const auto& tick : t.all) {
            if (!tick.label.empty()) {
                EXPECT_EQ(tick.major, tick.label[0] == L'C') << c.width;
            }
        }
    }
    Canvas cv(250, 60);
    const Ticks t = DrawAxis(cv, 250, 60, true, 100, 1000, 0, 3);
    EXPECT_EQ(t.Labels().front(), L"C3");
    EXPECT_EQ(t.Labels().back(), L"G5");
    // Every semitone on a wide axis: sharps are ticks without labels.
    Canvas wide(4000, 60);
    const Ticks all = DrawAxis(wide, 4000, 60, true, 100, 1000, 0, 3);
    EXPECT_GT(all.all.size(), all.Labels().size());
}
