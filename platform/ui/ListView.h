// List view in report mode: columns, items with subitems, check boxes,
// selection and focus states, a header child, custom-drawn cell colours.
// State changes, by the user or by code, are reported as LVN_ITEMCHANGED,
// one per item whose state changed.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Header.h"

#include <string>

constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr DWORD LVS_EX_LABELTIP = 0x4000;
// Widths of LVM_SETCOLUMNWIDTH measured from the column's contents.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

constexpr UINT LVM_GETITEMCOUNT = 0x1004;
constexpr UINT LVM_DELETEITEM = 0x1008;
constexpr UINT LVM_DELETEALLITEMS = 0x1009;
constexpr UINT LVM_GETNEXTITEM = 0x100C;
constexpr UINT LVM_GETITEMRECT = 0x100E;
constexpr UINT LVM_HITTEST = 0x1012;
constexpr UINT LVM_ENSUREVISIBLE = 0x1013;
constexpr UINT LVM_SCROLL = 0x1014;
constexpr UINT LVM_REDRAWITEMS = 0x1015;
constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
constexpr UINT LVM_GETHEADER = 0x101F;
constexpr UINT LVM_GETTEXTCOLOR = 0x1023;
constexpr UINT LVM_SETTEXTCOLOR = 0x1024;
constexpr UINT LVM_GETTEXTBKCOLOR = 0x1025;
constexpr UINT LVM_SETTEXTBKCOLOR = 0x1026;
constexpr UINT LVM_GETTOPINDEX = 0x1027;
constexpr UINT LVM_GETCOUNTPERPAGE = 0x1028;
constexpr UINT LVM_SETITEMSTATE = 0x102B;
constexpr UINT LVM_GETITEMSTATE = 0x102C;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
constexpr UINT LVM_GETSUBITEMRECT = 0x1038;
constexpr UINT LVM_GETITEMW = 0x104B;
constexpr UINT LVM_GETTOOLTIPS = 0x104E;
constexpr UINT LVM_SETITEMW = 0x104C;
constexpr UINT LVM_INSERTITEMW = 0x104D;
constexpr UINT LVM_GETCOLUMNW = 0x105F;
constexpr UINT LVM_INSERTCOLUMNW = 0x1061;
constexpr UINT LVM_GETITEMTEXTW = 0x1073;
constexpr UINT LVM_SETITEMTEXTW = 0x1074;

constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
// Sent by whoever edits a label (the list's owner may edit a cell itself):
// pszText is the new text, or null when the edit was cancelled.
constexpr UINT LVN_BEGINLABELEDITW = static_cast<UINT>(-175);
constexpr UINT LVN_ENDLABELEDITW = static_cast<UINT>(-176);

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = 0x000E;
constexpr UINT LVHT_BELOW = 0x0010;

// Custom draw: the stages of one paint and the answers to them.
constexpr DWORD CDDS_PREPAINT = 0x00001;
constexpr DWORD CDDS_ITEM = 0x10000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_SUBITEM = 0x20000;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_NEWFONT = 0x02;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// State images of check boxes: 1 unchecked, 2 checked.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_LABEL = 2;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

struct LVITEMW {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

struct LVCOLUMNW {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};

// LVN_ITEMCHANGED.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
};

// NM_CLICK, NM_DBLCLK: the item under the pointer, -1 below the last row.
struct NMITEMACTIVATE : NMLISTVIEW {
    UINT uKeyFlags = 0;
};

struct LVHITTESTINFO {
    POINT pt{0, 0}; // client coordinates
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

// LVN_BEGINLABELEDITW, LVN_ENDLABELEDITW.
struct NMLVDISPINFOW {
    NMHDR hdr;
    LVITEMW item;
};

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    CDC* hdc = nullptr; // none: the colours are the drawing's only input
    RECT rc{0, 0, 0, 0};
    DWORD_PTR dwItemSpec = 0; // the item
    UINT uItemState = 0;
    LPARAM lItemlParam = 0; // the item's data
};

// NM_CUSTOMDRAW of a list: the cell's colours, which the handler may change.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};

class CListCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    int InsertColumn(int column, const std::wstring& heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnWidth(int column)
    {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
    }
    bool SetColumnWidth(int column, int cx);
    // The width the rows may fill: inside the frame, besides the vertical
    // scroll bar when the rows present need one.
    int GetRowsWidth();
    int InsertItem(int index, const std::wstring& text);
    bool SetItemText(int index, int subItem, const std::wstring& text);
    std::wstring GetItemText(int index, int subItem);
    bool SetItemData(int index, LPARAM data);
    LPARAM GetItemData(int index);
    int GetItemCount() { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    bool DeleteItem(int index) { return SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0; }
    bool DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }
    bool SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask);
    bool GetCheck(int index);
    bool SetCheck(int index, bool check = true);
    int GetNextItem(int start, UINT flags);
    bool GetItemRect(int index, RECT* rect, int code);
    bool GetSubItemRect(int index, int subItem, int code, RECT& rect);
    int GetTopIndex() { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    bool EnsureVisible(int index, bool partialOk);
    // Paints the items first..last again, every cell, at the next paint.
    bool RedrawItems(int first, int last);
    // The header child (the layer's object or the one that subclassed it).
    CHeaderCtrl* GetHeaderCtrl();
    int HitTest(POINT point, UINT* flags = nullptr);
    bool Scroll(SIZE size) { return SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy) != 0; }
    bool GetColumn(int column, LVCOLUMNW* col)
    {
        return SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(col)) != 0;
    }
    COLORREF GetTextBkColor() { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
    bool SetTextBkColor(COLORREF c) { return SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c)) != 0; }
    COLORREF GetTextColor() { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
    bool SetTextColor(COLORREF c) { return SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c)) != 0; }
};

namespace platform::ui {
const WindowClass& ListViewClass();
}
