// The list of the recording-list dialog: one item per row of the dialog,
// each keeping its row's index as item data, so that items move while the
// rows keep their order. In manage mode names are edited in place.
#pragma once

#include "platform/core/WinTypes.h"
#include "ui/Control/ListCtrlEx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Dialog {

struct DataListRow {
    std::int64_t dataId = 0; // index in the recording list; 0 the recording target
    std::wstring name;
    WAVEFORMATEX format{};
    std::uint64_t shownBytes = 0;
    std::uint64_t totalBytes = 0;
    std::wstring fileName;
};

enum class DataListMode { Choose = 0, Manage = 1 };

class CDataListCtrl : public Control::CListCtrlEx {
public:
    static constexpr int kNameColumn = 1;

    CDataListCtrl(std::vector<DataListRow>* rows, DataListMode mode) : rows(rows), mode(mode) {}

    // Columns on first use, then one item per row; the row of currentId is
    // selected and focused.
    void Fill(std::int64_t currentId);
    // The one selected row one place up (-1) or down (+1); never past the
    // recording target, which stays first. False when nothing moved.
    bool MoveSelected(int direction);
    // Removes the selected items (the effect comes at OK).
    void DeleteSelected();
    std::vector<int> SelectedPositions();
    bool IsRecordingTargetAt(int position);
    int RowOf(int position) { return static_cast<int>(GetItemData(position)); }

    // Texts of a row's cells.
    static std::wstring FormatText(const WAVEFORMATEX& format);
    static std::wstring SecondsText(std::uint64_t bytes, const WAVEFORMATEX& format);

private:
    void MakeColumns();
    void SizeColumns();
    void InsertRow(int position, int row, const std::wstring& name);
    void Select(int position);

    std::vector<DataListRow>* rows;
    DataListMode mode;
};

} // namespace Dialog
