#include "TestSupport.h"

#include "ui/Control/ColorBar.h"
#include "ui/Control/LevelMeterCtrl.h"

#include <cmath>
#include <limits>

using Control::CColorBar;
using Control::CLevelMeterCtrl;

namespace {

// A meter on a clock that the test sets.
class Meter : public CLevelMeterCtrl {
public:
    std::uint32_t tick = 0;

protected:
    std::uint32_t GetTick() const override { return tick; }
};

// Paints the window at once and returns what it shows.
QImage Paint(CWnd& w)
{
    w.Invalidate(false);
    w.UpdateWindow();
    return w.GetBackingImage();
}

// One column as letters: W white, G green, K black, L lime, R red, ? other.
std::string Column(const QImage& image, int x)
{
    std::string s;
    for (int y = 0; y < image.height(); ++y) {
        switch (PixelToColor(image.pixel(x, y))) {
        case 0xFFFFFF:
            s += 'W';
            break;
        case 0x00FF00:
            s += 'G';
            break;
        case 0x000000:
            s += 'K';
            break;
        case 0x32CD32:
            s += 'L';
            break;
        case 0x0000FF:
            s += 'R';
            break;
        default:
            s += '?';
        }
    }
    return s;
}

std::string Runs(std::initializer_list<std::pair<char, int>> runs)
{
    std::string s;
    for (auto [c, n] : runs)
        s += std::string(n, c);
    return s;
}

class LevelMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::EnsureApp();
        meter.Create(nullptr, RECT{0, 0, 6, 100});
    }
    Meter meter;
};

} // namespace

TEST_F(LevelMeterTest, BarAndLinesOnTheLinearScale)
{
    meter.SetLevel(0.5);
    // Green from row 50 down; maximum (red) over the peak hold, both at row 50.
    EXPECT_EQ(Column(Paint(meter), 3), Runs({{'W', 50}, {'R', 2}, {'G', 48}}));

    meter.fallAcceleration = std::numeric_limits<double>::infinity();
    meter.rawThreshold = 0.9;
    meter.UpdateThreshold();
    meter.SetLevel(0.25);
    EXPECT_EQ(Column(Paint(meter), 0),
              Runs({{'W', 10}, {'K', 2}, {'W', 38}, {'R', 2}, {'W', 23}, {'L', 2}, {'G', 23}}));
    // A level above the top fills the whole meter; none leaves it white.
    meter.SetLevel(1.5);
    EXPECT_EQ(Column(Paint(meter), 5), Runs({{'G', 10}, {'K', 2}, {'G', 88}}));
    meter.ResetLevels(true);
    meter.rawThreshold = -1;
    meter.UpdateThreshold();
    EXPECT_EQ(Column(Paint(meter), 5), std::string(100, 'W'));
    // An empty scale paints white whatever it holds.
    meter.SetLevel(0.5);
    meter.SetScaleMin(1.0);
    EXPECT_EQ(Column(Paint(meter), 5), std::string(100, 'W'));
}

TEST_F(LevelMeterTest, LogarithmicScale)
{
    meter.SetLinear(false);
    EXPECT_EQ(meter.scaleBottom, 1e-6);
    EXPECT_NEAR(meter.MapLevel(0.1), 5.0 / 6, 1e-6);
    EXPECT_NEAR(meter.MapLevel(0.001), 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(meter.MapLevel(1.0), 1.0);
    EXPECT_EQ(meter.MapLevel(1e-6), -1); // at the floor: none
    EXPECT_EQ(meter.MapLevel(-0.5), -1);

    meter.SetLevel(0.001);
    const std::string half = Column(Paint(meter), 2);
    EXPECT_EQ(half.substr(0, 50), std::string(50, 'W'));
    EXPECT_EQ(half.substr(52), std::string(48, 'G'));
    meter.fallAcceleration = std::numeric_limits<double>::infinity();
    meter.SetLevel(1e-7); // below the floor: no bar, the maximum stays
    EXPECT_EQ(meter.level, -1);
    EXPECT_EQ(Column(Paint(meter), 2), Runs({{'W', 50}, {'R', 2}, {'W', 48}}));

    struct {
        double floor, stored;
    } floors[] = {{2, 0.9}, {0, 1e-16}, {-3, 1e-16}, {1e-3, 1e-3}};
    for (const auto& c : floors) {
        meter.SetLogFloor(c.floor);
        EXPECT_EQ(meter.logFloor, c.stored) << c.floor;
        EXPECT_EQ(meter.scaleBottom, c.stored);
        EXPECT_NEAR(meter.MapLevel(1.0), 1.0, 1e-12);
        EXPECT_NEAR(meter.MapLevel(c.stored * 1.0000001), c.stored, 1e-6);
    }
    // Back to linear: the threshold is placed again on the new scale.
    meter.rawThreshold = 0.01;
    meter.UpdateThreshold();
    EXPECT_NEAR(meter.threshold, 0.999 / 3 + 0.001, 1e-12); // floor 1e-3: a third of the scale above it
    meter.SetLinear(true);
    EXPECT_EQ(meter.threshold, 0.01);
    EXPECT_EQ(meter.scaleBottom, 0);
}

TEST_F(LevelMeterTest, PeakHoldFallsWithAcceleration)
{
    meter.tick = 1000;
    meter.SetLevel(1.0);
    EXPECT_EQ(meter.peakHold, 1.0);
    meter.tick = 2000; // one second: 0.5 * 1 * 1^2
    meter.SetLevel(0);
    EXPECT_DOUBLE_EQ(meter.peakHold, 0.5);
    EXPECT_DOUBLE_EQ(meter.fallSpeed, 1.0);
    meter.tick = 2200; // speed 1 (capped) + 0.5 * 1 * 0.2^2 over 0.2 s
    meter.SetLevel(0.1);
    EXPECT_DOUBLE_EQ(meter.peakHold, 0.5 - (0.1 + 1.0) * 0.2);
    meter.tick = 4000; // never below the level
    meter.SetLevel(0.1);
    EXPECT_DOUBLE_EQ(meter.peakHold, 0.1);
    // The clock wrapping around still gives the short interval.
    meter.tick = 0xFFFFFF00u;
    meter.SetLevel(0.8);
    meter.tick = 0x00000100u; // 0.512 s later
    meter.fallSpeed = 0;
    meter.SetLevel(0);
    EXPECT_NEAR(meter.peakHold, 0.8 - 0.5 * 0.512 * 0.512, 1e-12);
    meter.fallAcceleration = std::numeric_limits<double>::infinity();
    meter.tick += 1;
    meter.SetLevel(0.05);
    EXPECT_EQ(meter.peakHold, 0.05);
}

// The answer that ends a take of a sequential recording.
TEST_F(LevelMeterTest, TakeEndsOnlyWhenThePeakFallsThroughAThreshold)
{
    struct Case {
        const char* name;
        bool linear;
        double threshold;
        std::vector<double> levels;
        std::vector<bool> answers;
    } cases[] = {
        {"linear threshold", true, 0.5, {0.8, 0.3, 0.2, 0.9, 0.5}, {false, true, false, false, true}},
        {"linear, threshold 0", true, 0, {0.3, 0, 0}, {false, true, false}},
        {"no threshold, linear", true, -1, {0.8, 0, -1.5}, {false, false, false}},
        {"no threshold, below the log floor", false, -1, {0.5, 1e-9, 0.5, 0}, {false, false, false, false}},
        {"log threshold, below the floor", false, 0.01, {0.5, 1e-9, 1e-9}, {false, true, false}},
        {"log threshold under the floor is none", false, 1e-8, {0.5, 1e-9}, {false, false}},
    };
    for (const auto& c : cases) {
        Meter m;
        m.SetLinear(c.linear);
        m.fallAcceleration = std::numeric_limits<double>::infinity();
        m.rawThreshold = c.threshold;
        m.UpdateThreshold();
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            m.tick += 100;
            EXPECT_EQ(m.SetLevel(c.levels[i]), c.answers[i]) << c.name << " step " << i;
        }
    }
}

TEST(ColorBar, ShowsThePaletteAlongItsLength)
{
    testing_support::EnsureApp();
    GraphUtility::BuildPalettes();
    CColorBar bar;
    bar.Create(nullptr, RECT{0, 0, 3, 256});
    const COLORREF* p1 = GraphUtility::GetPalette(1);
    QImage image = Paint(bar);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(PixelToColor(image.pixel(x, y)), p1[255 - y]) << x << "," << y;

    // Two rows: the ends of the palette. Unknown palettes select palette 1.
    struct {
        int asked, used;
    } palettes[] = {{0, 0}, {2, 2}, {3, 3}, {7, 1}, {-1, 1}, {1, 1}};
    bar.MoveWindow(RECT{0, 0, 3, 2});
    for (const auto& c : palettes) {
        bar.SetPalette(c.asked);
        EXPECT_EQ(bar.GetPalette(), c.used);
        image = Paint(bar);
        const COLORREF* p = GraphUtility::GetPalette(c.used);
        EXPECT_EQ(PixelToColor(image.pixel(1, 0)), p[255]) << c.asked;
        EXPECT_EQ(PixelToColor(image.pixel(1, 1)), p[0]) << c.asked;
    }

    // Horizontal: entry 0 at the left; 5 columns take entries 0, 64, 128, 191, 255.
    bar.vertical = false;
    bar.SetPalette(1);
    bar.MoveWindow(RECT{0, 0, 5, 2});
    image = Paint(bar);
    const int entries[] = {0, 64, 128, 191, 255};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(PixelToColor(image.pixel(x, 1)), p1[entries[x]]) << x;
}
