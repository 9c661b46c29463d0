// The recording list opened from the main window: what its OK does to the
// recordings and their tabs, and that Cancel does nothing.
#include "ToolWindowFixture.h"

#include "Tools/DataListDlg.h"
#include "common/GenericUtility/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace apptools_test;
using DataListCommand = ToolWindowTest;
using Dialog::CDataListDlg;

void SelectOnly(Dialog::CDataListCtrl& list, int position)
{
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(position, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The tab names of the data tabs and the files of the recordings behind
// them, which must stay paired.
std::vector<std::wstring> DataTabs(CTonvistaDlg& window)
{
    std::vector<std::wstring> names;
    for (int t = 2; t < window.GetTabPart().GetTabCount(); ++t)
        names.push_back(window.GetTabPart().GetTabName(t));
    return names;
}
std::vector<std::string> Files(CTonvistaDlg& window)
{
    std::vector<std::string> files;
    for (std::size_t i = 1; i < window.GetRecordings().GetCount(); ++i)
        files.push_back(std::filesystem::path(window.GetRecordings().GetAt(i)->name).filename().string());
    return files;
}

TEST_F(DataListCommand, OkAppliesOrderNamesAndClosingAndSelectsTheOneChosenRow)
{
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav"), d = Wav("d.wav");
    int rowsShown = 0;
    drive = [&](CDialog& dialog) {
        auto& list = *dynamic_cast<CDataListDlg&>(dialog).GetList();
        rowsShown = list.GetItemCount(); // the empty recording target has no row
        SelectOnly(list, 2);
        Click(dialog, CDataListDlg::kUpId); // c above b
        list.SetItemText(0, 1, L"alpha");   // as the in-place editor leaves it
        SelectOnly(list, 2);
        Click(dialog, CDataListDlg::kDeleteId); // b
        SelectOnly(list, 1);                    // c
        Click(dialog, IDOK);
    };
    RunWindow([&](CTonvistaDlg& window) {
        window.OpenPathList(a + "\n" + b + "\n" + c + "\n" + d + "\n");
        window.OnToolDataList();
        EXPECT_EQ(DataTabs(window), (std::vector<std::wstring>{L"alpha", L"c", L"d"}));
        EXPECT_EQ(Files(window), (std::vector<std::string>{"a.wav", "c.wav", "d.wav"}));
        EXPECT_EQ(window.GetTabPart().GetCurSel(), 3);
        EXPECT_EQ(window.GetRecordings().GetCurrentIndex(), 2u);
        EXPECT_EQ(window.GetRecordings().GetAt(1)->name, a) << "renaming leaves the file name";
    });
    EXPECT_EQ(rowsShown, 4);
}

// A reorder that selects no single row leaves the selection on the tab that
// was shown, wherever that tab went, and that tab still shows its own data.
TEST_F(DataListCommand, ReorderWithoutOneChosenRowKeepsTheShownTabAndItsData)
{
    struct Case {
        const char* name;
        UINT move;                     // b (row 1) one up or one down
        std::vector<int> selectedAtOk; // rows of the list after the move
        std::vector<std::wstring> tabs;
        int shownTab;
    };
    const Case cases[] = {
        {"no row", CDataListDlg::kUpId, {}, {L"b", L"a", L"c", L"d"}, 2},
        {"two rows", CDataListDlg::kDownId, {0, 1}, {L"a", L"c", L"b", L"d"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of different lengths, so that the status bar tells them apart.
        const std::string a = Wav("a.wav", 100), b = Wav("b.wav", 200), c2 = Wav("c.wav", 300), d = Wav("d.wav", 400);
        drive = [&](CDialog& dialog) {
            auto& list = *dynamic_cast<CDataListDlg&>(dialog).GetList();
            SelectOnly(list, 1);
            Click(dialog, c.move);
            list.SetItemState(-1, 0, LVIS_SELECTED);
            for (int row : c.selectedAtOk)
                list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            Click(dialog, IDOK);
        };
        RunWindow([&](CTonvistaDlg& window) {
            window.OpenPathList(a + "\n" + b + "\n" + c2 + "\n" + d + "\n");
            window.GetTabPart().SetCurSel(3, false); // b
            ASSERT_EQ(window.GetRecordings().GetCurrent().name, b);
            window.OnToolDataList();
            EXPECT_EQ(DataTabs(window), c.tabs);
            EXPECT_EQ(window.GetTabPart().GetCurSel(), c.shownTab);
            EXPECT_EQ(window.GetRecordings().GetCurrentIndex(), static_cast<std::size_t>(c.shownTab - 1));
            EXPECT_EQ(window.GetRecordings().GetCurrent().name, b);
            const std::wstring status = window.GetStatusBarPart().GetWindow()->GetText(0);
            EXPECT_NE(status.find(L" 200 samples)"), std::wstring::npos) << GenericUtility::WideToUtf8(status);
        });
    }
}

// The recording row deleted, OK clears the recording as the menu's clear
// command does: an unsaved take is asked about first, and Cancel keeps it.
TEST_F(DataListCommand, DeletedRecordingRowClearsItAsTheMenuCommandDoes)
{
    const struct {
        const char* name;
        bool modified;
        int answer; // to the save question
        bool asked;
        bool cleared;
    } cases[] = {
        {"saved take", false, IDOK, false, true},
        {"unsaved take, not saved", true, IDNO, true, true},
        {"unsaved take, cancelled", true, IDCANCEL, true, false},
    };
    const std::string a = Wav("a.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        answer = [&](const platform::ui::MessageBoxRequest&) { return c.answer; };
        drive = [&](CDialog& dialog) {
            auto& list = *dynamic_cast<CDataListDlg&>(dialog).GetList();
            ASSERT_EQ(list.GetItemCount(), 2) << "the take is listed first";
            SelectOnly(list, 0);
            Click(dialog, CDataListDlg::kDeleteId);
            Click(dialog, IDOK);
        };
        RunWindow([&](CTonvistaDlg& window) {
            window.OpenPathList(a + "\n");
            SoundData::CRecordDataCore& take = *window.GetRecordings().GetAt(0);
            const std::vector<std::int16_t> samples(8000, 1000);
            take.AppendBytes(window.GetCaptureControl().GetFormat(), samples.data(), samples.size() * 2);
            take.modified = c.modified;
            window.OnToolDataList();
            EXPECT_EQ(!messages.empty(), c.asked);
            EXPECT_EQ(take.HasData(), !c.cleared);
            EXPECT_EQ(DataTabs(window), (std::vector<std::wstring>{L"a"}));
            take.modified = false;
        });
    }
}

TEST_F(DataListCommand, CancelLeavesRecordingsAndTabsAsTheyWere)
{
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    drive = [&](CDialog& dialog) {
        auto& list = *dynamic_cast<CDataListDlg&>(dialog).GetList();
        SelectOnly(list, 1);
        Click(dialog, CDataListDlg::kUpId);
        list.SetItemText(0, 1, L"renamed");
        Click(dialog, CDataListDlg::kDeleteId);
        Click(dialog, IDCANCEL);
    };
    RunWindow([&](CTonvistaDlg& window) {
        window.OpenPathList(a + "\n" + b + "\n");
        window.OnToolDataList();
        EXPECT_EQ(DataTabs(window), (std::vector<std::wstring>{L"a", L"b"}));
        EXPECT_EQ(Files(window), (std::vector<std::string>{"a.wav", "b.wav"}));
        EXPECT_EQ(window.GetTabPart().GetCurSel(), 3);
    });
}

} // namespace
