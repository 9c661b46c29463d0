// The recording list: the recording target and every opened recording, one
// row each. Manage mode renames, reorders and deletes (all at OK; Cancel
// undoes everything); choose mode picks one recording, for the correlation.
#pragma once

#include "Tools/DataListCtrl.h"
#include "platform/ui/Dialog.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/ResizableDialog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Dialog {

class CDataListDlg : public CResizableDialog<CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>>, 0, 0, CResizeGripper> {
public:
    static constexpr UINT kTemplateId = 133;
    static constexpr UINT kListId = 1215, kUpId = 1216, kDownId = 1217, kDeleteId = 1218;
    using Row = DataListRow;

    explicit CDataListDlg(CWnd* parent);

    void Reset(const std::wstring& title, std::int64_t currentId, DataListMode mode);
    void AddRow(std::int64_t dataId, const std::wstring& name, const WAVEFORMATEX& format, std::uint64_t shownBytes,
                std::uint64_t totalBytes, const std::wstring& fileName);

    // After OK. Manage mode: rows in the list's final order, then the deleted
    // ones in their old order, kept ones named as their cells. Choose mode:
    // rows as added, so a selected position indexes them.
    const std::vector<Row>& GetRows() const { return rows; }
    int GetKeptCount() const { return keptCount; }
    const std::vector<std::int64_t>& GetSelectedPositions() const { return selectedPositions; }
    bool IsDeleted(std::size_t rowIndex) const { return static_cast<int>(rowIndex) >= keptCount; }
    // The recording list's order the rows ask for: the recording target
    // first, then the other rows' recordings in the rows' order (kept ones,
    // then deleted ones), for SoundData::ReorderRecordList.
    std::vector<std::size_t> RecordOrder() const;

    CDataListCtrl* GetList() const { return list.get(); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnToolTipNeedText(UINT, NMHDR* hdr, LRESULT* result) override;
    void OnOK() override;
    void OnCancel() override;
    void SetupLayout(DialogUtility::CDialogSizeHelper* helper) override;

private:
    void UpdateButtons();
    void SaveWindowState();
    int ModeIndex() const { return mode == DataListMode::Manage ? 1 : 0; }

    std::unique_ptr<CDataListCtrl> list;
    std::wstring title;
    std::vector<Row> rows;
    std::int64_t currentId = -1;
    DataListMode mode = DataListMode::Manage;
    int keptCount = 0;
    std::vector<std::int64_t> selectedPositions;
    std::array<RECT, 2> windowRects{};
    std::array<std::vector<int>, 2> columnWidths;
    SIZE minSize{};
};

} // namespace Dialog
