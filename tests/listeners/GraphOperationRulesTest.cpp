// The window-free rules of the graph operations: the mode the modifier keys
// select, the frequency span an operation applies, and the auto range's rounding.
#include "MainWindow/Graphs/GraphOperationRules.h"
#include "MainWindow/Graphs/ValueRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Dialog::ChooseOperationMode;
using Dialog::FrequencyOperation;
using Dialog::FrequencySpanToApply;
using Dialog::OperationMode;
using Dialog::RoundToSignificantDigits;

// Three table-driven tests call window-free functions directly, so no fixture is needed and no
// state passes from one test to the next. A row holds the arguments and the expected result, and a
// loop checks the rows one after another with a message that names the failing one. Mode choice
// also takes a permission callback, and the span rule takes the exact span together with the
// rounded one on screen. Separate checks after the loops cover ties, non-numbers and tiny values.
constexpr int kCtrl = Dialog::kModifierCtrl, kShift = Dialog::kModifierShift, kAlt = Dialog::kModifierAlt;

TEST(OperationModeChoice, ModifiersPickTheFirstMatchingModeAndPermissionsVeto)
{
    // Default settings: cursor none, select Ctrl, pan Shift, zoom Ctrl+Shift;
    // the sign bit (right click off) does not take part in the match.
    const std::array<int, 4> masks{0, kCtrl | static_cast<int>(0x80000000u), kShift, kCtrl | kShift};
    // Neither lambda captures anything, so both convert to the same function pointer type. The
    // conditional expression in the loop below needs that common type; with a capture it would not
    // compile.
    const auto all = [](OperationMode) { return true; };
    const auto noCursor = [](OperationMode m) { return m != OperationMode::Cursor; };
    // Window mode 0 leaves the choice to the keys. The values 1 to 4 force a mode and sit one
    // above the mask index, so 2 gives Select and 4 gives Zoom; 7 is out of range and gives None.
    struct Case {
        int windowMode;
        int modifiers;
        bool cursorAllowed;
        OperationMode expected;
    } cases[] = {
        {0, 0, true, OperationMode::Cursor},      {0, kCtrl, true, OperationMode::Select},
        {0, kShift, true, OperationMode::Pan},    {0, kCtrl | kShift, true, OperationMode::Zoom},
        {0, kAlt, true, OperationMode::None},     // no mode uses Alt
        {0, 0, false, OperationMode::None},       // cursor not allowed
        {2, kShift, true, OperationMode::Select}, // the window's mode ignores the keys
        {3, 0, true, OperationMode::Pan},         {4, kAlt, false, OperationMode::Zoom},
        {7, 0, true, OperationMode::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseOperationMode(c.windowMode, c.modifiers, masks, c.cursorAllowed ? all : noCursor), c.expected)
            << "window mode " << c.windowMode << ", modifiers " << c.modifiers;

    // Two modes on the same keys: the lower one wins.
    EXPECT_EQ(ChooseOperationMode(0, kAlt, {kAlt, kAlt, kShift, kCtrl}, all), OperationMode::Cursor);
    // The permission is asked after the match. Cursor matches Alt first and is refused, and the
    // search does not go on to Select, although Select has the same mask.
    EXPECT_EQ(ChooseOperationMode(0, kAlt, {kAlt, kAlt, kShift, kCtrl}, noCursor), OperationMode::None);
}

TEST(FrequencySpan, RoundsHalvesAwayAndNudgesWhatRoundingWouldSwallow)
{
    // Both ends are rounded: 100.5 and 100.5 + 200 = 300.5 give 101 and 301. If a pan or zoom out
    // rounds back to the shown span, one end or both move by 1 Hz. For a zoom out from 99.6 with
    // width 100.2, the exact ends are 99.6 and 199.8; the low end moved further, so it widens to
    // 99. At a limit the other end widens instead.
    struct Case {
        const char* what;
        FrequencyOperation operation;
        double lo, width;
        int shownMin, shownMax;
        std::pair<int, int> expected;
    } cases[] = {
        {"select rounds halves up", FrequencyOperation::Select, 100.5, 200.0, 20, 4000, {101, 301}},
        {"select onto the shown span stays", FrequencyOperation::Select, 100.2, 99.9, 100, 200, {100, 200}},
        {"zoom in onto the shown span stays", FrequencyOperation::ZoomIn, 100.2, 99.9, 100, 200, {100, 200}},
        {"pan that changes the span", FrequencyOperation::Pan, 110.0, 100.0, 100, 200, {110, 210}},
        {"one-pixel pan up", FrequencyOperation::Pan, 100.3, 100.0, 100, 200, {101, 201}},
        {"one-pixel pan down", FrequencyOperation::Pan, 99.7, 100.0, 100, 200, {99, 199}},
        {"pan at Nyquist moves down", FrequencyOperation::Pan, 3899.8, 100.0, 3900, 4000, {3899, 3999}},
        {"pan past Nyquist stays", FrequencyOperation::Pan, 3900.3, 100.0, 3900, 4000, {3900, 4000}},
        {"pan down stops at 1 Hz", FrequencyOperation::Pan, 0.8, 100.0, 1, 101, {1, 101}},
        {"zoom out widens at the low end", FrequencyOperation::ZoomOut, 99.6, 100.2, 100, 200, {99, 200}},
        {"zoom out widens at the high end", FrequencyOperation::ZoomOut, 100.4, 99.9, 100, 200, {100, 201}},
        {"zoom out at Nyquist widens down", FrequencyOperation::ZoomOut, 3900.4, 99.8, 3900, 4000, {3899, 4000}},
        {"zoom out at 1 Hz widens up", FrequencyOperation::ZoomOut, 0.6, 100.0, 1, 101, {1, 102}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrequencySpanToApply(c.operation, c.lo, c.width, c.shownMin, c.shownMax, 4000), c.expected) << c.what;
}

TEST(SignificantDigits, RoundsHalvesAwayFromZeroAndTreatsNonNumbersAsZero)
{
    // Rounding can carry into a new digit, as 9.96 to two digits becomes 10, and a half goes away
    // from zero, as -125 becomes -130.
    struct Case {
        double x;
        int digits;
        double expected;
    } cases[] = {
        {1234, 2, 1200}, {-0.0456, 1, -0.05},       {0.51234, 6, 0.51234}, {0.51234, 2, 0.51}, {9.96, 2, 10},
        {-125, 2, -130}, {0.00012345, 3, 0.000123}, {1e-300, 3, 1e-300},   {0, 5, 0},
    };
    // The tolerance is relative, so 1e-300 is checked as strictly as 1200. For an expected 0 it is
    // 0 too, and the result must match exactly.
    for (const Case& c : cases)
        EXPECT_NEAR(RoundToSignificantDigits(c.x, c.digits), c.expected, std::fabs(c.expected) * 1e-12)
            << c.x << " to " << c.digits;
    EXPECT_EQ(RoundToSignificantDigits(std::numeric_limits<double>::quiet_NaN(), 3), 0);
    EXPECT_EQ(RoundToSignificantDigits(std::numeric_limits<double>::infinity(), 3), 0);
    // Near the smallest doubles the scale would overflow: the value stays.
    EXPECT_EQ(RoundToSignificantDigits(4e-320, 3), 4e-320);
}

} // namespace
