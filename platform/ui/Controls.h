// Controls: a window class per Qt control whose default procedure is the
// control's own Qt handling plus its control messages, and thin objects that
// send those messages. Notifications go to the parent exactly when the
// Windows controls send them: after the user's changes, and after those
// changes by code that the controls report (EN_CHANGE after WM_SETTEXT), never
// after the others (BM_SETCHECK, CB_SETCURSEL, LB_SETCURSEL, TBM_SETPOS, UDM_SETPOS32).
#pragma once

#include "platform/ui/Window.h"

#include <string>

namespace platform::ui {
// A forward declaration is enough here because the lookup below returns just a pointer; code that
// uses its members needs the full definition.
class WindowClass;
// The class behind a template class name ("Button", "Edit", "msctls_updown32"...); null when unknown.
const WindowClass* FindControlClass(const std::string& name);
} // namespace platform::ui

// Static.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_OWNERDRAW = 0x000D;
// The low five bits hold one type as a number, not as separate flags, so mask first and then
// compare. A style of 0x020D masks to 0x0D, SS_OWNERDRAW; testing it with & SS_CENTER would also
// succeed, since 0x0D has bit 0 set.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

// Owner drawing (WM_DRAWITEM).
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
// Unlike the Win32 struct, hDC is a CDC object pointer rather than a handle, so a WM_DRAWITEM
// handler can draw through it directly. The defaults describe a full repaint with no state bits
// and an empty rectangle, so the sender has to fill in the control, context and bounds.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    CDC* hDC = nullptr; // the control's paint context
    RECT rcItem{0, 0, 0, 0};
    UINT_PTR itemData = 0;
};

// Buttons.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
// In Win32 the auto styles change their own check state on a click, while the plain ones just
// notify and leave the parent to call SetCheck.
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
// Button types are numbers within these four bits. BS_AUTORADIOBUTTON is 9, which shares bit 0
// with BS_DEFPUSHBUTTON, so compare style & BS_TYPEMASK with ==.
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
// Notification codes have meaning just within one control class: 0 is also STN_CLICKED, and 1 is
// STN_DBLCLK, CBN_SELCHANGE and LBN_SELCHANGE. A parent has to identify the sending control before
// it reads the code.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Marks a valid DM_GETDEFID answer: the high word holds this value and the low word the button id,
// so id 1 comes back as 0x534B0001. Checking the high word tells a real id from a reply of 0.
constexpr WORD DC_HASDEFID = 0x534B;

// Edit.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// This is a second name for the same number, so a switch that lists both as cases does not
// compile.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
// In Win32 EN_UPDATE comes before the altered text is drawn and EN_CHANGE after it, although the
// numbers run the other way.
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

// Combo box.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Equals CBS_SIMPLE | CBS_DROPDOWN, so the kind must be compared as a two-bit number: (style & 3)
// == 3. A test for the CBS_DROPDOWN bit alone also accepts a drop-down list.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;

// List box.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr LRESULT LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SETFOCUS = 4;
// The focus codes differ from the combo box ones: 4 is CBN_KILLFOCUS but LBN_SETFOCUS, so handlers
// for the two controls cannot share constants.
constexpr UINT LBN_KILLFOCUS = 5;

// Slider (trackbar); it reports through WM_HSCROLL/WM_VSCROLL with these codes.
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_NOTICKS = 0x0010;
// Messages from WM_USER up are private to each window class, and the numbers overlap. WM_USER + 5
// is TBM_SETPOS to a slider but PBM_STEPIT to a progress bar, and WM_USER itself is also
// DM_GETDEFID. Sending one to the wrong class can change its state instead of failing.
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
// In Win32 this code and TB_THUMBTRACK carry the position in the high word of the scroll message's
// wParam; for the other codes the handler asks with TBM_GETPOS.
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;

// Progress bar.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;

// Up-down: the layer's own control, with a buddy window.
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
// The code is negative in Win32 but is compared with an unsigned field, hence the cast: -722
// becomes 0xFFFFFD2E. The same applies to the TCN_ codes below.
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
// hdr must stay first, because a WM_NOTIFY handler receives an NMHDR pointer and casts it to this
// type once the code is UDN_DELTAPOS. In Win32 iPos is the position before the change and iDelta
// the proposed step, which the parent can refuse by returning nonzero.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

// The objects. Each only sends messages, so a pointer of its type to any
// window of its class works, as with the objects GetDlgItem gives.
class CStatic : public CWnd {
public:
    bool Create(const std::wstring& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// None of the control classes here declares a data member, and pointers of these types to plain
// window objects depend on that. State has to live in the window and be reached by messages; a
// field added here would lie outside such an object.
class CButton : public CWnd {
public:
    bool Create(const std::wstring& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    // Sends no BN_CLICKED, so a caller whose logic sits in the click handler must run it
    // separately. Click() is the route that acts like a user's press.
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    void Click() { SendMessage(BM_CLICK); }
};

class CEdit : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Start and end travel in separate parameters, so neither is cut to 16 bits. By the Win32
    // convention (0, -1) selects the whole text and a start of -1 removes the selection.
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void GetSel(int& start, int& end);
    // The 1 makes the replacement undoable. The text goes as a null-terminated pointer, so an
    // embedded null ends it early.
    void ReplaceSel(const std::wstring& text) { SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text.c_str())); }
    void SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max); }
    UINT GetLimitText() { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    bool GetModify() { return SendMessage(EM_GETMODIFY) != 0; }
    void SetModify(bool modified = true) { SendMessage(EM_SETMODIFY, modified ? 1 : 0); }
    // The result tells whether the message succeeded, not whether the edit was read-only before.
    bool SetReadOnly(bool readOnly = true) { return SendMessage(EM_SETREADONLY, readOnly ? 1 : 0) != 0; }
};

class CComboBox : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // With CBS_SORT the new item may land anywhere, so use the returned index for SetItemData.
    // Adding "apple" to a sorted list holding just "banana" returns 0, not 1.
    int AddString(const std::wstring& s)
    {
        return Int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
    }
    // In Win32 an index of -1 appends, and the item stays where it is put even with CBS_SORT.
    int InsertString(int i, const std::wstring& s)
    {
        return Int(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.c_str())));
    }
    // Later items move down by one, so a loop that deletes several should run from the highest
    // index. In Win32 the result is the number of items left.
    int DeleteString(int i) { return Int(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() { return Int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() { return Int(SendMessage(CB_GETCURSEL)); }
    // Passing -1 clears the selection, and Win32 then returns CB_ERR although the call worked.
    int SetCurSel(int i) { return Int(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
    std::wstring GetLBText(int i);
    // In Win32 the search begins after start and wraps round: 2 looks at item 3 first, and -1
    // covers the list from the top.
    int FindStringExact(int start, const std::wstring& s)
    {
        return Int(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s.c_str())));
    }
    int SetItemData(int i, DWORD_PTR data)
    {
        return Int(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(data)));
    }
    // A bad index yields CB_ERR converted to an unsigned value with every bit set, which cannot be
    // told from a stored -1. The result skips Int() because narrowing would cut a pointer on
    // 64-bit builds.
    DWORD_PTR GetItemData(int i) { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }

private:
    // Narrows counts and indices from the pointer-sized result; CB_ERR stays -1.
    static int Int(LRESULT r) { return static_cast<int>(r); }
};

class CListBox : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const std::wstring& s)
    {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
    }
    int DeleteString(int i) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // In Win32 this works for single-selection lists; with LBS_MULTIPLESEL or LBS_EXTENDEDSEL,
    // send LB_SETSEL instead.
    int SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
    std::wstring GetText(int i);
};

class CSliderCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetPos() { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // The 1 asks for a redraw. No scroll message reaches the parent, so anything that follows the
    // slider must be updated by the caller.
    void SetPos(int pos) { SendMessage(TBM_SETPOS, 1, pos); }
    // Both limits are packed into one lParam, 16 bits each, so larger values need SetRangeMin and
    // SetRangeMax: a maximum of 70000 would be packed as 4464.
    void SetRange(int min, int max, bool redraw = false) { SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(min, max)); }
    void SetRangeMin(int min) { SendMessage(TBM_SETRANGEMIN, 1, min); }
    void SetRangeMax(int max) { SendMessage(TBM_SETRANGEMAX, 1, max); }
    int GetRangeMin() { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    void SetPageSize(int size) { SendMessage(TBM_SETPAGESIZE, 0, size); }
    void SetLineSize(int size) { SendMessage(TBM_SETLINESIZE, 0, size); }
    // In Win32 the frequency matters just for sliders created with TBS_AUTOTICKS.
    void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
    // The thumb's rectangle at the current position, in client coordinates.
    void GetThumbRect(RECT* rect) { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
};

class CProgressCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // A negative minimum survives the unsigned wParam: -10 is sign-extended, and converting it
    // back to int gives -10 again.
    void SetRange32(int min, int max) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(min), max); }
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    // Moves by the amount given to SetStep and, in Win32, returns the position before the step.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
    void SetStep(int step) { SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step)); }
};

class CSpinButtonCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange32(int& lower, int& upper);
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    // Callers may omit error, so the definition has to accept a null pointer.
    int GetPos32(bool* error = nullptr);
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy();
};

// Tab control: the row of tabs and the display area below it, where the
// owner places its pages (TCM_ADJUSTRECT).
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_DELETEITEM = 0x1308;
constexpr UINT TCM_DELETEALLITEMS = 0x1309;
constexpr UINT TCM_GETITEMRECT = 0x130A;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_HITTEST = 0x130D;
constexpr UINT TCM_ADJUSTRECT = 0x1328;
constexpr UINT TCM_GETITEMW = 0x133C;
constexpr UINT TCM_SETITEMW = 0x133D;
constexpr UINT TCM_INSERTITEMW = 0x133E;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// In Win32 this arrives before the switch and a nonzero reply keeps the current tab; TCN_SELCHANGE
// follows once the new tab is selected.
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
// mask names the fields that count in a message, so a default object carries nothing until its
// TCIF_ bits are set. When text is read with TCM_GETITEMW, pszText must point to the caller's
// buffer and cchTextMax give its size in characters.
struct TCITEMW {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

constexpr UINT TCHT_NOWHERE = 0x0001;
// Combines the Win32 icon bit (2) and label bit (4), so test it with &; a hit on the label alone
// gives 4.
constexpr UINT TCHT_ONITEM = 0x0006;
struct TCHITTESTINFO {
    POINT pt{0, 0}; // client coordinates of the control
    UINT flags = 0;
};

class CTabCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertItem(int index, const std::wstring& text, LPARAM param = 0);
    bool DeleteItem(int index) { return SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index)) != 0; }
    bool DeleteAllItems() { return SendMessage(TCM_DELETEALLITEMS) != 0; }
    int GetItemCount() { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Win32 sends no TCN_SELCHANGE for this, so the owner must switch its visible page itself. The
    // result is the previously selected index, or -1.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    // Rewrites rect in place. With larger false a window rectangle becomes the display area for
    // pages; with true a display area becomes the window rectangle needed to hold it.
    void AdjustRect(bool larger, RECT* rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
    std::wstring GetItemText(int index);
    LPARAM GetItemData(int index);
    // The tab under a point of the control's client area; -1 for none.
    int HitTest(POINT point);
};
