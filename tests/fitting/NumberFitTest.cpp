// Lays out the main window, its settings bar and the tool dialogs with the
// window layer, as the program does, and puts the widest value each number
// edit shows into it: the text must show whole beside its up-down, since a
// number scrolled inside its edit reads as another number (333.334 as
// 33.334).
#include "ShownTemplate.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using fitting_test::ShownTemplate;
using platform::ui::ControlTemplate;
using platform::ui::DialogTemplate;
using platform::ui::ResourceFile;

namespace {

struct Widest {
    UINT dialog, edit;
    std::vector<const char*> values; // as the program writes them
};

// Times: "%g" of seconds to the millisecond (333.333 s, over 5 minutes).
// Frequencies: whole Hz up to the Nyquist of 192 kHz. Value ranges and
// colour limits: "%.3g" from 1e-8 on, the display-range window's spin
// values with their two digits alike.
const std::vector<const char*> kTime = {"333.333", "9999.99"}, kFrequency = {"96000"},
                               kValue = {"0.000123", "1.23e-08", "9990"};
const std::vector<Widest> kWidest = {
    // main window: time span, frequency span, value ranges, colour limits
    {110, 1004, kTime},
    {110, 1007, kTime},
    {110, 1013, kFrequency},
    {110, 1016, kFrequency},
    {110, 1369, kValue},
    {110, 1371, kValue},
    {110, 1373, kValue},
    {110, 1375, kValue},
    {110, 1377, kValue},
    // settings bar: overlap %, sonograph column width
    {143, 1068, {"99"}},
    {143, 1039, {"50"}},
    // sequential recording: the number, which counting may take past 9999
    {139, 1366, {"10000"}},
    // cut-out: threshold, interval, duration, margin
    {137, 1350, {"0.95"}},
    {137, 1351, {"1000"}},
    {137, 1352, {"10000"}},
    {137, 1353, {"1000"}},
    // display range
    {134, 1219, kValue},
    {134, 1223, kValue},
    {134, 1227, kValue},
    {134, 1231, kValue},
    {134, 1235, kValue},
    // WAV processing: filter order and cut-offs, speed and pitch ratios, smoothing
    {119, 1092, {"10000"}},
    {119, 1094, kFrequency},
    {119, 1096, {"95999"}},
    {119, 1100, {"100"}},
    {119, 1102, {"100"}},
    {119, 1314, {"100"}},
    {119, 1316, {"100"}},
    {119, 1282, {"100"}},
    // test signal: frequency, sweep rate, impulse width, sweep factor, position, length
    {130, 1189, kFrequency},
    {130, 1192, {"-96000"}},
    {130, 1324, {"0.00011", "1.1e-05"}},
    {130, 1194, {"0.00011", "9900"}},
    {130, 1204, {"0.0011", "990"}},
    {130, 1197, {"0.0011", "990"}},
};

// The width an edit gives its text, as QLineEdit lays it out: the style's
// contents rectangle less the text margins and the edit's own margin of 2
// pixels a side; the cursor takes one more pixel after the text.
int TextRoom(QLineEdit* e)
{
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = e->contentsRect();
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect r =
        e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).marginsRemoved(e->textMargins());
    return r.width() - 2 * 2 - e->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, e);
}

class NumberFit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::ui::EnsureApplication();
        std::string error;
        ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
    }
    static inline ResourceFile resources;
};

TEST_F(NumberFit, EveryNumberEditShowsItsWidestValueWhole)
{
    std::map<UINT, std::vector<const Widest*>> byDialog;
    for (const Widest& w : kWidest)
        byDialog[w.dialog].push_back(&w);
    std::ostringstream cut;
    for (const auto& [id, rows] : byDialog) {
        const DialogTemplate* t = resources.FindDialog(id);
        ASSERT_NE(t, nullptr) << id;
        ShownTemplate shown(*t);
        ASSERT_TRUE(shown.shown) << id;
        for (const Widest* w : rows) {
            CWnd* control = shown.window.GetDlgItem(w->edit);
            auto* edit = control ? qobject_cast<QLineEdit*>(control->GetWidget()) : nullptr;
            ASSERT_NE(edit, nullptr) << "dialog " << id << " edit " << w->edit;
            const int room = TextRoom(edit);
            for (const char* value : w->values) {
                const int needed = static_cast<int>(std::ceil(edit->fontMetrics().horizontalAdvance(value)));
                if (needed > room)
                    cut << "dialog " << id << " edit " << w->edit << " \"" << value << "\": needs " << needed
                        << " px, has " << room << "\n";
            }
        }
    }
    EXPECT_TRUE(cut.str().empty()) << cut.str();
}

// A number edit added later gets its row above: an edit with an up-down or
// one that takes digits only is a number edit.
TEST_F(NumberFit, TheTableHoldsEveryNumberEditOfTheseDialogs)
{
    std::set<std::pair<UINT, UINT>> listed;
    std::set<UINT> dialogs;
    for (const Widest& w : kWidest) {
        listed.insert({w.dialog, w.edit});
        dialogs.insert(w.dialog);
    }
    std::ostringstream missing;
    for (UINT id : dialogs) {
        const DialogTemplate* t = resources.FindDialog(id);
        ASSERT_NE(t, nullptr) << id;
        for (std::size_t i = 0; i < t->controls.size(); ++i) {
            const ControlTemplate& c = t->controls[i];
            if (c.className != "Edit")
                continue;
            const bool buddy = i + 1 < t->controls.size() && t->controls[i + 1].className == "msctls_updown32";
            if ((buddy || (c.style & ES_NUMBER)) && !listed.count({id, c.id}))
                missing << "dialog " << id << " edit " << c.id << "\n";
        }
    }
    EXPECT_TRUE(missing.str().empty()) << missing.str();
}

} // namespace
