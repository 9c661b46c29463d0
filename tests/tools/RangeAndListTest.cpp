// The display-range window on a stand-in main window that keeps a data
// profile and the option settings, and the recording list in both modes.
#include "Tools/CodomainDlg.h"
#include "Tools/CopySettingDlg.h"
#include "Tools/DataListDlg.h"

#include "Options/OptionDlg.h"
#include "Options/OptionDlgOwner.h"
#include "common/DSP/WaveFormat.h"
#include "platform/ui/ListView.h"
#include "platform/ui/WindowCapture.h"
#include "tests/support/ListFit.h"
#include "tests/tools/ToolFixture.h"
#include "ui/WindowUtility/SpinValues.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

using Dialog::CCodomainDlg;
using korvex_test::Click;
using korvex_test::LeaveEdit;

namespace {

class RangeOwner : public CWnd, public Dialog::ICodomainDlgOwner {
public:
    SoundData::CDataProfile* GetShownDataProfile() override { return &profile; }
    double GetCodomainValue(CCodomainDlg::GraphType type, bool& followsSettings) override
    {
        // Zero counts as a fixed value; only a negative one follows. An own value of 0.05 is
        // returned as it is, while a negative one with a setting of 0.1 gives 0.1 and sets
        // followsSettings.
        const auto [own, setting] = Values(type);
        followsSettings = own < 0;
        return own < 0 ? setting : own;
    }
    // The three apply calls share one counter, so a test can tell that a graph was refreshed but
    // not which one.
    void ApplyTimeGraphRange() override { ++applied; }
    void ApplyFrequencyGraphRange() override { ++applied; }
    void ApplySonographRange() override { ++applied; }
    void StopPlaying() override { ++stops; }
    void RefreshSonograph() override { ++sonographRefreshes; }
    // The change is made at once on the settings held here, so a test can read the result straight
    // after the click.
    void ModifySettings(Dialog::COptionDlg::IModifySystemProfile* change) override { change->Modify(settings); }
    void HideCodomainDlg() override { ++hides; }

    std::pair<double, double> Values(CCodomainDlg::GraphType type) const
    {
        switch (type) {
        case CCodomainDlg::kTimeMax:
            return {profile.TimeGraphMaxValue, settings.TimeGraph.MaxValue};
        case CCodomainDlg::kFrequencyMin:
            return {profile.FrequencyGraphMinValue, settings.FrequencyGraph.MinValue};
        case CCodomainDlg::kFrequencyMax:
            return {profile.FrequencyGraphMaxValue, settings.FrequencyGraph.MaxValue};
        case CCodomainDlg::kSonographMin:
            return {profile.SonographMinValue, settings.Sonograph.MinValue};
        // Stands for the sonograph maximum, but would also answer for a type not named above, so a
        // new type needs a case of its own.
        default:
            return {profile.SonographMaxValue, settings.Sonograph.MaxValue};
        }
    }

    SoundData::CDataProfile profile;
    CSystemProfile settings;
    int applied = 0, stops = 0, sonographRefreshes = 0, hides = 0;
};

class RangeWindow : public korvex_test::ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 400, 300}));
        // The owner goes in twice, as parent window and as the interface for the calls back, and
        // its window has to exist before the dialog is created in it.
        dlg = std::make_unique<CCodomainDlg>(&owner, &owner);
        ASSERT_TRUE(dlg->Create());
    }
    std::wstring Shown(CCodomainDlg::GraphType type) { return dlg->GetDlgItemText(CCodomainDlg::EditId(type)); }
    bool ArrowsEnabled(CCodomainDlg::GraphType type)
    {
        // The controls of one value have consecutive ids: the edit, its spin control at +1, the
        // arrow to the options at +2 and the arrow back to following at +3. Both arrows are
        // expected to agree, so one answer serves for the two.
        const UINT edit = CCodomainDlg::EditId(type);
        const bool to = dlg->GetDlgItem(edit + 2)->IsWindowEnabled();
        EXPECT_EQ(to, dlg->GetDlgItem(edit + 3)->IsWindowEnabled());
        return to;
    }
    void StepTo(CCodomainDlg::GraphType type, int position)
    {
        auto* spin = static_cast<CSpinButtonCtrl*>(dlg->GetDlgItem(CCodomainDlg::EditId(type) + 1));
        // The control gets the whole position first and the scroll message then reports it. The
        // message alone would not do for large positions, as MAKEWPARAM keeps only the low 16
        // bits.
        spin->SetPos32(position);
        dlg->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                         reinterpret_cast<LPARAM>(spin->GetSafeHwnd()));
    }

    RangeOwner owner;
    // Declared after the owner, so it is destroyed first, while the window and the interface it
    // points to still exist.
    std::unique_ptr<CCodomainDlg> dlg;
};

} // namespace

TEST_F(RangeWindow, FollowingValuesShowTheSettingsAndFixedOnesCanFollowAgain)
{
    // Nothing is fixed yet, so the text comes from the option settings, and there is nothing for
    // the arrows to carry over or give up.
    EXPECT_EQ(Shown(CCodomainDlg::kFrequencyMax), L"0.1");
    EXPECT_FALSE(ArrowsEnabled(CCodomainDlg::kFrequencyMax));

    dlg->SetValue(CCodomainDlg::kFrequencyMax, 0.05);
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMaxValue, 0.05);
    EXPECT_LT(owner.profile.FrequencyGraphMinValue, 0) << "the other value goes on following";
    EXPECT_TRUE(ArrowsEnabled(CCodomainDlg::kFrequencyMax));
    EXPECT_FALSE(ArrowsEnabled(CCodomainDlg::kFrequencyMin));

    Click(*dlg, CCodomainDlg::EditId(CCodomainDlg::kFrequencyMax) + 3); // "←"
    // Following is stored as a negative value again, not as a copy of the setting, so later
    // changes to the setting would reach the data.
    EXPECT_LT(owner.profile.FrequencyGraphMaxValue, 0);
    EXPECT_EQ(Shown(CCodomainDlg::kFrequencyMax), L"0.1");
    EXPECT_FALSE(ArrowsEnabled(CCodomainDlg::kFrequencyMax));
}

TEST_F(RangeWindow, ATypedMinimumAboveTheMaximumWins)
{
    // A maximum that follows goes on following, shown just above.
    dlg->SetValue(CCodomainDlg::kFrequencyMin, 0.2);
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMinValue, 0.2);
    // The setting's maximum of 0.1 lies below the new minimum of 0.2. The profile still says
    // "follow", and only the shown text is lifted to 0.2 + 1e-8.
    EXPECT_LT(owner.profile.FrequencyGraphMaxValue, 0);
    EXPECT_EQ(Shown(CCodomainDlg::kFrequencyMax), L"0.20000001");

    // A fixed maximum is pushed up.
    dlg->SetValue(CCodomainDlg::kFrequencyMax, 0.3);
    dlg->SetValue(CCodomainDlg::kFrequencyMin, 0.5);
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMinValue, 0.5);
    // A typed value pushes its partner to a distance of 1e-8, just enough to keep the minimum
    // below the maximum.
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMaxValue, 0.5 + 1e-8);

    // A maximum typed below the minimum lowers the minimum.
    dlg->SetValue(CCodomainDlg::kFrequencyMax, 0.01);
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMaxValue, 0.01);
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMinValue, 0.01 - 1e-8);
}

TEST_F(RangeWindow, SteppingAMaximumOntoItsMinimumPushesItDown)
{
    dlg->SetRange(CCodomainDlg::kFrequencyPair, 0.05, 0.08);
    // Taken from the minimum's value, so the step puts the maximum on the very position where the
    // minimum stands.
    const int at = WindowUtility::ValueToLogPosition(0.05);
    StepTo(CCodomainDlg::kFrequencyMax, at);
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMaxValue, WindowUtility::LogPositionToValue(at));
    // When stepping, the partner moves by one whole spin position, not by the 1e-8 used for typed
    // values.
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMinValue, WindowUtility::LogPositionToValue(at - 1));

    // A following minimum that is not pushed goes on following.
    Click(*dlg, CCodomainDlg::EditId(CCodomainDlg::kFrequencyMin) + 3);
    // Clicking the arrow released the minimum, and 0.02 is still above the setting it now follows,
    // so nothing has to be pushed.
    StepTo(CCodomainDlg::kFrequencyMax, WindowUtility::ValueToLogPosition(0.02));
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMaxValue, 0.02);
    EXPECT_LT(owner.profile.FrequencyGraphMinValue, 0);
}

TEST_F(RangeWindow, SonographChangesStopPlaybackAndAnalyseAgain)
{
    dlg->SetValue(CCodomainDlg::kSonographMax, 0.5);
    EXPECT_DOUBLE_EQ(owner.profile.SonographMaxValue, 0.5);
    EXPECT_EQ(owner.stops, 1);
    EXPECT_EQ(owner.sonographRefreshes, 1);
    dlg->SetValue(CCodomainDlg::kTimeMax, 0.5);
    // Still one: the time graph's range does not touch playback.
    EXPECT_EQ(owner.stops, 1);
}

TEST_F(RangeWindow, ToOptionsWritesOnlyTheMaskedValue)
{
    // Kept for comparison: the range set next fixes a minimum of 0.001 in the data too, and that
    // value must not slip into the options along with the maximum.
    const double oldMin = owner.settings.FrequencyGraph.MinValue;
    dlg->SetRange(CCodomainDlg::kFrequencyPair, 0.001, 0.05);
    Click(*dlg, CCodomainDlg::EditId(CCodomainDlg::kFrequencyMax) + 2); // "→"
    EXPECT_DOUBLE_EQ(owner.settings.FrequencyGraph.MaxValue, 0.05);
    EXPECT_DOUBLE_EQ(owner.settings.FrequencyGraph.MinValue, oldMin);
    EXPECT_DOUBLE_EQ(owner.profile.FrequencyGraphMaxValue, 0.05) << "the data's value stays fixed";
}

TEST_F(RangeWindow, AnEditLeftUnchangedCommitsNothing)
{
    // Compared with the count before, so that calls made while the window was opening do not
    // matter.
    const int before = owner.applied;
    LeaveEdit(*dlg, CCodomainDlg::EditId(CCodomainDlg::kTimeMax));
    EXPECT_EQ(owner.applied, before);
    // Leaving the edit must not turn the shown setting into a fixed value of the data.
    EXPECT_LT(owner.profile.TimeGraphMaxValue, 0);

    Click(*dlg, IDCANCEL);
    EXPECT_EQ(owner.hides, 1);
}

// ---- the recording list ----------------------------------------------------

namespace {

class RecordingList : public korvex_test::ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 400, 300}));
    }
    void Fill(Dialog::DataListMode mode, std::int64_t current) { Fill(dlg, mode, current); }
    // Takes the dialog as an argument, so that a test can fill one of its own instead of the
    // fixture's. Ids equal the positions at which the rows are added, and row 0 is the recording
    // target.
    static void Fill(Dialog::CDataListDlg& d, Dialog::DataListMode mode, std::int64_t current)
    {
        // Mono 16-bit at 8000 Hz is 16000 bytes a second, so the rows of 8000 bytes show 0.500 s.
        const WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 16);
        d.Reset(L"録音データ一覧", current, mode);
        d.AddRow(0, L"録音データ", f, 16000, 16000, L"");
        d.AddRow(1, L"a", f, 8000, 16000, L"/t/a.wav");
        d.AddRow(2, L"b", f, 8000, 16000, L"/t/b.wav");
        d.AddRow(3, L"c", f, 8000, 16000, L"/t/c.wav");
    }
    static void SelectOnly(Dialog::CDataListCtrl& list, int position)
    {
        // Index -1 addresses all items. Clearing them first matters because selecting a row does
        // not by itself release the others.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(position, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static bool Enabled(CWnd& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

    CWnd owner;
    // Declared after its owner window, so it goes first.
    Dialog::CDataListDlg dlg{&owner};
};

} // namespace

TEST_F(RecordingList, ReordersRenamesAndDeletesAtOk)
{
    Fill(Dialog::DataListMode::Manage, 2);
    const INT_PTR result = RunModal<Dialog::CDataListDlg>(dlg, [](Dialog::CDataListDlg& d) {
        Dialog::CDataListCtrl& list = *d.GetList();
        // The row passed to Reset as the current one is selected when the list opens.
        EXPECT_EQ(list.SelectedPositions(), std::vector<int>{2});
        EXPECT_EQ(list.GetItemText(3, 3), L"0.500");
        EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_LABELTIP) << "a cut name shows whole in a tip";

        SelectOnly(list, 1);
        EXPECT_FALSE(Enabled(d, Dialog::CDataListDlg::kUpId)) << "nothing moves above the recording target";
        // The click on the disabled button must leave "a" at position 1; the next one, on the
        // other button, moves it to position 2.
        Click(d, Dialog::CDataListDlg::kUpId);
        EXPECT_EQ(list.GetItemText(1, 1), L"a");
        Click(d, Dialog::CDataListDlg::kDownId);
        EXPECT_EQ(list.GetItemText(2, 1), L"a");
        list.SetItemText(2, 1, L"A2"); // as the in-place editor leaves it

        SelectOnly(list, 0);
        EXPECT_FALSE(Enabled(d, Dialog::CDataListDlg::kDownId)) << "the recording target stays first";
        // "c" is still last, and deleting it leaves the order 0, 2, 1. Position 2, selected next,
        // is therefore the renamed "a".
        SelectOnly(list, 3);
        Click(d, Dialog::CDataListDlg::kDeleteId);
        SelectOnly(list, 2);
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    const auto& rows = dlg.GetRows();
    std::vector<std::int64_t> ids;
    for (const auto& r : rows)
        ids.push_back(r.dataId);
    // After OK the kept rows come first in their new order, and the deleted one follows them. The
    // kept count of 3 marks where the deleted part begins.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 2, 1, 3}));
    EXPECT_EQ(rows[2].name, L"A2");
    EXPECT_EQ(dlg.GetKeptCount(), 3);
    EXPECT_TRUE(dlg.IsDeleted(3));
    // Gives for each row the position at which it was added; these are the same numbers as the ids
    // only because Fill numbers its rows that way.
    EXPECT_EQ(dlg.RecordOrder(), (std::vector<std::size_t>{0, 2, 1, 3}));
    EXPECT_EQ(dlg.GetSelectedPositions(), std::vector<std::int64_t>{2});
}

TEST_F(RecordingList, CancelChangesNothing)
{
    Fill(Dialog::DataListMode::Manage, 1);
    RunModal<Dialog::CDataListDlg>(dlg, [](Dialog::CDataListDlg& d) {
        // Moves "c" up and then deletes it in the list, so both kinds of change are pending when
        // Cancel is clicked.
        SelectOnly(*d.GetList(), 3);
        Click(d, Dialog::CDataListDlg::kUpId);
        Click(d, Dialog::CDataListDlg::kDeleteId);
        Click(d, IDCANCEL);
    });
    std::vector<std::wstring> names;
    for (const auto& r : dlg.GetRows())
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"録音データ", L"a", L"b", L"c"}));
    // Stays 0 although no row was lost: the count has a meaning only after OK.
    EXPECT_EQ(dlg.GetKeptCount(), 0);
}

TEST_F(RecordingList, ChooseModePicksOneRow)
{
    // With -1 no row is current, so the list opens without a selection and OK has to wait for one.
    Fill(Dialog::DataListMode::Choose, -1);
    const INT_PTR result = RunModal<Dialog::CDataListDlg>(dlg, [](Dialog::CDataListDlg& d) {
        for (UINT id : {Dialog::CDataListDlg::kUpId, Dialog::CDataListDlg::kDownId, Dialog::CDataListDlg::kDeleteId})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_FALSE(Enabled(d, IDOK));
        SelectOnly(*d.GetList(), 3);
        EXPECT_TRUE(Enabled(d, IDOK));
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetSelectedPositions(), std::vector<std::int64_t>{3});
    EXPECT_EQ(dlg.GetRows()[3].name, L"c") << "rows stay as added";
}

TEST_F(RecordingList, AColumnNarrowedByItsDividerShowsItsTitleWholeInATip)
{
    Fill(Dialog::DataListMode::Manage, 1);
    RunModal<Dialog::CDataListDlg>(dlg, [](Dialog::CDataListDlg& d) {
        Dialog::CDataListCtrl& list = *d.GetList();
        Control::CHeaderCtrlEx& header = *list.GetHeader();
        // Sets the width from code, without a drag, so the notification that ends a drag is built
        // by hand below.
        list.SetColumnWidth(2, 12);
        // The end of the divider drag, as the header reports it to the list.
        HDITEMW width;
        // The mask says which fields hold values; only the width does here.
        width.mask = HDI_WIDTH;
        width.cxy = 12;
        NMHEADERW nm;
        nm.hdr.hwndFrom = header.GetSafeHwnd();
        nm.hdr.idFrom = header.GetDlgCtrlID();
        nm.hdr.code = HDN_ENDTRACKW;
        nm.iItem = 2;
        nm.pitem = &width;
        // Sent to the list because it is the header's parent, which is where a header's
        // notifications go.
        list.SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        RECT r;
        header.GetItemRect(2, &r);
        wchar_t title[80] = {};
        HDITEMW item;
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 80;
        ASSERT_TRUE(header.GetItem(2, &item));
        // The point is the middle of the column's current rectangle, as a column 12 wide leaves
        // little room to hit.
        EXPECT_EQ(header.GetToolText(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), title);
        Click(d, IDCANCEL);
    });
}

// At its first opening the list's columns end inside its rows, with a few
// recordings and with more than it can show at once, in both modes.
TEST_F(RecordingList, ColumnsFitAtTheFirstOpening)
{
    // The rows added on top of the four from Fill: 0 or 40, the latter meant to overflow the view,
    // where a vertical bar takes some of the width.
    const struct {
        Dialog::DataListMode mode;
        int more;
    } cases[] = {
        {Dialog::DataListMode::Manage, 0}, {Dialog::DataListMode::Manage, 40}, {Dialog::DataListMode::Choose, 40}};
    for (const auto& c : cases) {
        Dialog::CDataListDlg first{&owner}; // no widths kept from an earlier opening
        Fill(first, c.mode, 1);
        const WAVEFORMATEX f = DSP::MakeWaveFormat(2, 44100, 16);
        // Ids go on at 4, after those Fill has used.
        for (int i = 0; i < c.more; ++i)
            first.AddRow(4 + i, L"r" + std::to_wstring(i), f, 44100, 441000, L"/t/r.wav");
        RunModal<Dialog::CDataListDlg>(first, [&](Dialog::CDataListDlg& d) {
            // An empty text means that no column reaches past the rows; otherwise the text appears
            // in the failure.
            EXPECT_EQ(korvex_test::ColumnsPastTheRows(*d.GetList()), "") << c.more << " more rows";
            Click(d, IDCANCEL);
        });
    }
}

TEST(RecordingListText, FormatAndSeconds)
{
    // Tag 1 is PCM and tag 3 is floating point in the WAVE format; tag 2 stands for the rest,
    // which are shown as unknown.
    struct Case {
        WORD tag, channels;
        DWORD rate;
        WORD bits;
        const wchar_t* text;
    } cases[] = {{1, 2, 44100, 16, L"2 ch / 44100 Hz / 16 bits PCM"},
                 {3, 1, 192000, 64, L"1 ch / 192000 Hz / 64 bits Float"},
                 {2, 1, 8000, 4, L"1 ch / 8000 Hz / 4 bits Unknown"}};
    for (const auto& c : cases) {
        WAVEFORMATEX f{};
        f.wFormatTag = c.tag;
        f.nChannels = c.channels;
        f.nSamplesPerSec = c.rate;
        f.wBitsPerSample = c.bits;
        EXPECT_EQ(Dialog::CDataListCtrl::FormatText(f), c.text);
    }
    const WAVEFORMATEX f = DSP::MakeWaveFormat(2, 4, 16); // 4 bytes a frame
    // 6 bytes are one and a half frames, counted as 2, and 2 frames at 4 Hz last 0.500 s.
    EXPECT_EQ(Dialog::CDataListCtrl::SecondsText(6, f), L"0.500") << "a part frame counts whole";
    EXPECT_EQ(Dialog::CDataListCtrl::SecondsText(0, f), L"0.000");
}

// ---- the settings image ----------------------------------------------------

TEST(SettingsImage, TilesWrapAtTheWidth)
{
    // Expected are the top left corners. At width 250 two tiles of 100 fit and the third starts a
    // row at y = 80, below the taller of the two. At width 300 the third ends exactly on the limit
    // and still fits.
    struct Case {
        std::list<SIZE> sizes;
        int width;
        std::vector<std::pair<LONG, LONG>> at;
    } cases[] = {
        {{{100, 50}, {100, 80}, {100, 60}}, 250, {{0, 0}, {100, 0}, {0, 80}}},
        {{{100, 50}, {100, 80}, {100, 60}}, 300, {{0, 0}, {100, 0}, {200, 0}}},
        {{{400, 50}, {100, 80}}, 250, {{0, 0}, {0, 50}}}, // wider than the wrap stands alone
        {{{100, 50}, {400, 20}, {50, 10}}, 250, {{0, 0}, {0, 50}, {0, 70}}},
    };
    for (const auto& c : cases) {
        const std::vector<POINT> at = Dialog::CCopySettingDlg::TilePositions(c.sizes, c.width);
        std::vector<std::pair<LONG, LONG>> got;
        for (const POINT& p : at)
            got.push_back({p.x, p.y});
        EXPECT_EQ(got, c.at) << c.width;
        // A copy for the call, so that the case's own sizes stay as they are for the walk below.
        std::list<SIZE> sizes = c.sizes;
        const SIZE total = WindowUtility::GetTiledSize(sizes, c.width);
        auto it = c.sizes.begin();
        for (const POINT& p : at) {
            // A single tile may be wider than the wrap width, so its own width is accepted as a
            // bound beside the total.
            EXPECT_LE(p.x + it->cx, std::max<LONG>(total.cx, it->cx));
            EXPECT_LE(p.y + it->cy, total.cy);
            ++it;
        }
    }
}

namespace {

// A stand-in main window that owns a real option sheet.
class SheetOwner : public CWnd, public Dialog::ICopySettingDlgOwner, public Dialog::IOptionDlgOwner {
public:
    void ShowOptionDlg(bool show) override { GetOptionDlg()->ShowWindow(show); }
    // Does not go through GetOptionDlg, so asking whether the sheet is shown does not create it.
    bool IsOptionDlgShown() const override { return sheet && sheet->IsWindowVisible(); }
    Dialog::COptionDlg* GetOptionDlg() override
    {
        // The sheet is created at its first use and kept, so each caller works on the same one and
        // its page and visibility can be compared later.
        if (!sheet) {
            sheet = std::make_unique<Dialog::COptionDlg>(this, &settings);
            EXPECT_TRUE(sheet->CreateSheet(this));
        }
        return sheet.get();
    }
    void ApplySystemProfile(const CSystemProfile&, const CSystemProfile&) override {}
    CWnd* GetOwnerWindow() override { return this; }

    // The sheet holds a pointer to these settings; they are declared before it and so outlive it.
    CSystemProfile settings;
    std::unique_ptr<Dialog::COptionDlg> sheet;
};

class SettingsImageWindow : public korvex_test::ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 400, 300}));
        // The clipboard is shared by the whole program, and an image left by an earlier test would
        // spoil the check for an empty one.
        QGuiApplication::clipboard()->clear();
    }
    SheetOwner owner;
    Dialog::CCopySettingDlg dlg{&owner, &owner};
};

} // namespace

TEST_F(SettingsImageWindow, CapturesTheCheckedPagesAndLeavesTheSheetAsItWas)
{
    Dialog::COptionDlg* sheet = owner.GetOptionDlg();
    sheet->SelectPage(2);
    owner.ShowOptionDlg(true);
    platform::ui::PumpEvents();
    // Read after the events have been handled, as the state that must be back once the pages have
    // been captured.
    const int position = sheet->GetActivePosition();
    SIZE composed{};
    const INT_PTR result = RunModal<Dialog::CCopySettingDlg>(dlg, [&](Dialog::CCopySettingDlg& d) {
        EXPECT_EQ(d.GetCaptures().shots.size(), 6u) << "six pages are checked at first";
        // Noted while the dialog is open, to be compared with the clipboard image that OK leaves.
        composed = d.GetCaptures().composite.size;
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(owner.IsOptionDlgShown());
    EXPECT_EQ(sheet->GetActivePosition(), position);
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.width(), composed.cx);
    EXPECT_EQ(image.height(), composed.cy);
    EXPECT_GT(composed.cx, 0);
}

TEST_F(SettingsImageWindow, PageNamesFitWithoutAHorizontalBar)
{
    RunModal<Dialog::CCopySettingDlg>(dlg, [&](Dialog::CCopySettingDlg& d) {
        EXPECT_EQ(korvex_test::ColumnsPastTheRows(d.GetList()), "");
        Click(d, IDCANCEL);
    });
}

TEST_F(SettingsImageWindow, NothingCheckedPutsNothingOnTheClipboard)
{
    RunModal<Dialog::CCopySettingDlg>(dlg, [&](Dialog::CCopySettingDlg& d) {
        for (int i = 0; i < d.GetList().GetItemCount(); ++i)
            d.GetList().SetCheck(i, false);
        // The captures still date from the opening, so they are taken again for the empty choice
        // before OK is clicked.
        Click(d, Dialog::CCopySettingDlg::kUpdateId);
        EXPECT_TRUE(d.GetCaptures().shots.empty());
        EXPECT_TRUE(d.GetCaptures().composite.IsEmpty());
        Click(d, IDOK);
    });
    EXPECT_FALSE(owner.IsOptionDlgShown()) << "hidden before, hidden after";
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

// Wherever no page was captured, the preview and the image show the dialog's
// face, not black: beside the half-size image in the preview, and in the
// room a shorter row of pages leaves in the image.
TEST_F(SettingsImageWindow, RoomWithoutPagesShowsTheDialogFace)
{
    RunModal<Dialog::CCopySettingDlg>(dlg, [&](Dialog::CCopySettingDlg& d) {
        // Three pages: with two or more to a row the second row is shorter.
        for (int i = 0; i < d.GetList().GetItemCount(); ++i)
            d.GetList().SetCheck(i, i < 3);
        Click(d, Dialog::CCopySettingDlg::kUpdateId);
        const WindowUtility::CScreenShotList& captures = d.GetCaptures();
        ASSERT_EQ(captures.shots.size(), 3u);
        const SIZE size = captures.composite.size;
        std::vector<RECT> covered;
        std::list<SIZE> sizes;
        for (const auto& shot : captures.shots)
            sizes.push_back(shot->size);
        // The preview shows the image at half size, so the full image wraps its pages at twice the
        // preview's width. Laying out the same sizes with that width gives the rectangles the
        // pages cover in the image.
        CWnd* preview = d.GetDlgItem(Dialog::CCopySettingDlg::kPreviewId);
        RECT client{};
        preview->GetClientRect(&client);
        const std::vector<POINT> at = Dialog::CCopySettingDlg::TilePositions(sizes, 2 * client.right);
        auto sizeAt = sizes.begin();
        for (const POINT& p : at) {
            covered.push_back(RECT{p.x, p.y, p.x + sizeAt->cx, p.y + sizeAt->cy});
            ++sizeAt;
        }
        // Every seventh pixel in both directions is enough to find a wrongly filled area, and
        // keeps the number of single pixel reads low.
        for (LONG y = 0; y < size.cy; y += 7)
            for (LONG x = 0; x < size.cx; x += 7)
                if (std::none_of(covered.begin(), covered.end(), [&](const RECT& r) { return PtInRect(r, {x, y}); })) {
                    // Red, green and blue are equal in this grey, so the same number fits GetPixel
                    // and QImage, whose channel orders differ.
                    ASSERT_EQ(captures.composite.dc->GetPixel(x, y), 0xF0F0F0u) << x << "," << y;
                }

        // Any pending painting is done now, before the window is grabbed.
        preview->UpdateWindow();
        const QImage shown = platform::ui::GrabWindowImage(preview, true);
        ASSERT_FALSE(shown.isNull());
        // The half-size image ends here; pixels at or beyond either limit belong to the free room.
        const int right = size.cx / 2, bottom = size.cy / 2;
        int outside = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (x >= right || y >= bottom) {
                    ++outside;
                    // The mask drops the alpha byte, which the comparison must not depend on.
                    ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, 0xF0F0F0u) << x << "," << y;
                }
        // Without any free room the loop above would have checked nothing and passed all the same.
        EXPECT_GT(outside, 0) << "the preview is wider or taller than half the image";
        Click(d, IDCANCEL);
    });
}
