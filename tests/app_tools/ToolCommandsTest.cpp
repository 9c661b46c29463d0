// The tool commands of the main window on the real window: which dialog each
// opens, and what the real Morlap and the cut-out leave behind.
#include "ToolWindowFixture.h"

#include "ChildTools/ProgressDlg.h"
#include "Tools/DataListDlg.h"
#include "Tools/ListCtrlMorlap.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/FileDialog.h"
#include "tests/support/WavData.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace apptools_test;
using ToolCommands = ToolWindowTest;

// The samples of the current recording's shown range, first channel.
WaveUtil::CWaveFileEx::Channel CurrentSamples(CTonvistaDlg& window, WAVEFORMATEX& format)
{
    WaveUtil::CWaveFileEx::ChannelList channels;
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    // With no channels the result is empty, and the size checks of the callers then fail.
    EXPECT_TRUE(window.GetToolOwner().GetDataSamples(window.GetRecordings().GetCurrentIndex(), channels, format));
    return channels.empty() ? WaveUtil::CWaveFileEx::Channel{} : channels[0];
}

// The amplitude of one frequency in the samples (projection on sine and
// cosine over whole periods of the middle half, away from the edges).
double Amplitude(const WaveUtil::CWaveFileEx::Channel& x, double rate, double frequency)
{
    const std::size_t from = x.size() / 4;
    // Whole periods that fit into half the samples. For 44100 samples at 44100 Hz and 250 Hz:
    // 22050 * 250 / 44100 = 125 periods, and n = 125 * 44100 / 250 = 22050. The samples must hold
    // at least one period in that half, or n is 0 and the result is not a number.
    const auto periods = static_cast<std::size_t>((x.size() / 2) * frequency / rate);
    const auto n = static_cast<std::size_t>(std::llround(periods * rate / frequency));
    double s = 0, c = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        s += x[i] * std::sin(phase);
        c += x[i] * std::cos(phase);
    }
    // A sine of amplitude A sums to A * n / 2 over whole periods, hence the factor 2 / n. Taking
    // sine and cosine together makes the result independent of the phase at which the stretch
    // starts.
    return 2 * std::hypot(s, c) / static_cast<double>(n);
}

TEST_F(ToolCommands, EachCommandOpensItsDialogAndCancelChangesNothing)
{
    struct Case {
        const char* command;
        void (CTonvistaDlg::*open)();
        UINT templateId;
    };
    const Case cases[] = {
        {"recording list", &CTonvistaDlg::OnToolDataList, 133},
        {"correlation", &CTonvistaDlg::OnToolCorrelation, 133},
        {"test signal", &CTonvistaDlg::OnToolSineWave, 130},
        {"WAV processing", &CTonvistaDlg::OnToolMorlap, 119},
        {"cut-out", &CTonvistaDlg::OnToolPickUp, 137},
        {"settings image", &CTonvistaDlg::OnEditCopySetting, 141},
        {"About", &CTonvistaDlg::OnHelpVersion, 113},
    };
    std::vector<UINT> templates;
    // Only notes which template opened and presses nothing, so no command is carried out.
    drive = [&](CDialog& d) { templates.push_back(d.GetTemplateId()); };
    RunWindow([&](CTonvistaDlg& window) {
        AddSound(
            window, L"tone", 8000, [](double t) { return 0.5 * std::sin(2 * std::numbers::pi * 500 * t); }, 0.1);
        for (const Case& c : cases) {
            // Emptied for each command, so the comparison below fails when a command opens no
            // dialog as well as when it opens two.
            templates.clear();
            (window.*c.open)();
            EXPECT_EQ(templates, std::vector<UINT>{c.templateId}) << c.command;
            // Live, the recording target and "tone" make three tabs. The live tab is no recording,
            // so the recordings number one less.
            EXPECT_EQ(window.GetTabPart().GetTabCount(), 3) << c.command;
            EXPECT_EQ(window.GetRecordings().GetCount(), 2u) << c.command;
        }
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(ToolCommands, TestSignalFromTheDialogBecomesASelectedTabWithTheSineItAsksFor)
{
    drive = [&](CDialog& d) {
        d.GetDlgItem(1201)->SendMessage(CB_SETCURSEL, 0); // 8000 Hz
        // CB_SETCURSEL does not notify the parent, unlike a choice made by a person, so the
        // selection change is sent by hand.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1201, CBN_SELCHANGE), 0);
        Type(d, 1189, L"1000");
        Type(d, 1197, L"0.01");
        Click(d, IDOK);
    };
    RunWindow([&](CTonvistaDlg& window) {
        window.OnToolSineWave();
        Dialog::Tab& tab = window.GetTabPart();
        ASSERT_EQ(tab.GetTabCount(), 3);
        EXPECT_EQ(tab.GetTabName(2), L"<正弦波 1000Hz>");
        EXPECT_EQ(tab.GetCurSel(), 2);
        EXPECT_TRUE(window.GetRecordings().GetCurrent().modified);
        WAVEFORMATEX format{};
        const auto samples = CurrentSamples(window, format);
        EXPECT_EQ(format.nSamplesPerSec, 8000u);
        EXPECT_EQ(format.wBitsPerSample, 16);
        // 0.01 s at 8000 Hz is 80 samples, ten periods of 1000 Hz. Asserted, so that the loop
        // below does not pass over an empty or shortened result.
        ASSERT_EQ(samples.size(), 80u);
        // The tolerance is two 16-bit steps. The sine has full scale, and its peak of 1 at i = 2
        // lies one step beyond the largest 16-bit value, 32767 / 32768.
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(samples[i], std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 8000), 2.0 / 32768)
                << i;
    });
    // The streamed text is evaluated only when the expectation fails, that is, when there is a
    // first message to show.
    EXPECT_TRUE(messages.empty()) << GenericUtility::WideToUtf8(messages.front());
}

TEST_F(ToolCommands, WaveProcessingWithAnEqualiserLowersTheBandItsSliderCuts)
{
    constexpr UINT kEqualizerSwitch = 1279, k4kHzSlider = 1295;
    drive = [&](CDialog& d) {
        Click(d, kEqualizerSwitch);
        static_cast<CSliderCtrl*>(d.GetDlgItem(k4kHzSlider))->SetPos(100); // -20 dB
        Click(d, IDOK);
    };
    RunWindow([&](CTonvistaDlg& window) {
        // Two tones in different bands: one that the equaliser should leave alone and one under
        // the slider that is moved.
        AddSound(
            window, L"two tones", 44100,
            [](double t) {
                return 0.3 * std::sin(2 * std::numbers::pi * 250 * t) + 0.3 * std::sin(2 * std::numbers::pi * 4000 * t);
            },
            1.0);
        window.OnToolMorlap();
        // Live, the recording target, the source and the result: the processed sound is added
        // beside its source and does not replace it.
        ASSERT_EQ(window.GetTabPart().GetTabCount(), 4);
        EXPECT_EQ(window.GetTabPart().GetTabName(3), L"<加工データ 1>");
        WAVEFORMATEX format{};
        const auto out = CurrentSamples(window, format);
        ASSERT_EQ(out.size(), 44100u);
        // Allows 0.255 to 0.345 for the untouched tone. The next check allows less than 0.06 where
        // an exact cut of 20 dB leaves 0.03, so it has room for the filter's slope but not for a
        // cut of 10 dB.
        EXPECT_NEAR(Amplitude(out, 44100, 250), 0.3, 0.3 * 0.15) << "a band left at 0 dB stays";
        EXPECT_LT(Amplitude(out, 44100, 4000), 0.3 * 0.2) << "the 4 kHz band is cut by about 20 dB";
    });
    EXPECT_TRUE(messages.empty()) << GenericUtility::WideToUtf8(messages.front());
}

// A result whose name was emptied in the dialog comes back all the same, as
// a selected tab under the tool's name, written as made data is: the run and
// the wait for it are not lost.
TEST_F(ToolCommands, AResultWhoseNameWasEmptiedComesBackUnderTheToolsName)
{
    constexpr UINT kEqualizerSwitch = 1279;
    const struct {
        const char* what;
        void (CTonvistaDlg::*open)();
        UINT nameEdit;
        UINT switchOn; // 0: none
        const wchar_t* tab;
    } cases[] = {
        {"WAV processing", &CTonvistaDlg::OnToolMorlap, 1088, kEqualizerSwitch, L"<録音データ加工>"},
        {"test signal", &CTonvistaDlg::OnToolSineWave, 1203, 0, L"<録音データ作成>"},
    };
    RunWindow([&](CTonvistaDlg& window) {
        AddSound(
            window, L"tone", 8000, [](double t) { return 0.5 * std::sin(2 * std::numbers::pi * 500 * t); }, 0.1);
        // Three tabs at this point. The count is carried through the cases, as the result of the
        // first is still there in the second: 4 tabs are expected, then 5.
        int tabs = window.GetTabPart().GetTabCount();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            drive = [&](CDialog& d) {
                if (c.switchOn)
                    Click(d, c.switchOn);
                Type(d, c.nameEdit, L"");
                Click(d, IDOK);
            };
            (window.*c.open)();
            Dialog::Tab& tab = window.GetTabPart();
            // Ends the body when the tab is missing, because the checks below index the last tab.
            ASSERT_EQ(tab.GetTabCount(), ++tabs) << "the result has no tab";
            EXPECT_EQ(tab.GetTabName(tabs - 1), c.tab);
            EXPECT_EQ(tab.GetCurSel(), tabs - 1);
            EXPECT_TRUE(window.GetRecordings().GetCurrent().HasData());
        }
    });
    EXPECT_TRUE(messages.empty()) << GenericUtility::WideToUtf8(messages.front());
}

TEST_F(ToolCommands, CorrelationOffersRecordingsOfTheSameRateAndAddsBothResults)
{
    std::vector<std::wstring> offered;
    // Reads the rows on offer first, then chooses the first one, "A", as the partner and accepts.
    drive = [&](CDialog& d) {
        auto& list = *dynamic_cast<Dialog::CDataListDlg&>(d).GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            offered.push_back(list.GetItemText(i, 1));
        // Index -1 addresses all rows. Clearing the selection first leaves row 0 as the sole
        // partner, whatever the dialog had selected when it opened.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Click(d, IDOK);
    };
    // "C" is added last and is the current recording, number 3; "A" is number 1, which gives the
    // "3+1" and "3-1" in the names of the results.
    RunWindow([&](CTonvistaDlg& window) {
        const auto tone = [](double t) { return 0.5 * std::sin(2 * std::numbers::pi * 300 * t); };
        AddSound(window, L"A", 8000, tone, 0.05);
        AddSound(window, L"B", 16000, tone, 0.05);
        AddSound(window, L"C", 8000, tone, 0.05);
        window.OnToolCorrelation();
        Dialog::Tab& tab = window.GetTabPart();
        // Five tabs before the command (live, the recording target, A, B and C) and one for each
        // of the two results.
        ASSERT_EQ(tab.GetTabCount(), 7) << (messages.empty() ? "" : GenericUtility::WideToUtf8(messages[0]));
        EXPECT_EQ(tab.GetTabName(5), L"<相互相関関数 3+1>");
        EXPECT_EQ(tab.GetTabName(6), L"<相互相関関数 3-1>");
        EXPECT_EQ(tab.GetCurSel(), 6);
        // Recordings are numbered one below their tabs, as the live tab has none: number 4 is the
        // result on tab 5.
        EXPECT_EQ(window.GetRecordings().GetAt(4)->GetFormat().nSamplesPerSec, 8000u);
    });
    // "B" has another rate and is left out. The current recording "C" is itself on offer.
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"A", L"C"}));
    EXPECT_TRUE(messages.empty()) << GenericUtility::WideToUtf8(messages.front());
}

TEST_F(ToolCommands, WithoutMorlapWaveProcessingSaysSoAndOpensNothing)
{
    RunWindow([&](CTonvistaDlg& window) {
        AddSound(
            window, L"tone", 8000, [](double) { return 0.1; }, 0.01);
        // A folder that was never created, so Morlap cannot be found there.
        const std::string none = Folder().string() + "/none/";
        window.GetChildTools().Initialise(none, Folder().string() + "/");
        window.OnToolMorlap();
        EXPECT_EQ(window.GetTabPart().GetTabCount(), 3);
    });
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(messages.size(), 1u);
    // The message has to name the full path that was tried, not just say that something is
    // missing.
    EXPECT_NE(messages[0].find(GenericUtility::Utf8ToWide(Folder().string() + "/none/Morlap")), std::wstring::npos);
}

// The run makes each input current in turn; when it adds nothing, the
// recording on screen must be the current one again, or Save As proposes
// and writes the last input under its name.
TEST_F(ToolCommands, AfterACancelledOrFailedRunSaveAsSavesTheRecordingOnScreen)
{
    const std::string failing = Folder().string() + "/failing/";
    std::filesystem::create_directories(failing);
    // A script in Morlap's place that ends at once with an error code. The stream is a temporary,
    // closed at the end of this statement, so the script is complete on disk before it is run.
    std::ofstream(failing + "Morlap") << "#!/bin/sh\nexit 3\n";
    // A file written through a stream is not executable; without this the start would fail instead
    // of the run.
    std::filesystem::permissions(failing + "Morlap", std::filesystem::perms::owner_all);
    const struct {
        const char* name;
        bool cancel; // else Morlap fails
    } cases[] = {{"cancelled", true}, {"failed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Only "<long>" goes into the run.
        drive = [](CDialog& d) {
            auto* list = static_cast<CListCtrl*>(d.GetDlgItem(1087));
            // Unticks "<three 0>", the recording on screen, so the run's input and the recording
            // to be saved differ. With both ticked, a wrong current recording might not show.
            for (int i = 0; i < list->GetItemCount(); ++i)
                list->SetCheck(i, list->GetItemText(i, Dialog::CListCtrlMorlap::kName) == L"<long>");
            Click(d, IDOK);
        };
        // Presses Cancel in the progress window as it starts, so the outcome does not depend on
        // how fast the run is.
        if (c.cancel)
            Dialog::CProgressDlg::SetStartHook(
                [](Dialog::CProgressDlg& p) { p.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); });
        std::vector<std::string> proposed;
        const std::string saved = Folder().string() + "/saved.wav";
        // Stands in for the file dialog: it keeps the name proposed and answers with a fixed path.
        platform::ui::SetFileDialogChooser([&](const platform::ui::FileDialogRequest& request) {
            proposed.push_back(request.fileName);
            return std::optional<std::vector<std::string>>{{saved}};
        });
        RunWindow([&](CTonvistaDlg& window) {
            AddSound(
                window, L"<long>", 16000, [](double) { return 0.25; }, 2.0);
            AddSound(
                window, L"<three 0>", 8000, [](double) { return 0.5; }, 1.0);
            if (!c.cancel)
                window.GetChildTools().Initialise(failing, Folder().string() + "/");
            window.OnToolMorlap();
            // Cleared before SaveDataAs, or the hook would cancel the save as well.
            Dialog::CProgressDlg::SetStartHook({}); // the save has a progress window too
            EXPECT_EQ(window.GetTabPart().GetTabCount(), 4) << "the run added nothing";
            EXPECT_EQ(window.GetTabPart().GetCurSel(), 3);
            EXPECT_TRUE(window.SaveDataAs());
            EXPECT_TRUE(window.GetRecordings().GetAt(1)->modified) << "<long> was not saved";
            // Saving clears the mark of the recording it wrote. Number 2 is "<three 0>", the one
            // on tab 3.
            EXPECT_FALSE(window.GetRecordings().GetAt(2)->modified);
        });
        // Both hooks outlive the window, and the chooser refers to variables of this pass, so they
        // are taken out before those go away.
        Dialog::CProgressDlg::SetStartHook({});
        platform::ui::SetFileDialogChooser({});
        // The angle brackets of the tab name become underscores in the proposed file name.
        EXPECT_EQ(proposed, std::vector<std::string>{"_three 0_"});
        WAVEFORMATEX format{};
        // One second at 8000 Hz with two bytes a sample, 16000 bytes. "<long>" has twice the rate
        // and twice the length and would give 64000.
        EXPECT_EQ(korvex_test::ReadWavData(saved, format).size(), 8000u * 2);
        EXPECT_EQ(format.nSamplesPerSec, 8000u);
        EXPECT_EQ(messages.size(), c.cancel ? 0u : 1u) << "a failure is said, a cancel is not";
    }
}

// Paint regions of a widget, as Qt hands them to it.
class PaintRecorder : public QObject {
public:
    // Watches from construction to destruction by way of an event filter, so the widget has to
    // outlive the recorder.
    explicit PaintRecorder(QWidget* widget) : widget(widget) { widget->installEventFilter(this); }
    ~PaintRecorder() override { widget->removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Regions are added up, so a repaint that Qt splits into several parts counts as a whole.
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        // False lets the event through: the widget paints as usual while it is being watched.
        return false;
    }

private:
    QWidget* widget;
};

// An unticked row is drawn grey in every cell: the whole row is painted again
// when its check changes, not only the check box.
TEST_F(ToolCommands, UntickingARowPaintsItsCellsAgain)
{
    // Set from inside the dialog handler, so the test cannot pass when the dialog never opened and
    // nothing was checked.
    bool checked = false;
    drive = [&](CDialog& d) {
        auto* list = static_cast<CListCtrl*>(d.GetDlgItem(1087));
        QWidget* viewport = static_cast<QAbstractScrollArea*>(list->GetWidget())->viewport();
        // Waits until the point has been painted; the deadline only bounds a hang.
        const auto paintedWithin = [](PaintRecorder& recorder, const QPoint& point) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!recorder.painted.contains(point) && std::chrono::steady_clock::now() < end)
                platform::ui::PumpEvents();
            return recorder.painted.contains(point);
        };
        ASSERT_EQ(list->GetItemCount(), 1);
        ASSERT_TRUE(list->GetCheck(0));
        RECT name{};
        // The name cell is measured because it lies apart from the check box, whose own repaint
        // would prove nothing about the rest of the row.
        ASSERT_TRUE(list->GetSubItemRect(0, Dialog::CListCtrlMorlap::kName, LVIR_BOUNDS, name));
        // The list's client area holds the header above the rows' area.
        const QPoint inName =
            viewport->mapFrom(list->GetWidget(), QPoint((name.left + name.right) / 2, (name.top + name.bottom) / 2));
        {
            // Waits for a full paint with a recorder of its own. Otherwise the dialog's first
            // paint could still be pending and be taken for the repaint that the change of the
            // check causes.
            PaintRecorder shown(viewport);
            viewport->update();
            ASSERT_TRUE(paintedWithin(shown, inName)) << "the list never painted";
        }
        // A new recorder starts with an empty region, so what it holds was painted after this
        // point.
        PaintRecorder recorder(viewport);
        list->SetCheck(0, false);
        checked = true;
        EXPECT_TRUE(paintedWithin(recorder, inName)) << "the name cell kept the ticked colours";
        Click(d, IDCANCEL);
    };
    RunWindow([&](CTonvistaDlg& window) {
        AddSound(
            window, L"tone", 8000, [](double) { return 0.1; }, 0.1);
        window.OnToolMorlap();
    });
    EXPECT_TRUE(checked);
}

class CutOut : public ToolWindowTest {
protected:
    // The base comes first, then the folder the pieces go to is made below the test's own folder.
    // The tests count the files in it, so nothing else may be written there.
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        std::filesystem::create_directories(Folder() / "cut");
    }
    // 3 s of silence with a 0.9 burst from 1.2 s to 1.5 s, 8 kHz.
    static void AddBurst(CTonvistaDlg& window, const std::wstring& name)
    {
        // The small tolerance keeps rounding in t from moving a sample over an edge. At 8 kHz the
        // burst is then exactly samples 9600 to 11999, 2400 in all.
        AddSound(
            window, name, 8000, [](double t) { return t >= 1.2 - 1e-9 && t < 1.5 - 1e-9 ? 0.9 : 0.0; }, 3.0);
    }
    // Sets up the handler for the next cut-out dialog. The burst lasts 300 ms, so a duration of
    // 100 makes it a long piece (L in the file name) and 500 a short one (S).
    void DriveDialog(const std::wstring& duration, const std::wstring& prefix = L"voice")
    {
        // Duration and prefix are captured by value, because the handler runs after DriveDialog
        // has returned and its arguments may be gone.
        drive = [this, duration, prefix](CDialog& d) {
            // Read before the field is typed over below: this is the prefix the dialog proposed
            // from the tab name.
            prefixShown = d.GetDlgItemText(1354);
            Type(d, 1350, L"0.5");
            Type(d, 1351, L"100");
            Type(d, 1352, duration);
            Type(d, 1353, L"100");
            Type(d, 1354, prefix);
            Type(d, 1355, GenericUtility::Utf8ToWide((Folder() / "cut").string()));
            Click(d, IDOK);
        };
    }
    std::string Out(const char* name) const { return (Folder() / "cut" / name).string(); }

    std::wstring prefixShown;
};

TEST_F(CutOut, TheBurstGoesToOneLongPieceWithItsMarginsAndTheRecordingStaysAsItWas)
{
    DriveDialog(L"100");
    RunWindow([&](CTonvistaDlg& window) {
        AddBurst(window, L"take: 1/2");
        window.OnToolPickUp();
        const SoundData::CRecordDataCore& current = window.GetRecordings().GetCurrent();
        // The cut-out works on parts of the recording, and the shown range must be the whole again
        // afterwards, 0 to 1, with the recording still marked as not saved.
        EXPECT_EQ(current.rangeStart, 0.0);
        EXPECT_EQ(current.rangeEnd, 1.0);
        EXPECT_TRUE(current.modified);
    });
    // The colon and the slash each become an underscore; the space stays.
    EXPECT_EQ(prefixShown, L"take_ 1_2") << "the tab name made a valid file name";
    WAVEFORMATEX format{};
    const std::vector<unsigned char> bytes = korvex_test::ReadWavData(Out("voice_L0000_1200.wav"), format);
    ASSERT_EQ(bytes.size(), 4000u * 2) << "[1.1 s, 1.6 s) at 8 kHz";
    const auto sample = [&](std::size_t i) {
        // WAV samples are little-endian. The cast to 16 bits restores the sign that joining two
        // unsigned bytes loses.
        return static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    // The piece starts 100 ms before the burst, which is 800 samples of silence, 0 to 799. The
    // burst fills 800 to 3199, and silence follows from 3200, so these four samples pin both edges
    // exactly.
    EXPECT_EQ(sample(799), 0);
    EXPECT_NEAR(sample(800) / 32768.0, 0.9, 1e-3);
    EXPECT_NEAR(sample(3199) / 32768.0, 0.9, 1e-3);
    EXPECT_EQ(sample(3200), 0);
    // Counts the entries of the folder, so a stray piece for the silence around the burst would
    // show.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Folder() / "cut"), std::filesystem::directory_iterator{}), 1)
        << "one file";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"ファイルの切り出しを完了しました。\n閾値未満: 0 個\n閾値以上: 1 個\n\n\n" +
                               GenericUtility::Utf8ToWide(Out("voice_L0000_1200.wav")));
}

TEST_F(CutOut, ExistingFilesAreOverwrittenOnlyAfterYes)
{
    DriveDialog(L"500"); // the 300 ms burst is short
    const std::string piece = Out("voice_S0000_1200.wav");
    for (const int reply : {IDNO, IDYES}) {
        messages.clear();
        // Written anew for each reply. Its 10 samples are 20 bytes against 8000 for the real
        // piece, so the size alone tells whether the file was replaced.
        ASSERT_TRUE(korvex_test::WriteSineWav(piece, 1, 8000, 10));
        answer = [reply](const platform::ui::MessageBoxRequest& r) {
            // The mask leaves the kind of buttons without the icon and other flags. Only the
            // question gets the reply under test; the message at the end gets OK.
            return (r.type & MB_TYPEMASK) == MB_YESNO ? reply : IDOK;
        };
        RunWindow([&](CTonvistaDlg& window) {
            AddBurst(window, L"burst");
            window.OnToolPickUp();
        });
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], L"既存ファイルが存在します。\nすべて上書きしてよろしいですか？\n\n" +
                                   GenericUtility::Utf8ToWide(piece) + L"\n");
        WAVEFORMATEX format{};
        EXPECT_EQ(korvex_test::ReadWavData(piece, format).size(), reply == IDYES ? 4000u * 2 : 10u * 2);
        EXPECT_EQ(messages.size(), reply == IDYES ? 2u : 1u) << "the done message after Yes only";
    }
}

// A prefix that makes the names longer than a file system takes: the box
// says so and names the file, before any question of files being there
// (none can be), and nothing is written; the burst is a long piece, or with
// a longer duration a short one.
TEST_F(CutOut, NamesTooLongForTheFileSystemAreSaidAsSuchAndNothingIsWritten)
{
    // 250 letters and the 15 characters of "_L0000_1200.wav" make a name of 265 bytes, more than
    // the 255 that common file systems take.
    const std::string prefix(250, 'P');
    const struct {
        const char* name;
        const wchar_t* duration;
        const char* piece;
    } cases[] = {
        {"a long piece", L"100", "_L0000_1200.wav"},
        {"a short piece", L"500", "_S0000_1200.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        DriveDialog(c.duration, GenericUtility::Utf8ToWide(prefix));
        std::vector<UINT> types;
        answer = [&types](const platform::ui::MessageBoxRequest& r) {
            types.push_back(r.type & MB_TYPEMASK);
            // Yes to whatever is asked: a question about overwriting would not stop the run and
            // would show up in `types`.
            return IDYES;
        };
        RunWindow([&](CTonvistaDlg& window) {
            AddBurst(window, L"burst");
            window.OnToolPickUp();
        });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], L"ファイル名が長すぎるため、ファイルを作成できません。\nファイル名またはフォルダ名を短く"
                               L"してください。\n\n" +
                                   GenericUtility::Utf8ToWide(Out((prefix + c.piece).c_str())));
        EXPECT_EQ(types, std::vector<UINT>{MB_OK}) << "no question";
        // The folder is shared by both cases, so this also shows that the first left nothing
        // behind for the second.
        EXPECT_TRUE(std::filesystem::is_empty(Folder() / "cut"));
    }
}

TEST_F(CutOut, AnEmptyRecordingOpensNoDialog)
{
    RunWindow([&](CTonvistaDlg& window) {
        window.GetTabPart().SetCurSel(1, true); // the empty recording target
        window.OnToolPickUp();
    });
    // The main window itself is not counted in `opened`. Without a message either, the command has
    // to return silently for a recording without samples.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(messages.empty());
}

} // namespace
