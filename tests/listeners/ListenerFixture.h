// The real main window with a WAV file open, and the listeners its graph
// controls were given. Series can be put on a graph where the analysis has
// not drawn one yet.
#pragma once

#include "MainWindow/Graphs/GraphListeners.h"
#include "common/fast_stl/fast_vector.h"
#include "tests/mainwin/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace listeners_test {

using Dialog::CTonvistaDlg;
using Dialog::Graph;
using Dialog::OperationListenerBase;

class ListenerFixture : public mainwin_test::MainWindowFixture {
protected:
    // The resources are loaded once for all suites of the program.
    static void SetUpTestSuite()
    {
        static bool loaded = false;
        if (!loaded)
            MainWindowFixture::SetUpTestSuite();
        loaded = true;
    }

    // Opens a one-second 8 kHz file; its tab is the current one.
    void OpenSecond(CTonvistaDlg& dlg)
    {
        dlg.OpenPathList(Wav("second.wav", 8000) + "\n");
        const SoundData::CRecordDataCore& current = dlg.GetRecordings().GetCurrent();
        ASSERT_EQ(current.GetFormat().nSamplesPerSec, 8000u);
    }

    static OperationListenerBase& ListenerOf(CTonvistaDlg& dlg, std::uint32_t type)
    {
        Graph& g = dlg.GetGraph();
        GraphUtility::CGraphOperation* operation = nullptr;
        switch (type) {
        case Graph::kTimeGraph:
            operation = &g.timeGraph->operation;
            break;
        case Graph::kTimeGraph2:
            operation = &g.timeGraph2->operation;
            break;
        case Graph::kFrequencyGraph:
            operation = &g.frequencyGraph->operation;
            break;
        case Graph::kFrequencyGraph2:
            operation = &g.frequencyGraph2->operation;
            break;
        default:
            operation = &g.sonograph->operation;
            break;
        }
        auto* listener = dynamic_cast<OperationListenerBase*>(operation->GetListener());
        EXPECT_NE(listener, nullptr) << "graph " << type;
        return *listener;
    }

    // Values for series 0 of a line graph, kept alive by the fixture.
    void GiveSeries(Control::CGraphCtrl& g, std::initializer_list<double> values)
    {
        series.emplace_back(values.begin(), values.end());
        g.SetSeries(0, &series.back());
    }

    std::deque<fast_stl::fast_vector<double>> series;
};

// Menu items as "id", with "g" when greyed and "c" when checked; "-" for a separator.
inline std::vector<std::string> Describe(const CMenu& menu)
{
    std::vector<std::string> out;
    for (const CMenu::Item& item : menu.GetItems()) {
        if (item.flags & MF_SEPARATOR) {
            out.push_back("-");
            continue;
        }
        std::string s = std::to_string(item.id);
        if (item.flags & MF_GRAYED)
            s += "g";
        if (item.flags & MF_CHECKED)
            s += "c";
        out.push_back(s);
    }
    return out;
}

inline std::wstring Caption(const CMenu& menu, UINT id) { return menu.GetMenuString(id, MF_BYCOMMAND); }

} // namespace listeners_test
