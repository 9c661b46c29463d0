// Windows with message handlers on Qt 6 Widgets.
//
// A CWnd owns one QWidget (its "host"). Qt events become messages that are
// dispatched to the CWnd: first PreTranslateMessage of the target and its
// ancestors, then WindowProc, which calls the virtual On... handlers; a
// handler that does not override falls back to Default(), the default
// handling of the message. Each window keeps a backing QImage of its client
// size, which is "the screen": paint and client device contexts draw into it
// and the host shows it on the next repaint.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/ui/Gdi.h"

#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;
class CWnd;

using HWND = CWnd*;
// A drop of files (see DropFiles.h).
struct DropHandle;
using HDROP = DropHandle*;

// Messages (the numbers the system's code expects).
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Key state flags of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

constexpr UINT HTCLIENT = 1;
constexpr UINT TME_LEAVE = 0x0002;
constexpr UINT SIZE_RESTORED = 0;
constexpr int WHEEL_DELTA = 120;

// Timers shorter than this are raised to it, so a 0 ms timer never spins.
constexpr UINT USER_TIMER_MINIMUM = 10;

inline LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(static_cast<std::int32_t>((static_cast<std::uint32_t>(hi & 0xFFFF) << 16) |
                                                         static_cast<std::uint32_t>(lo & 0xFFFF)));
}
inline int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
inline int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }
inline int LOWORD(std::uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
inline int HIWORD(std::uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
inline short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<short>((w >> 16) & 0xFFFF); }
inline UINT GET_KEYSTATE_WPARAM(WPARAM w) { return static_cast<UINT>(w & 0xFFFF); }

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{0, 0}; // screen position of the mouse when the message was made
};

// The header of WM_NOTIFY; lParam points at it (or at a record that starts with it).
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// Standard pointer shapes.
enum class StandardCursor { Arrow, Hand, Cross, SizeAll, SizeWE, SizeNS, No, Wait, IBeam };
using HCURSOR = const StandardCursor*;
HCURSOR LoadStandardCursor(StandardCursor which);
// Sets the pointer of the window whose mouse message is being handled (or
// of the window holding the capture). Returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A top-level window (parent null) or a child at rect in the parent's client coordinates.
    bool Create(CWnd* parent, const RECT& rect, UINT id = 0, const std::wstring& title = {});
    void DestroyWindow();
    HWND GetSafeHwnd() const { return widget ? const_cast<CWnd*>(this) : nullptr; }
    static CWnd* FromHandle(HWND h) { return h; }
    // The window whose host is this widget, or null for any other widget.
    static CWnd* FromWidget(QWidget* w);
    QWidget* GetWidget() const { return widget; }
    CWnd* GetParent() const { return parent; }
    UINT GetDlgCtrlID() const { return ctrlId; }
    CWnd* GetDlgItem(UINT id) const;
    // Takes over the window of another object (a placeholder control made from
    // a template): its widget, id, size, backing image and timers now belong to
    // this object and its handlers; the other object is left without a window.
    bool SubclassWindow(CWnd* existing);
    bool SubclassDlgItem(UINT id, CWnd* parentWnd);

    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* p) const;
    void ScreenToClient(POINT* p) const;
    void MoveWindow(const RECT& rect, bool repaint = true);
    void ShowWindow(bool show);

    // Invalidation and painting as in GDI: Invalidate marks the client area
    // for WM_PAINT (erase first when asked); UpdateWindow sends it at once.
    void Invalidate(bool erase = true);
    void InvalidateRect(const RECT* rect, bool erase = true);
    void UpdateWindow();

    // Messages. SendMessage dispatches at once on the calling (UI) thread;
    // PostMessage may be called from any thread and is dispatched later on
    // the UI thread, or dropped when the window is gone by then.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Timers with caller-chosen ids: setting an id again restarts it with the
    // new period; 0 ms is raised to USER_TIMER_MINIMUM.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    bool KillTimer(UINT_PTR id);
    bool HasTimer(UINT_PTR id) const;
    UINT GetTimerInterval(UINT_PTR id) const;

    // Mouse capture: while held, this window gets the mouse messages.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static bool ReleaseCapture();
    // Asks for one WM_MOUSELEAVE when the mouse next leaves the window.
    bool TrackMouseLeave();
    bool IsTrackingMouseLeave() const { return trackLeave; }
    // The pointer shape last set for this window.
    HCURSOR GetWindowCursor() const { return cursor; }

    // The backing image ("the screen" of this window).
    QImage& GetBackingImage() { return backing; }

    // Dispatch of one message as if it came from the system, pre-translation included.
    LRESULT DispatchFromSystem(MSG& msg);

    // The default handling of the message being handled.
    LRESULT Default();

protected:
    virtual bool PreTranslateMessage(MSG* msg);
    // Called once the window of SubclassWindow belongs to this object.
    virtual void PreSubclassWindow() {}
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    virtual void OnPaint();
    virtual bool OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    // point in screen coordinates, as the system delivers it.
    virtual bool OnMouseWheel(UINT flags, short delta, POINT point);
    virtual void OnMouseLeave();
    virtual void OnCaptureChanged(CWnd* newCapture);
    virtual bool OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnDestroy();
    // The layer releases the drop when the handler has not (DragFinish).
    virtual void OnDropFiles(HDROP drop);

private:
    friend class CPaintDC;
    friend class CClientDC;
    friend class WindowHost;
    friend struct WindowAccess;

    void ResizeBacking(int cx, int cy);
    void OnHostDestroyed();
    void FlushToScreen();
    void RunPaint();

    QWidget* widget = nullptr;
    CWnd* parent = nullptr;
    UINT ctrlId = 0;
    QImage backing;
    RECT invalid{0, 0, 0, 0};
    bool eraseNeeded = false;
    bool trackLeave = false;
    HCURSOR cursor = nullptr;
    struct TimerSet;
    std::unique_ptr<TimerSet> timers;
    MSG current{};
    bool inPaint = false;
    RECT paintRect{0, 0, 0, 0};
};

// Posts to a window from any thread; false when the window no longer exists.
bool PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Context of a paint message: clipped to the update rectangle; ends the paint when destroyed.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    RECT m_ps_rcPaint{0, 0, 0, 0};

private:
    CWnd* wnd;
};

// Context that draws into the window at once, outside a paint message; what
// it draws is shown on the next repaint of the host.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    void OnDrawn() override { drawn = true; }

private:
    CWnd* wnd;
    bool drawn = false;
};

namespace platform::ui {

// Creates the application object once (offscreen when no display is set and
// none is asked for) and puts numbers back into the "C" locale, which
// QApplication changes to the user's.
void EnsureApplication();
void RestoreCNumericLocale();

// Runs the event loop until done() is true or timeoutMs pass; true when done.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
// Processes pending events once.
void PumpEvents();

// The MK_ key-state flags of mouse messages for these buttons and keys.
UINT MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// printf into a std::string in the "C" locale, whatever the process locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::wstring FormatCW(const char* format, ...) __attribute__((format(printf, 1, 2)));
// strtod in the "C" locale; false when the text is not a whole number.
bool ParseDoubleC(const std::string& text, double& value);

// Checks that a format taken from a replaceable string table has exactly
// the conversions expected, in order, given as their letters ("s", "d",
// "g"...); "%%" is not a conversion. Flags, width and precision are allowed;
// '*' and '%n' are not.
bool FormatMatches(const std::string& format, const std::string& expected);
inline const std::string& CheckedFormat(const std::string& candidate, const std::string& expected,
                                        const std::string& fallback)
{
    return FormatMatches(candidate, expected) ? candidate : fallback;
}

} // namespace platform::ui
