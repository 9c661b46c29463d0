// The WAV processing dialog and its detail dialog, used as a person would:
// ticks, cell edits, switches and buttons, then OK.
#include "Tools/MorlapDlg.h"

#include "DialogFixture.h"
#include "common/DSP/DiracLibrary.h"
#include "common/DSP/WaveFormat.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/WindowPlacement.h"
#include "tests/support/ListFit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Dialog::CListCtrlMorlap;
using Dialog::CMorlapDlg;
using Dialog::MorlapStep;

std::vector<std::string> Words(const Dialog::MorlapPlan& plan)
{
    std::vector<std::string> words;
    for (const MorlapStep& s : plan.steps) {
        if (s.kind == MorlapStep::Kind::Input)
            words.push_back("D" + std::to_string(s.dataIndex));
        else if (s.kind == MorlapStep::Kind::Output)
            words.push_back(s.raw ? "O1raw" : "O1");
        else if (s.kind == MorlapStep::Kind::Equalizer)
            words.push_back("EQ");
        else
            words.push_back(s.text);
    }
    return words;
}

class MorlapDlgTest : public morlaptools_test::DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        NewDialog();
    }
    void NewDialog()
    {
        dialog = std::make_unique<CMorlapDlg>(&owner);
        // Out of order on purpose: the list stands sorted by data index.
        dialog->AddRow(3, L"<加工データ 3>", DSP::MakeWaveFormat(1, 48000, 16), 48000);
        dialog->AddRow(0, L"one", DSP::MakeWaveFormat(2, 44100, 16), 441000);
        dialog->AddRow(1, L"two", DSP::MakeWaveFormat(1, 8000, 8), 8000);
        dialog->currentDataIndex = 1;
    }
    // The end of an in-place edit of a cell, as the editor reports it.
    void EditCell(CListCtrlMorlap& list, int item, int column, std::wstring text)
    {
        NMLVDISPINFOW info{};
        info.hdr.hwndFrom = list.GetSafeHwnd();
        info.hdr.idFrom = 1087;
        info.hdr.code = LVN_ENDLABELEDITW;
        info.item.iItem = item;
        info.item.iSubItem = column;
        info.item.pszText = text.data();
        dialog->SendMessage(WM_NOTIFY, 1087, reinterpret_cast<LPARAM>(&info));
    }
    std::unique_ptr<CMorlapDlg> dialog;
};

TEST_F(MorlapDlgTest, OkFollowsTheTicksAndTheCurrentRecordingStartsTicked)
{
    Run(*dialog, [&](CDialog& d) {
        CListCtrlMorlap& list = *dialog->GetList();
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(0, 0), L"0");
        EXPECT_EQ(list.GetItemText(2, 0), L"3");
        EXPECT_EQ(list.GetItemText(0, CListCtrlMorlap::kFormat), L"2ch/44100Hz/16bits");
        EXPECT_EQ(list.GetItemText(0, CListCtrlMorlap::kSeconds), L"10");
        EXPECT_FALSE(list.GetCheck(0));
        EXPECT_TRUE(list.GetCheck(1));
        EXPECT_TRUE(Enabled(d, IDOK));
        list.SetCheck(1, false);
        EXPECT_FALSE(Enabled(d, IDOK));
        list.SetCheck(2, true);
        EXPECT_TRUE(Enabled(d, IDOK));
        // An unticked row is greyed.
        COLORREF text = 0, back = 0;
        EXPECT_TRUE(list.GetCellColor(0, 1, &text, &back));
        EXPECT_EQ(text, CListCtrlMorlap::kUncheckedText);
        // The name goes on from the highest "<加工データ N>" among the rows.
        EXPECT_EQ(Text(d, 1088), L"<加工データ 4>");
    });
}

// The thumb jumps to where the pointer is, as the slider draws it, also
// after a resize; the list shows the whole text of a cut cell in a tip.
// At its first opening the list's columns end inside its rows, each title
// and cell whole, with a few recordings and with more than it can show at once.
TEST_F(MorlapDlgTest, ColumnsFitAtTheFirstOpening)
{
    for (const int more : {0, 40}) {
        NewDialog();
        for (int i = 0; i < more; ++i)
            dialog->AddRow(4 + i, L"r" + std::to_wstring(i), DSP::MakeWaveFormat(2, 44100, 16), 441000);
        Run(*dialog, [&](CDialog&) {
            CListCtrlMorlap& list = *dialog->GetList();
            EXPECT_EQ(korvex_test::ColumnsPastTheRows(list), "") << more << " more rows";
            CClientDC dc(&list);
            for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c) {
                wchar_t title[80] = {};
                HDITEMW item{};
                item.mask = HDI_TEXT;
                item.pszText = title;
                item.cchTextMax = 80;
                ASSERT_TRUE(list.GetHeaderCtrl()->GetItem(c, &item));
                EXPECT_GE(list.GetColumnWidth(c), dc.GetTextExtent(title).cx) << c << " more " << more;
                // The widest cell as the view lays it out, padding included.
                const auto* view = qobject_cast<const QAbstractItemView*>(list.GetWidget());
                ASSERT_NE(view, nullptr);
                EXPECT_GE(list.GetColumnWidth(c), view->sizeHintForColumn(c)) << "cells of " << c;
            }
        });
    }
}

// The dialog's rectangle where it places itself as it opens (the frame a
// window manager adds once it shows is the desktop's).
class PlacedMorlapDlg : public CMorlapDlg {
public:
    using CMorlapDlg::CMorlapDlg;
    RECT placed{};

protected:
    bool OnInitDialog() override
    {
        const bool result = CMorlapDlg::OnInitDialog();
        GetWindowRect(&placed);
        return result;
    }
};

// The window the columns widen stays inside the work area at every opening:
// a long name moves it left where the right has no room, on a screen too
// narrow the list scrolls instead; at a later opening, rows that now need the
// vertical bar still leave the last column whole.
TEST_F(MorlapDlgTest, TheWidenedWindowStaysInsideTheWorkAreaAtEveryOpening)
{
    struct MonitorScope {
        explicit MonitorScope(RECT work) { platform::ui::SetMonitorLayout({{RECT{0, 0, work.right, 1024}, work}}); }
        ~MonitorScope() { platform::ui::SetMonitorLayout({}); }
    };
    const std::wstring longName = std::wstring(40, L'a') + L"_long_recording_name_" + std::wstring(29, L'b');
    const auto inside = [](const RECT& r, const RECT& work) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    };
    const auto text = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    const struct {
        const char* screen;
        RECT work;
        bool fits; // else the list scrolls
    } screens[] = {{"1280 px", {0, 0, 1280, 990}, true}, {"1024 px", {0, 0, 1024, 990}, false}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.screen);
        MonitorScope monitors(screen.work);
        owner.MoveWindow(RECT{700, 300, 900, 500}); // the dialog opens right of the middle
        PlacedMorlapDlg dlg(&owner);
        dlg.AddRow(0, longName, DSP::MakeWaveFormat(2, 44100, 16), 441000);
        dlg.currentDataIndex = 0;
        Run(dlg, [&](CDialog& d) {
            EXPECT_TRUE(inside(dlg.placed, screen.work)) << text(dlg.placed);
            EXPECT_GT(dlg.placed.right - dlg.placed.left, 1000) << "widened for the name";
            EXPECT_EQ(korvex_test::ColumnsPastTheRows(*dlg.GetList()) == "", screen.fits)
                << korvex_test::ColumnsPastTheRows(*dlg.GetList());
            Click(d, IDCANCEL);
        });
        if (!screen.fits)
            continue;
        // Opened again with rows enough to scroll.
        for (int i = 1; i <= 40; ++i)
            dlg.AddRow(i, L"r" + std::to_wstring(i), DSP::MakeWaveFormat(2, 44100, 16), 441000);
        Run(dlg, [&](CDialog& d) {
            EXPECT_TRUE(inside(dlg.placed, screen.work)) << text(dlg.placed);
            EXPECT_EQ(korvex_test::ColumnsPastTheRows(*dlg.GetList()), "");
            Click(d, IDCANCEL);
        });
    }
}

// Closed maximised, the window opens again at the rectangle it had before
// the maximise: what it keeps of its rows for the next opening does not
// depend on the size it had as it closed.
TEST_F(MorlapDlgTest, ClosedMaximisedItOpensAgainAtItsNormalRectangle)
{
    PlacedMorlapDlg dlg(&owner);
    dlg.AddRow(0, std::wstring(60, L'a'), DSP::MakeWaveFormat(2, 44100, 16), 441000);
    RECT normal{};
    Run(dlg, [&](CDialog& d) {
        // Made narrower than its columns: the next opening widens it only
        // by what its rows lose meanwhile, which is nothing.
        d.GetWindowRect(&normal);
        normal.right -= 60;
        d.MoveWindow(normal);
        QCoreApplication::processEvents();
        d.GetWindowRect(&normal);
        // As the window system maximises it, at a person's request.
        d.GetWidget()->window()->showMaximized();
        RECT now = normal;
        for (int i = 0; i < 200 && (!IsZoomed(&d) || now.right - now.left <= normal.right - normal.left); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            d.GetWindowRect(&now);
        }
        ASSERT_GT(now.right - now.left, normal.right - normal.left) << "not maximised";
        Click(d, IDCANCEL);
    });
    Run(dlg, [&](CDialog& d) {
        RECT again{};
        d.GetWindowRect(&again);
        // Its size; where it stands is the window system's (the offscreen
        // one gives a window back its frame as it leaves the maximised state).
        EXPECT_EQ(again.right - again.left, normal.right - normal.left);
        EXPECT_EQ(again.bottom - again.top, normal.bottom - normal.top);
        Click(d, IDCANCEL);
    });
}

TEST_F(MorlapDlgTest, EqualizerThumbJumpsUnderThePointerAndCutCellsHaveTips)
{
    Run(*dialog, [&](CDialog& d) {
        EXPECT_TRUE(dialog->GetList()->GetExtendedStyle() & LVS_EX_LABELTIP);
        auto* slider = static_cast<CSliderCtrl*>(d.GetDlgItem(1287));
        ASSERT_NE(slider, nullptr);
        const auto pressAtThumbOf = [&](int target) {
            slider->SetPos(target);
            RECT thumb{};
            slider->GetThumbRect(&thumb);
            const LPARAM at = MAKELPARAM((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
            slider->SetPos(target > 0 ? -100 : 100);
            slider->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
            slider->SendMessage(WM_LBUTTONUP, 0, at);
            return slider->GetPos();
        };
        for (const int target : {-100, -37, 0, 58, 100})
            EXPECT_NEAR(pressAtThumbOf(target), target, 1) << target;
        RECT r{};
        slider->GetWindowRect(&r);
        POINT corner{r.left, r.top};
        d.ScreenToClient(&corner);
        slider->MoveWindow({corner.x, corner.y, corner.x + r.right - r.left, corner.y + 2 * (r.bottom - r.top)});
        for (const int target : {-80, 0, 80})
            EXPECT_NEAR(pressAtThumbOf(target), target, 1) << "taller, " << target;
    });
}

TEST_F(MorlapDlgTest, CellEditsBecomeScaleAndCutsOfTheTickedRecordingsInListOrder)
{
    dialog->showSamples = true;
    const INT_PTR result = Run(*dialog, [&](CDialog& d) {
        CListCtrlMorlap& list = *dialog->GetList();
        list.SetCheck(0, true);
        EditCell(list, 0, CListCtrlMorlap::kScale, L"1e-7");
        EXPECT_EQ(list.GetItemText(0, CListCtrlMorlap::kScale), L"1e-07");
        EditCell(list, 0, CListCtrlMorlap::kFrontSeconds, L"0.5");
        EXPECT_EQ(list.GetItemText(0, CListCtrlMorlap::kFrontSamples), L"22050");
        EditCell(list, 1, CListCtrlMorlap::kBackSamples, L"400");
        EXPECT_EQ(list.GetItemText(1, CListCtrlMorlap::kBackSeconds), L"0.05");
        // A negative cut is no cut.
        EditCell(list, 1, CListCtrlMorlap::kFrontSeconds, L"-3");
        EXPECT_EQ(list.GetItemText(1, CListCtrlMorlap::kFrontSeconds), L"0");
        EXPECT_EQ(list.GetItemText(1, CListCtrlMorlap::kFrontSamples), L"0");
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Words(dialog->GetPlan()), (std::vector<std::string>{"D0", "\"Scale 1e-07\"", "\"Truncate 22050 0\"", "D1",
                                                                  "\"Truncate 0 400\"", "\"Add\"", "O1"}));
    EXPECT_EQ(dialog->GetPlan().options, (std::vector<std::string>{"-s0", "-e0", "-i0", "-a0", "-n0"}));
}

TEST_F(MorlapDlgTest, CrossedCutOffsGiveWayToTheOneEditedLast)
{
    // Band-pass and band-reject alike; the rejected band is written upper first.
    const struct {
        int type;
        const char* command;
    } bands[] = {{2, "\"FIRFilterFFT 4500 4501 100\""}, {3, "\"FIRFilterFFT 4501 4500 100\""}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.type);
        NewDialog();
        Run(*dialog, [&](CDialog& d) {
            Click(d, 1273);
            Choose(d, 1091, band.type);
            EXPECT_TRUE(Enabled(d, 1094));
            EXPECT_TRUE(Enabled(d, 1096));
            Type(d, 1096, L"5000");
            EXPECT_EQ(Text(d, 1094), L"20000");
            Type(d, 1094, L"3000");
            EXPECT_EQ(Text(d, 1096), L"2999");
            Type(d, 1096, L"4000");
            EXPECT_EQ(Text(d, 1094), L"4001");
            // The upper spin moved down onto the lower: the lower gives way.
            auto* spin = static_cast<CSpinButtonCtrl*>(d.GetDlgItem(1095));
            spin->SetPos32(4000);
            d.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4000 & 0xFFFF),
                          reinterpret_cast<LPARAM>(spin->GetSafeHwnd()));
            EXPECT_EQ(Text(d, 1094), L"4000");
            EXPECT_EQ(Text(d, 1096), L"3999");
            Type(d, 1096, L"4500");
            EXPECT_EQ(Text(d, 1094), L"4501");
            Click(d, IDOK);
        });
        EXPECT_EQ(Words(dialog->GetPlan())[1], band.command);
    }
}

TEST_F(MorlapDlgTest, GroupsFollowTheirSwitchesAndTheFilterType)
{
    Run(*dialog, [&](CDialog& d) {
        EXPECT_FALSE(Enabled(d, 1091));
        EXPECT_FALSE(Enabled(d, 1098));
        EXPECT_FALSE(Enabled(d, 1287));
        Click(d, 1273);
        EXPECT_TRUE(Enabled(d, 1091));
        EXPECT_TRUE(Enabled(d, 1094)); // low-pass: the upper cut-off only
        EXPECT_FALSE(Enabled(d, 1096));
        Choose(d, 1091, 1);
        EXPECT_FALSE(Enabled(d, 1094));
        EXPECT_TRUE(Enabled(d, 1096));
        Choose(d, 1091, 4);
        EXPECT_FALSE(Enabled(d, 1094));
        EXPECT_FALSE(Enabled(d, 1096));
        Click(d, 1279);
        EXPECT_TRUE(Enabled(d, 1287));
        EXPECT_TRUE(Enabled(d, 1307));
        Click(d, 1310);
        EXPECT_TRUE(Enabled(d, 1319));
    });
}

TEST_F(MorlapDlgTest, EqualizerButtonsSetEveryBand)
{
    Run(*dialog, [&](CDialog& d) {
        Click(d, 1279);
        Click(d, 1307);
        for (const UINT id : {1287u, 1293u, 1297u})
            EXPECT_EQ(static_cast<CSliderCtrl*>(d.GetDlgItem(id))->GetPos(), -100) << id;
        Click(d, IDOK);
    });
    ASSERT_TRUE(dialog->GetPlan().equalizer);
    EXPECT_EQ(dialog->GetPlan().equalizer->front().ratio, 10.0);
    EXPECT_EQ(Words(dialog->GetPlan()), (std::vector<std::string>{"D1", "EQ", "O1"}));

    Run(*dialog, [&](CDialog& d) {
        Click(d, 1309);
        Click(d, IDOK);
    });
    EXPECT_FALSE(dialog->GetPlan().equalizer);
    EXPECT_EQ(Words(dialog->GetPlan()), (std::vector<std::string>{"D1", "O1"}));
}

TEST_F(MorlapDlgTest, DefaultsButtonKeepsTheChannelOptionsAndCancelLeavesNoPlan)
{
    Run(*dialog, [&](CDialog& d) {
        Click(d, 1268);
        Click(d, 1098);
        Type(d, 1092, L"55");
        Click(d, 1034);
        EXPECT_EQ(Text(d, 1092), L"100");
        EXPECT_EQ(static_cast<CButton*>(d.GetDlgItem(1098))->GetCheck(), 1);
        EXPECT_EQ(static_cast<CButton*>(d.GetDlgItem(1268))->GetCheck(), 0);
        Click(d, IDOK);
    });
    EXPECT_FALSE(dialog->GetPlan().steps.empty());
    EXPECT_EQ(Run(*dialog, [](CDialog& d) { Click(d, IDCANCEL); }), IDCANCEL);
    EXPECT_TRUE(dialog->GetPlan().steps.empty());
}

TEST_F(MorlapDlgTest, DetailDialogRulesBecomeOptionsOnlyAtItsOk)
{
    Dialog::CMorlapDetailDlg& detail = dialog->GetDetailDlg();
    EXPECT_EQ(detail.GetOptions(), (std::vector<std::string>{"-s0", "-e0", "-i0", "-a0", "-n0"}));
    Run(detail, [&](CDialog& d) {
        Choose(d, 1105, 1);
        Choose(d, 1109, 2);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(detail.GetOptions()[0], "-s0");
    Run(detail, [&](CDialog& d) {
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1105))->GetCurSel(), 0);
        Choose(d, 1105, 1);
        Choose(d, 1107, 2);
        Choose(d, 1109, 2);
        Click(d, 1110);
        Click(d, IDOK);
    });
    EXPECT_EQ(detail.GetOptions(), (std::vector<std::string>{"-s1", "-e0", "-i2", "-a0", "-n2"}));
    Run(*dialog, [&](CDialog& d) { Click(d, IDOK); });
    EXPECT_EQ(dialog->GetPlan().options, detail.GetOptions());
    EXPECT_EQ(Words(dialog->GetPlan()).back(), "O1raw");
}

// The project's own time-stretch library stands beside the programs, so the
// time-stretch road is open when the setting allows it.
TEST(TimeStretchRoad, LibraryBesideTheProgramsLoads)
{
    DSP::CDiracLibrary library;
    ASSERT_TRUE(library.LoadFrom(std::string(KORVEX_BIN_DIR) + "/"));
    EXPECT_NE(library.processInterleaved, nullptr);
}

TEST_F(MorlapDlgTest, WithTimeStretchThePitchGoesThroughIt)
{
    CMorlapDlg stretching(&owner, true);
    stretching.AddRow(4, L"x", DSP::MakeWaveFormat(1, 44100, 16), 100);
    stretching.currentDataIndex = 4;
    Run(stretching, [&](CDialog& d) {
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1319))->GetCount(), 6);
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1319))->GetCurSel(), 3);
        Click(d, 1310);
        Type(d, 1314, L"3");
        Type(d, 1316, L"2");
        Click(d, IDOK);
    });
    EXPECT_EQ(Words(stretching.GetPlan()), (std::vector<std::string>{"D4", "\"Dirac 1 1.5 3 1\"", "O1"}));
}

} // namespace
