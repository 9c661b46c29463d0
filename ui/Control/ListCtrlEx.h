// A report list whose cells in chosen columns are edited in place by a
// double click, with editable cells tinted, and a header that shows the
// whole title of a column too narrow for it.
#pragma once

#include "platform/ui/ListView.h"
#include "ui/Control/HeaderCtrlEx.h"
#include "ui/Control/InPlaceEdit.h"

#include <memory>
#include <vector>

namespace Control {

class CListCtrlEx : public CListCtrl {
public:
    // The background of a cell that can be edited.
    static constexpr COLORREF kEditableBack = 0xF0F0F0;

    CListCtrlEx();
    ~CListCtrlEx() override;

    // Creates the list and sets it up as attaching it to a window would.
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void AddEditableColumn(int column);
    // Rows whose cells cannot be edited; the owner fills them.
    std::vector<int>& ReadOnlyRows() { return readOnlyRows; }
    // Opens the editor over one cell; null when the cell cannot be edited here.
    CInPlaceEdit* BeginCellEdit(int item, int column);
    // Colours of one cell for custom drawing; true when they are to be used.
    virtual bool GetCellColor(int item, int subItem, COLORREF* textColor, COLORREF* backColor);
    CHeaderCtrlEx* GetHeader() const { return header.get(); }

protected:
    void PreSubclassWindow() override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;

private:
    void SetUp();
    void OnDoubleClick();
    void OnEndLabelEdit(const NMLVDISPINFOW& info);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    bool IsEditable(int item, int column) const;

    POINT clickPoint{0, 0};
    std::vector<int> editableColumns;
    std::vector<int> readOnlyRows;
    std::unique_ptr<CHeaderCtrlEx> header;
};

} // namespace Control
