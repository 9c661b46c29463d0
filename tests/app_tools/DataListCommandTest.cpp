// The recording list opened from the main window: what its OK does to the
// recordings and their tabs, and that Cancel does nothing.
#include "ToolWindowFixture.h"

#include "Tools/DataListDlg.h"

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
