// Tree view: items under items, each with a text and item data. The parent
// is asked before the selection moves (TVN_SELCHANGING; a non-zero answer
// keeps it) and told after (TVN_SELCHANGED), for the user's changes and for
// TVM_SELECTITEM alike.
#pragma once

#include "platform/ui/Controls.h"

#include <string>

// Only declared here, so code using this header can pass a handle around but not dereference it.
struct TreeItemTag;
using HTREEITEM = TreeItemTag*;
// A reinterpret_cast cannot appear in a constant expression, hence inline const and not constexpr.
// The three are marker values, not items, and must not be followed as pointers.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(-0x0FFFF);
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(-0x0FFFE);

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

constexpr UINT TVM_DELETEITEM = 0x1101;
constexpr UINT TVM_EXPAND = 0x1102;
constexpr UINT TVM_GETCOUNT = 0x1105;
constexpr UINT TVM_GETNEXTITEM = 0x110A;
constexpr UINT TVM_SELECTITEM = 0x110B;
constexpr UINT TVM_INSERTITEMW = 0x1132;
constexpr UINT TVM_GETITEMW = 0x113E;
constexpr UINT TVM_SETITEMW = 0x113F;

// Plain codes, not bits: TVGN_NEXT | TVGN_PREVIOUS gives 3, which is TVGN_PARENT.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// Bits to be combined in a mask: TVIF_HANDLE | TVIF_PARAM gives 0x0014.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_HANDLE = 0x0010;

// Negative codes wrap in the unsigned type: with a 32-bit UINT, -450 becomes 4294966846.
constexpr UINT TVN_SELCHANGINGW = static_cast<UINT>(-450);
constexpr UINT TVN_SELCHANGEDW = static_cast<UINT>(-451);
// The user starts dragging an item with the left button (itemNew, ptDrag in client coordinates).
constexpr UINT TVN_BEGINDRAGW = static_cast<UINT>(-456);
// The plain names equal the W ones, so a switch cannot have a case for both.
constexpr UINT TVN_BEGINDRAG = TVN_BEGINDRAGW;
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGW;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDW;
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

struct TVITEMW {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    // A bare pointer: copying the struct shares the buffer, and the struct does not free it.
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};

struct TVINSERTSTRUCTW {
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = nullptr;
    TVITEMW item;
};

// TVN_SELCHANGING, TVN_SELCHANGED, TVN_BEGINDRAG: the items with their data (mask TVIF_HANDLE | TVIF_PARAM).
struct NMTREEVIEWW {
    // Must stay first, so that the NMHDR address arriving as lParam of WM_NOTIFY can be cast to
    // the whole structure.
    NMHDR hdr;
    UINT action = TVC_UNKNOWN;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag{0, 0};
};

// Adds no data members to CWnd, so the object itself caches nothing about the items.
class CTreeCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HTREEITEM InsertItem(const std::wstring& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    bool DeleteItem(HTREEITEM item);
    std::wstring GetItemText(HTREEITEM item);
    bool SetItemData(HTREEITEM item, LPARAM data);
    LPARAM GetItemData(HTREEITEM item);
    bool Expand(HTREEITEM item, UINT code);
    bool SelectItem(HTREEITEM item);
    HTREEITEM GetNextItem(HTREEITEM item, UINT code);
    HTREEITEM GetRootItem() { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() { return GetNextItem(nullptr, TVGN_CARET); }
    // Sending without a live window returns 0, so 0 does not tell an empty tree from a missing
    // one.
    UINT GetCount() { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
};

namespace platform::ui {
// Each window's record keeps a pointer to its class, so the returned object must outlive the
// windows made from it.
const WindowClass& TreeViewClass();
}
