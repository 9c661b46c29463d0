// The graphs fed from the analysis in the real main window: the live view of
// a sine on the virtual device, a WAV file opened as from the command line
// with its span in the time edits, the data cursor, and a whole-data
// spectrum refused for want of memory.
#include "GraphTestSupport.h"
#include "common/DSP/WaveFormat.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/WavData.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

using Dialog::CTonvistaDlg;
using Dialog::Graph;
namespace fs = std::filesystem;

namespace {

constexpr int kFileRate = 8000;
constexpr double kFileTone = 440;          // the tone WriteSineWav writes
constexpr int kFileFrames = 2 * kFileRate; // two seconds

// The frequency of the largest bin of a spectrum over 0 .. nyquist.
double PeakFrequency(const fast_stl::fast_vector_ref<double>& spectrum, double nyquist)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < spectrum.size(); ++i)
        if (spectrum[i] > spectrum[best])
            best = i;
    return nyquist * static_cast<double>(best) / static_cast<double>(spectrum.size() - 1);
}

double BinWidth(const fast_stl::fast_vector_ref<double>& spectrum, double nyquist)
{
    return nyquist / static_cast<double>(spectrum.size() - 1);
}

class GraphAnalysis : public GraphPart {
protected:
    void SetUp() override
    {
        GraphPart::SetUp();
        dir = fs::temp_directory_path() / ("korvex_graph_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 1);
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
        wav = dir / "tone.wav";
        ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, kFileRate, kFileFrames));
        WAVEFORMATEX format{};
        const std::vector<unsigned char> bytes = korvex_test::ReadWavData(wav, format);
        samples.resize(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    void TearDown() override
    {
        platform::ui::SetMessageBoxChooser({});
        platform::ui::SetDialogDriver({});
        ::unsetenv("KORVEX_VIRTUAL_SOUND");
        std::error_code ec;
        fs::remove_all(dir, ec);
        GraphPart::TearDown();
    }

    // The window opened with files as from the command line.
    void RunWithFiles(const std::string& files, const std::function<void(CTonvistaDlg&, Graph&)>& body)
    {
        bool ran = false;
        platform::ui::SetDialogDriver([&](CDialog& d) {
            auto* dlg = dynamic_cast<CTonvistaDlg*>(&d);
            if (!dlg)
                return;
            platform::ui::PumpEvents();
            body(*dlg, dlg->GetGraph());
            ran = true;
            korvex_test::CloseWithoutSaveQuestion(*dlg);
        });
        {
            CTonvistaDlg dlg;
            dlg.startupFileList = files;
            dlg.DoModal();
        }
        platform::ui::SetDialogDriver({});
        EXPECT_TRUE(ran);
    }

    // The window's events until done() holds; a guard against hangs, not a
    // time limit on the result.
    static bool PumpUntil(const std::function<bool()>& done) { return platform::ui::PumpUntil(done, 20000); }

    static const fast_stl::fast_vector_ref<double>* Series(Control::CGraphCtrl& g) { return g.series[0]; }
    static bool HasSeries(Control::CGraphCtrl& g) { return g.series[0] && !g.series[0]->empty(); }

    fs::path dir, wav;
    std::vector<std::int16_t> samples;
    std::vector<std::wstring> messages;
};

TEST_F(GraphAnalysis, LiveViewOfASineShowsItsPeakItsWaveAndSonographColumns)
{
    Run([](CTonvistaDlg&, Graph& g) {
        ASSERT_TRUE(PumpUntil([&] { return HasSeries(*g.frequencyGraph) && g.sonograph->firstColumn >= 0; }));
        const double nyquist = g.format.nSamplesPerSec / 2.0;
        const auto& spectrum = *Series(*g.frequencyGraph);
        EXPECT_NEAR(PeakFrequency(spectrum, nyquist), 1000, BinWidth(spectrum, nyquist));
        // The time graph shows the newest block of the sine: it swings both ways.
        ASSERT_TRUE(HasSeries(*g.timeGraph));
        const auto& wave = *Series(*g.timeGraph);
        const auto [lo, hi] = std::minmax_element(wave.begin(), wave.end());
        EXPECT_LT(*lo, -0.1);
        EXPECT_GT(*hi, 0.1);
        // Each tick adds columns to the ring.
        const std::int32_t next = g.sonograph->nextColumn;
        EXPECT_TRUE(PumpUntil([&] { return g.sonograph->nextColumn != next; }));
    });
}

TEST_F(GraphAnalysis, AFileFromTheCommandLineShowsItsSpanSamplesSpectrumAndColumns)
{
    RunWithFiles(wav.string() + "\n", [&](CTonvistaDlg& dlg, Graph& g) {
        ASSERT_EQ(dlg.GetRecordings().GetCount(), 2u);
        ASSERT_TRUE(g.IsTimeSelectable());
        // The last frame starts at 2 s - 1/8000 s: shown as whole milliseconds.
        EXPECT_EQ(Text(g.timeStartEdit), "0");
        EXPECT_EQ(Text(g.timeEndEdit), "2");
        EXPECT_EQ(g.timeEndSpin.GetPos32(), 2000);
        // Sample by sample: 16 000 frames are far below the reduction limit.
        ASSERT_TRUE(HasSeries(*g.timeGraph));
        const auto& wave = *Series(*g.timeGraph);
        ASSERT_EQ(wave.size(), samples.size());
        for (std::size_t i : {std::size_t{0}, std::size_t{7}, std::size_t{8001}, samples.size() - 1})
            EXPECT_NEAR(wave[i], samples[i] / 32768.0, 1e-9) << i;
        ASSERT_TRUE(HasSeries(*g.frequencyGraph));
        const auto& spectrum = *Series(*g.frequencyGraph);
        EXPECT_NEAR(PeakFrequency(spectrum, kFileRate / 2.0), kFileTone, BinWidth(spectrum, kFileRate / 2.0));
        EXPECT_GE(g.sonograph->firstColumn, 0);
    });
}

TEST_F(GraphAnalysis, TypedTimeSpanShowsThatPartOfTheFileAndTheCursorStaysInside)
{
    RunWithFiles(wav.string() + "\n", [&](CTonvistaDlg& dlg, Graph& g) {
        g.SetCursorTime(1.9, Graph::kAllGraphs, 3, false, false);
        TypeAndLeave(dlg, g.timeStartEdit, "0.5");
        TypeAndLeave(dlg, g.timeEndEdit, "1.5");
        double start = 0, end = 0;
        dlg.GetRecordings().GetRangeSeconds(start, end);
        EXPECT_NEAR(start, 0.5, 1e-3);
        EXPECT_NEAR(end, 1.5, 1e-3);
        ASSERT_TRUE(HasSeries(*g.timeGraph));
        const auto& wave = *Series(*g.timeGraph);
        ASSERT_NEAR(static_cast<double>(wave.size()), kFileRate, 2);
        EXPECT_NEAR(wave[0], samples[kFileRate / 2] / 32768.0, 1e-9);
        EXPECT_EQ(g.timeGraph->xAxis.lo, 0.5);
        // The cursor was moved back to one block before the range's end.
        ASSERT_TRUE(g.HasCursor());
        EXPECT_NEAR(g.GetCursorTime(), end - g.GetBlockSeconds(), 1e-9);
    });
}

TEST_F(GraphAnalysis, TheCursorShowsItsBlockAndRemovingItBringsBackTheWholeSpectrum)
{
    CSystemProfile::GetCurrent().TimeGraph.Mode = 1; // the second time graph shows the cursor's block
    RunWithFiles(wav.string() + "\n", [&](CTonvistaDlg&, Graph& g) {
        ASSERT_TRUE(HasSeries(*g.frequencyGraph));
        const std::size_t wholeBins = Series(*g.frequencyGraph)->size();
        g.SetCursorTime(0.25, Graph::kAllGraphs, 3, true, false);
        // The second time graph holds exactly the block's samples.
        ASSERT_TRUE(HasSeries(*g.timeGraph2));
        const auto& block = *Series(*g.timeGraph2);
        ASSERT_EQ(block.size(), g.analysis.timing.blockSamples);
        EXPECT_NEAR(block[0], samples[kFileRate / 4] / 32768.0, 1e-9);
        EXPECT_EQ(g.timeGraph->rangeCursors[0].start, 0.25);
        EXPECT_EQ(g.timeGraph->rangeCursors[0].width, g.GetBlockSeconds());
        // The frequency graph shows the block's spectrum, with its own length.
        const auto& atCursor = *Series(*g.frequencyGraph);
        EXPECT_EQ(atCursor.size(), g.analysis.timing.fftLength / 2 + 1);
        EXPECT_NEAR(PeakFrequency(atCursor, kFileRate / 2.0), kFileTone, BinWidth(atCursor, kFileRate / 2.0));
        // A cursor past the end: too few frames, the cursor graphs are empty.
        g.SetCursorTime(3, Graph::kAllGraphs, 3, true, false);
        EXPECT_FALSE(HasSeries(*g.timeGraph2));
        EXPECT_FALSE(HasSeries(*g.frequencyGraph));
        g.ClearCursor();
        ASSERT_TRUE(HasSeries(*g.frequencyGraph));
        EXPECT_EQ(Series(*g.frequencyGraph)->size(), wholeBins);
        EXPECT_FALSE(HasSeries(*g.timeGraph2));
    });
}

TEST_F(GraphAnalysis, AWholeDataSpectrumBeyondMemoryIsRefusedWithOneMessage)
{
    CSystemProfile::GetCurrent().FrequencyGraph.LimitTime = false;
    RunWithFiles("", [&](CTonvistaDlg& dlg, Graph& g) {
        // Room for a short transform only.
        g.spectrumMemoryLimit = 128 * 1024;
        messages.clear();
        dlg.OpenWaveFiles({wav.string()});
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(L"スペクトル"), std::wstring::npos);
        EXPECT_FALSE(HasSeries(*g.frequencyGraph));
        // The other displays are drawn all the same.
        EXPECT_TRUE(HasSeries(*g.timeGraph));
        EXPECT_GE(g.sonograph->firstColumn, 0);
        // Redrawing the same data does not ask again; the cursor's block still fits.
        g.UpdateDataGraphs(Graph::kAllGraphs);
        EXPECT_EQ(messages.size(), 1u);
        g.SetCursorTime(0.5, Graph::kAllGraphs, 3, true, false);
        EXPECT_TRUE(HasSeries(*g.frequencyGraph));
    });
}

} // namespace
