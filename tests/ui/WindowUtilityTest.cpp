/*
 * Checks window helpers, mostly through tables of inputs and expected results: rectangles moved
 * into a work area, spin positions turned into values and back, dialog text read and shown within
 * bounds, tiled sizes, and the list cell under a point. Lambdas stand in for the monitor lookup
 * and the list control in most rectangle and list tests, which makes their numbers independent of
 * the desktop. Tests that need real screens or device contexts call EnsureApp first. The loading
 * test changes the numeric locale of the whole process, so it has to put it back.
 */
#include "TestSupport.h"

#include "ui/Control/ListCellHit.h"
#include "ui/DialogUtility/ClampedExchange.h"
#include "ui/WindowUtility/Monitors.h"
#include "ui/WindowUtility/ScreenShotList.h"
#include "ui/WindowUtility/SpinValues.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace WindowUtility;

using testing_support::RectText;

TEST(FitRectToMonitor, KeepsTwentyPixelsReachable)
{
    const WorkAreaLookup work = [](const RECT&, RECT& area) {
        area = RECT{0, 0, 1920, 1040};
        return true;
    };
    // On each axis, a rectangle with fewer than 20 pixels left inside is moved against the edge it
    // passed and keeps its size. For example, 1901 to 2200 is 299 wide with 19 pixels inside, so
    // its left becomes 1920 - 299 = 1621, while 1900 leaves 20 inside and stays.
    struct Case {
        RECT in;
        RECT out;
        bool changed;
    } cases[] = {
        {{-500, 100, -490, 400}, {0, 100, 10, 400}, true},       // all but gone to the left
        {{1900, 100, 2200, 400}, {1900, 100, 2200, 400}, false}, // 20 pixels remain inside
        {{1901, 100, 2200, 400}, {1621, 100, 1920, 400}, true},  // 19 remain: right edge to 1920
        {{-280, 100, 20, 400}, {-280, 100, 20, 400}, false},     // 20 remain at the left
        {{-281, 100, 19, 400}, {0, 100, 300, 400}, true},
        {{100, -300, 400, 19}, {100, 0, 400, 319}, true},      // above the work area
        {{100, 1021, 400, 1300}, {100, 761, 400, 1040}, true}, // below it
        {{0, 0, 300, 200}, {1, 1, 301, 201}, true},            // a corner at (0, 0)
        {{-900, -900, -600, -700}, {1, 1, 301, 201}, true},    // fitted onto (0, 0), then moved off it
        {{400, 300, 100, 100}, {100, 100, 400, 300}, true},    // swapped edges are put in order
        {{100, 100, 100, 300}, {100, 100, 100, 300}, false},   // empty: left alone
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        // The result tells whether the rectangle was altered in any way, so putting swapped edges
        // in order counts too.
        EXPECT_EQ(FitRectToMonitor(r, work), c.changed) << RectText(c.in);
        EXPECT_EQ(RectText(r), RectText(c.out)) << RectText(c.in);
    }
    // Without a monitor only the normalising remains.
    RECT r{300, 10, 100, 20};
    // The lookup fails, so there is no area to fit into, yet the result is true because left and
    // right were swapped.
    EXPECT_TRUE(FitRectToMonitor(r, [](const RECT&, RECT&) { return false; }));
    EXPECT_EQ(RectText(r), "100,10,300,20");
}

TEST(KeepRectInsideWorkArea, MovesAndNarrowsAWindowIntoTheWorkArea)
{
    // A work area beside a panel on the left and above one at the bottom.
    const WorkAreaLookup work = [](const RECT&, RECT& area) {
        // The area starts at x = 40, so code that takes its left edge to be 0 fails the second row
        // of the table.
        area = RECT{40, 0, 1280, 990};
        return true;
    };
    // Here the whole rectangle has to end up inside, not just 20 pixels of it. It is moved first
    // and shrunk only on an axis where it exceeds the area: 342 to 1520 is 1178 wide and fits into
    // 1240, so its left becomes 1280 - 1178 = 102, but 342 to 1700 is 1358 wide and becomes 40 to
    // 1280.
    struct Case {
        RECT in;
        RECT out;
    } cases[] = {
        {{342, 205, 1520, 855}, {102, 205, 1280, 855}}, // widened past the right edge: moved left
        {{20, 205, 600, 855}, {40, 205, 620, 855}},     // over the panel: moved right
        {{342, 205, 1700, 855}, {40, 205, 1280, 855}},  // wider than the work area: as wide as it
        {{100, 500, 400, 1100}, {100, 390, 400, 990}},  // below the bottom edge: moved up
        {{100, -50, 400, 1100}, {100, 0, 400, 990}},    // higher than the work area
        {{100, 100, 400, 300}, {100, 100, 400, 300}},   // inside: left alone
        {{40, 0, 1280, 990}, {40, 0, 1280, 990}},       // the whole work area
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        // The table needs no flag for the result, since a change is expected exactly when the two
        // rectangles differ.
        EXPECT_EQ(KeepRectInsideWorkArea(r, work), !EqualRect(c.in, c.out)) << RectText(c.in);
        EXPECT_EQ(RectText(r), RectText(c.out)) << RectText(c.in);
    }
    RECT r{2000, 10, 2100, 20};
    // Without a work area the rectangle keeps its place, even far to the right, and the result is
    // false.
    EXPECT_FALSE(KeepRectInsideWorkArea(r, [](const RECT&, RECT&) { return false; }));
    EXPECT_EQ(RectText(r), "2000,10,2100,20");
}

TEST(FitRectToMonitor, UsesTheNearestScreensWorkArea)
{
    // QGuiApplication has to exist before its screens can be asked for.
    testing_support::EnsureApp();
    // This is the geometry without panels and docks, the counterpart of the work area that
    // FitRectToMonitor uses by default.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const auto monitors = EnumMonitors();
    // An assertion that ends the test, because monitors[0] is read next.
    ASSERT_FALSE(monitors.empty());
    const auto info = QueryMonitorInfo(monitors[0]);
    ASSERT_TRUE(info.has_value());
    // Far left of the desktop but within its height, so only a horizontal move is looked at.
    // Comparing with avail below takes the primary screen to be the one nearest to this rectangle.
    RECT far{-5000, 50, -4900, 150};
    ASSERT_TRUE(QueryMonitorFromRect(far).has_value());
    EXPECT_TRUE(FitRectToMonitor(far));
    EXPECT_EQ(far.left, avail.left());
    EXPECT_EQ(far.right - far.left, 100);
    EXPECT_FALSE(QueryMonitorInfo(nullptr).has_value());
    EXPECT_GT(GetLargestMonitorSize().cx, 0);
    EXPECT_FALSE(IsRectEmpty(GetVirtualScreenRect()));
}

TEST(SpinValues, LogarithmicPositions)
{
    // Each decade has 90 positions, every one a tenth of the decade's start: 135 is one decade and
    // 45 steps, so 10 * (1 + 4.5) = 55. Below zero the steps belong to the decade underneath, so
    // -1 is step 89 of 0.1 to 1, which is 0.99.
    struct {
        int pos;
        double value;
    } toValue[] = {{0, 1.0},   {1, 1.1},   {89, 9.9},    {90, 10},     {180, 100},
                   {-1, 0.99}, {-90, 0.1}, {-91, 0.099}, {-180, 0.01}, {135, 55}};
    for (const auto& c : toValue) {
        // The comparison is exact, so the function has to return the double nearest to the decimal
        // value; an error gathered by repeated multiplication would fail here.
        EXPECT_EQ(LogPositionToValue(c.pos), c.value) << c.pos;
        EXPECT_EQ(ValueToLogPosition(c.value), c.pos) << c.value; // and back
    }
    // Values between two positions go to the nearest one: 9.96 is 89.6 steps and becomes 90, the
    // start of the next decade, while 9.94 is 89.4 steps and becomes 89.
    struct {
        double value;
        int pos;
    } toPos[] = {{0.5, -50}, {100, 180}, {9.96, 90}, {9.94, 89}, {1.049, 0}, {1.05, 1}, {1e-3, -270}, {1e6, 540}};
    for (const auto& c : toPos)
        EXPECT_EQ(ValueToLogPosition(c.value), c.pos) << c.value;
    // Values a spin never gives stay finite positions.
    EXPECT_EQ(ValueToLogPosition(0), ValueToLogPosition(1e-300));
    // NaN has no defined conversion to int, so it has to be caught beforehand; it counts as the
    // smallest value, just like 0.
    EXPECT_EQ(ValueToLogPosition(std::nan("")), ValueToLogPosition(1e-300));
    EXPECT_EQ(ValueToLogPosition(std::numeric_limits<double>::infinity()), ValueToLogPosition(1e300));

    // Halves round away from zero, so 1.25 is 12.5 tenths and gives 13, and -0.05 gives -1.
    // Results too large for an int stop at its limits.
    struct {
        double value;
        int tenths;
    } tenths[] = {{1.25, 13}, {-1.25, -13}, {0.04, 0}, {-0.05, -1}, {1e300, INT_MAX}, {-1e300, INT_MIN}};
    for (const auto& c : tenths)
        EXPECT_EQ(ValueToTenths(c.value), c.tenths) << c.value;
}

TEST(ClampedExchange, SavingReadsThenClampsMaxFirst)
{
    using namespace DialogUtility;
    // The whole text has to be a number apart from blanks around it, so "12x" gives 1 here and not
    // 12. With crossed bounds, 5 is first lowered to the maximum 0 and then raised to the minimum
    // 10.
    struct {
        const wchar_t* text;
        int min, max, expected;
    } ints[] = {
        {L"0", 1, 1000, 1},     {L"abc", 1, 1000, 1}, {L"2000", 1, 1000, 1000},
        {L" 42 ", 1, 1000, 42}, {L"-5", -10, 10, -5}, {L"12x", 1, 1000, 1},
        {L"", 1, 1000, 1},      {L"-", 1, 1000, 1},   {L"-2147483648", INT_MIN, 0, INT_MIN},
        {L"5", 10, 0, 10},    // crossed bounds: min wins
        {L"\u0663", 0, 9, 0}, // a digit of another script is not read as one
    };
    for (const auto& c : ints)
        EXPECT_EQ(ReadClampedInt(c.text, c.min, c.max), c.expected) << QString::fromWCharArray(c.text).toStdString();
    // A negative number must end at the minimum; wrapped to unsigned it would be huge and come out
    // as 100.
    EXPECT_EQ(ReadClampedUInt(L"-1", 0, 100), 0u);
    EXPECT_EQ(ReadClampedUInt(L"4294967295", 0, UINT_MAX), UINT_MAX);

    // Unlike the integers, a number at the start of the text is enough, so "2.5abc" gives 2.5.
    // Text without a number reads as 0, NaN gives the minimum, and overflow ends at the bound on
    // its side. "-0x1p-2" is -1 * 2^-2 = -0.25, and of "0xg" only the leading 0 counts.
    struct {
        const wchar_t* text;
        double min, max, expected;
    } doubles[] = {
        {L"0.25", 0, 1, 0.25},
        {L"2.5abc", 0, 10, 2.5},
        {L"abc", -1, 1, 0},
        {L"nan", -3, 3, -3},
        {L"1e999", 0, 8, 8},
        {L"-1e999", -8, 8, -8},
        {L"1e-999", -1, 1, 0},
        {L"  +7", 0, 10, 7},
        {L"5", 6, 2, 6},
        // Hexadecimal, as the C library reads it: "e" is a digit there, "p" the exponent.
        {L"0x10", 0, 100, 16},
        {L"0X1e", 0, 100, 30},
        {L"-0x1p-2", -1, 1, -0.25},
        {L"0x1p9999", 0, 8, 8},
        {L"0xg", -5, 5, 0},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(ReadClampedDouble(c.text, c.min, c.max), c.expected) << QString::fromWCharArray(c.text).toStdString();
}

// A number is a number however long: beyond its type it still reads as
// above the field's maximum or below its minimum, never as unreadable.
TEST(ClampedExchange, NumbersBeyondTheTypeReadAsTheFieldsBound)
{
    using namespace DialogUtility;
    // Twenty nines are nearly 10^20, more than 64 bits can hold, so reading into a wider integer
    // does not help.
    const std::wstring twenty(20, L'9');
    const struct {
        const char* field;
        // Returns double so that one table serves the int, unsigned and double readers; 32-bit
        // integers convert to double exactly, which keeps the equality checks below strict.
        std::function<double(const std::wstring&)> read;
        double min, max;
        // Texts that must give max and min. Some would wrap to 0 if cut to the type's width, such
        // as 4294967296, which is 2^32, and 18446744073709551616, which is 2^64; they would then
        // end at the minimum instead of the maximum.
        std::vector<std::wstring> above, below;
    } cases[] = {
        {"int 1..120",
         [](const std::wstring& t) { return ReadClampedInt(t, 1, 120); },
         1,
         120,
         {L"2147483647", L"2147483648", twenty, L"  " + twenty + L"  ", L"10000000000000000000",
          L"18446744073709551616"},
         {L"-2147483648", L"-2147483649", L"-" + twenty, L"-10000000000000000000", L"-18446744073709551616"}},
        {"int -22050..22050",
         [](const std::wstring& t) { return ReadClampedInt(t, -22050, 22050); },
         -22050,
         22050,
         {L"2147483647", L"2147483648", twenty},
         {L"-2147483648", L"-2147483649", L"-" + twenty}},
        {"unsigned 0..22050",
         [](const std::wstring& t) { return ReadClampedUInt(t, 0, 22050); },
         0,
         22050,
         {L"4294967295", L"4294967296", twenty, L"10000000000000000000", L"18446744073709551616"},
         {L"-1", L"-4294967296", L"-" + twenty}},
        {"unsigned 8..9128",
         [](const std::wstring& t) { return ReadClampedUInt(t, 8, 9128); },
         8,
         9128,
         {L"4294967295", L"4294967296", twenty},
         {L"-4294967296", L"-" + twenty}},
        {"double -0.45..1",
         [](const std::wstring& t) { return ReadClampedDouble(t, -0.45, 1.0); },
         -0.45,
         1.0,
         {L"1.7976931348623157e308", L"1.8e308", twenty},
         {L"-1.7976931348623157e308", L"-1.8e308", L"-" + twenty}},
        {"log scale 1e-8..1e4",
         [](const std::wstring& t) { return ReadClampedDouble(t, 1e-8, 1e4); },
         1e-8,
         1e4,
         {L"1.8e308", twenty},
         {L"1e-400", L"-" + twenty}},
    };
    for (const auto& c : cases) {
        for (const std::wstring& text : c.above)
            EXPECT_EQ(c.read(text), c.max) << c.field << ": " << QString::fromStdWString(text).toStdString();
        // On the log scale, 1e-400 is too small for a double and turns into 0, which still lies
        // below the minimum 1e-8.
        for (const std::wstring& text : c.below)
            EXPECT_EQ(c.read(text), c.min) << c.field << ": " << QString::fromStdWString(text).toStdString();
    }
}

TEST(ClampedExchange, LoadingShowsTheClampedValue)
{
    using namespace DialogUtility;
    EXPECT_EQ(ShowClampedInt(0, 1, 1000), L"1");
    EXPECT_EQ(ShowClampedInt(-7, -10, 10), L"-7");
    EXPECT_EQ(ShowClampedUInt(5000, 0, 4096), L"4096");
    // 0.1 has no exact double, so the text has to be the short form and not a long row of digits.
    EXPECT_EQ(ShowClampedDouble(0.1, 0, 1), L"0.1");
    EXPECT_EQ(ShowClampedDouble(std::nan(""), 0.5, 1), L"0.5");
    // The locale applies to the whole process. Where it is not installed, setlocale changes
    // nothing and the next two checks run with the current one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma must not show
    EXPECT_EQ(ShowClampedDouble(2.5, 0, 10), L"2.5");
    EXPECT_EQ(ReadClampedDouble(L"2.5", 0, 10), 2.5);
    // Puts the decimal point back for the tests that run afterwards.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(ScreenShotList, TiledSize)
{
    // Rows are filled from the left; the result is the widest row by the sum of each row's tallest
    // item. In the first case 60 + 40 fills 100 exactly at height 20, and 30 starts a second row
    // of height 5, giving 100 x 25.
    struct Case {
        const char* name;
        std::list<SIZE> sizes;
        int maxWidth;
        SIZE expected;
    } cases[] = {
        {"two share a row, the third wraps", {{60, 10}, {40, 20}, {30, 5}}, 100, {100, 25}},
        {"a row exactly max wide does not wrap", {{50, 10}, {50, 10}}, 100, {100, 10}},
        {"one wider than max stands alone", {{150, 10}, {30, 5}, {20, 7}}, 100, {150, 17}},
        {"none", {}, 100, {0, 0}},
    };
    for (const auto& c : cases) {
        const SIZE s = GetTiledSize(c.sizes, c.maxWidth);
        EXPECT_EQ(s.cx, c.expected.cx) << c.name;
        EXPECT_EQ(s.cy, c.expected.cy) << c.name;
    }

    testing_support::EnsureApp();
    CScreenShotList list;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    // The same sizes as in the first case above, so the list must arrive at the same tiled size.
    for (SIZE size : {SIZE{60, 10}, SIZE{40, 20}, SIZE{30, 5}}) {
        auto shot = boost::shared_ptr<CScreenShot>(new CScreenShot);
        ASSERT_TRUE(shot->Create(&screen, size, false));
        EXPECT_TRUE(list.Add(shot));
    }
    EXPECT_FALSE(list.Add(boost::shared_ptr<CScreenShot>(new CScreenShot))); // 0 x 0
    EXPECT_FALSE(list.Add(nullptr));
    // The two refused shots must leave nothing behind in the list.
    EXPECT_EQ(list.shots.size(), 3u);
    const SIZE tiled = list.GetTiledSize(100);
    EXPECT_EQ(tiled.cx, 100);
    EXPECT_EQ(tiled.cy, 25);
}

TEST(ListCellHit, WalkStopsAtTheLastRow)
{
    // Rows 16 pixels high from y = 0; columns 50, 30 and 40 wide.
    std::vector<int> asked;
    Control::ListRows rows;
    // The page has room for five rows but the list holds three, so the walk has to end at count
    // and not at the page.
    rows.topIndex = 0;
    rows.perPage = 5;
    rows.count = 3;
    // Records each row asked for, so that the test can check the path of the walk as well as its
    // result.
    rows.itemBounds = [&](int item, RECT& r) {
        asked.push_back(item);
        EXPECT_LT(item, 3) << "a row that does not exist";
        r = RECT{0, item * 16, 120, item * 16 + 16};
        return true;
    };
    rows.columnCount = 3;
    const int widths[] = {50, 30, 40};
    rows.columnWidth = [&](int c) { return widths[c]; };

    struct {
        POINT p;
        int item, column;
    } cases[] = {
        {{10, 5}, 0, 0},   {{50, 20}, 1, 0},                     // a shared edge belongs to the left column
        {{51, 20}, 1, 1},  {{119, 40}, 2, 2}, {{10, 50}, -1, 0}, // below the last row: none
        {{130, 5}, -1, 0},                                       // right of every column
    };
    for (const auto& c : cases) {
        const Control::ListCell cell = Control::FindListCell(rows, c.p);
        EXPECT_EQ(cell.item, c.item) << c.p.x << "," << c.p.y;
        // Without a row the column means nothing, so the 0 in those table entries is not compared.
        if (c.item >= 0) {
            EXPECT_EQ(cell.column, c.column) << c.p.x << "," << c.p.y;
        }
    }
    // The point below the last row takes the walk as far as it goes: row 2 must be reached and row
    // 3 not asked for.
    EXPECT_EQ(*std::max_element(asked.begin(), asked.end()), 2);

    // Scrolled down: the walk starts at the top index and covers a part row below the page.
    rows.count = 20;
    rows.topIndex = 10;
    rows.perPage = 2;
    asked.clear();
    // Bounds are relative to the scrolled view, so row 10 lies at y = 0 and row 12 at 32 to 48.
    rows.itemBounds = [&](int item, RECT& r) {
        asked.push_back(item);
        r = RECT{0, (item - 10) * 16, 120, (item - 10) * 16 + 16};
        return true;
    };
    // Row 12 is topIndex + perPage, the part row under the two full ones.
    EXPECT_EQ(Control::FindListCell(rows, POINT{5, 40}).item, 12);
    EXPECT_EQ(asked, (std::vector<int>{10, 11, 12}));
    // y = 60 would fall into row 13, which exists in the list but lies beyond the part row, so
    // nothing is found.
    EXPECT_EQ(Control::FindListCell(rows, POINT{5, 60}).item, -1);
    rows.count = 0;
    EXPECT_EQ(Control::FindListCell(rows, POINT{5, 5}).item, -1);
}
