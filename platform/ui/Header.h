// The header control of a report list: its items are the list's column
// titles. The list makes it as its child (LVM_GETHEADER); it tells the list
// when the user has finished dragging a divider (HDN_ENDTRACKW).
#pragma once

#include "platform/ui/Controls.h"

constexpr UINT HDM_GETITEMCOUNT = 0x1200;
constexpr UINT HDM_HITTEST = 0x1206;
constexpr UINT HDM_GETITEMRECT = 0x1207;
constexpr UINT HDM_GETITEMW = 0x120B;
constexpr UINT HDM_GETBITMAPMARGIN = 0x1215;

constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr int HDF_LEFT = 0;
constexpr int HDF_RIGHT = 1;
constexpr int HDF_CENTER = 2;

constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;

constexpr UINT HDN_ENDTRACKA = static_cast<UINT>(-307);
constexpr UINT HDN_ENDTRACKW = static_cast<UINT>(-327);

struct HDITEMW {
    UINT mask = 0;
    int cxy = 0;
    wchar_t* pszText = nullptr;
    void* hbm = nullptr;
    int cchTextMax = 0;
    int fmt = HDF_LEFT;
    LPARAM lParam = 0;
};

struct HDHITTESTINFO {
    POINT pt{0, 0}; // header client coordinates
    UINT flags = 0;
    int iItem = -1;
};

// HDN_ENDTRACKW: the item and its new width (mask HDI_WIDTH).
struct NMHEADERW {
    NMHDR hdr;
    int iItem = -1;
    int iButton = 0;
    HDITEMW* pitem = nullptr;
};

class CHeaderCtrl : public CWnd {
public:
    int GetItemCount() { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    bool GetItemRect(int index, RECT* rect)
    {
        return SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
    }
    bool GetItem(int index, HDITEMW* item)
    {
        return SendMessage(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)) != 0;
    }
    // The item under a point of the header's client area, or -1.
    int HitTest(POINT point);
};

namespace platform::ui {
// The class of a list's header; its widget is the list's own header view.
const WindowClass& HeaderClass();
} // namespace platform::ui
