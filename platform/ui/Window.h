// Windows with message handlers on Qt 6 Widgets.
//
// A window is a record the layer owns (named by an HWND) with one QWidget:
// a painted host or a Qt control. A CWnd is attached to it; Qt events become
// messages dispatched to that object: first PreTranslateMessage of the
// target, its ancestors and its owner, then WindowProc, which calls the
// virtual On... handlers; a handler that does not override falls back to
// Default(), the window class's handling of the message. A painted window
// keeps a backing QImage of its client size, which is "the screen": paint and
// client device contexts draw into it and the host shows it on the next repaint.
#pragma once

#include "platform/core/Numbers.h"
#include "platform/core/WinTypes.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Messages.h"

#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;
class CWnd;

// A window handle: names a record the layer owns, never an object of the
// system's code. Handles are not reused, so a stale one is simply not found.
struct HWND__;
using HWND = HWND__*;
// A drop of files (see DropFiles.h).
struct DropHandle;
using HDROP = DropHandle*;

// Timers shorter than this are raised to it, so a 0 ms timer never spins.
constexpr UINT USER_TIMER_MINIMUM = 10;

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

namespace platform::ui {
struct WindowRecord;
class WindowClass;
} // namespace platform::ui

// A window object of the system's code. It is attached to a window record
// (its HWND) and receives that window's messages; more than one object may
// refer to the same window (a control taken from GetDlgItem stays usable
// after another object subclasses it), and only the attached one handles
// messages and destroys the window when it is deleted.
class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A top-level window (parent null) or a child at rect in the parent's client coordinates.
    bool Create(CWnd* parent, const RECT& rect, UINT id = 0, const std::wstring& title = {}, DWORD style = 0);
    // Sends WM_DESTROY, destroys the children, sends WM_NCDESTROY, and then
    // deletes the widget (after the event being handled, when called from one).
    void DestroyWindow();
    HWND GetSafeHwnd() const;
    // The object attached to a window; the layer makes a plain one when none is.
    static CWnd* FromHandle(HWND h);
    // The window whose widget this is (a host, a control or a frame), or null for any other widget.
    static CWnd* FromWidget(QWidget* w);
    QWidget* GetWidget() const;
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    UINT GetDlgCtrlID() const;
    CWnd* GetDlgItem(UINT id) const;
    // GW_CHILD: the first child (creation order, which is the top of the z-order); GW_HWNDNEXT: the next sibling.
    CWnd* GetWindow(UINT command) const;
    DWORD GetStyle() const;
    void ModifyStyle(DWORD remove, DWORD add);
    // Attaches this object to a window made elsewhere (a control made from a
    // template): from now on its handlers get the window's messages; other
    // objects referring to the window keep working on it.
    bool SubclassWindow(HWND hwnd);
    bool SubclassWindow(CWnd* existing) { return existing && SubclassWindow(existing->GetSafeHwnd()); }
    bool SubclassDlgItem(UINT id, CWnd* parentWnd);
    // Detaches this object; the window goes back to the object the layer made for it.
    HWND UnsubclassWindow();

    void GetClientRect(RECT* rect) const;
    // The frame's rectangle in screen coordinates (for a child, its outer rectangle).
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* p) const;
    void ScreenToClient(POINT* p) const;
    // Child: rect in the parent's client coordinates. Top-level: the frame's screen rectangle.
    void MoveWindow(const RECT& rect, bool repaint = true);
    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    // Input to a disabled window and its children is dropped by the layer;
    // a move over a disabled child goes to its nearest enabled ancestor.
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetFocus();
    static CWnd* GetFocus();
    void SetWindowText(const std::wstring& text);
    std::wstring GetWindowText() const;
    void SetFont(const CFont* font, bool redraw = true);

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
    LRESULT SendDlgItemMessage(UINT id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetDlgItemText(UINT id, const std::wstring& text);
    std::wstring GetDlgItemText(UINT id) const;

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
    bool IsTrackingMouseLeave() const;
    // The pointer shape last set for this window.
    HCURSOR GetWindowCursor() const;

    // The backing image ("the screen" of this window).
    QImage& GetBackingImage();

    // Dispatch of one message as if it came from the system, pre-translation included.
    LRESULT DispatchFromSystem(MSG& msg);

    // The default handling of the message being handled.
    LRESULT Default();

    // The window this object refers to (null before Create).
    HWND m_hWnd = nullptr;

protected:
    virtual bool PreTranslateMessage(MSG* msg);
    // Called once the window of SubclassWindow belongs to this object.
    virtual void PreSubclassWindow() {}
    // Called after WM_NCDESTROY, when the window is gone; an object that
    // deletes itself here is not touched again by the layer.
    virtual void PostNcDestroy() {}
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The window class's own handling: painted windows paint white and pass
    // wheel turns up; controls run their Qt handling and their messages.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // A notification this control sent to its parent, reflected back to it
    // first (WM_COMMAND, WM_NOTIFY, WM_HSCROLL/WM_VSCROLL, WM_DRAWITEM).
    // True when handled; the parent does not see it then.
    virtual bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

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
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    virtual void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
    virtual void OnClose();
    virtual void OnDestroy();
    // The layer releases the drop when the handler has not (DragFinish).
    virtual void OnDropFiles(HDROP drop);

    // Creates a window of a class other than the painted one (controls, frames).
    bool CreateOfClass(const platform::ui::WindowClass& cls, CWnd* parent, const RECT& rect, UINT id,
                       const std::wstring& text, DWORD style);

private:
    friend class CPaintDC;
    friend class CClientDC;
    friend struct platform::ui::WindowRecord;
    friend struct WindowAccess;

    platform::ui::WindowRecord* Rec() const;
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
// QApplication changes to the user's, and loads Qt's Japanese texts.
void EnsureApplication();
// EnsureApplication for a program's start. Where the display cannot be
// opened Qt would abort the process; instead failed is told Qt's reason (in
// the locale's encoding) and the process ends with exit code 1 through exit()
// at once, since nothing of Qt can run without its application: objects of
// static storage are destroyed as at any normal end.
void EnsureApplicationOrExit(void (*failed)(const char* reason));
void RestoreCNumericLocale();
// Loads Qt's own Japanese texts (qtbase_ja from Qt's translations folder)
// into the application; false when the catalogue is not installed.
bool InstallQtTranslations();

// Runs the event loop until done() is true or timeoutMs pass; true when done.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
// Processes pending events once.
void PumpEvents();
// Takes in the moves and sizes the window system made that the program has
// not seen yet (a window moved just before the program closes), and no input:
// what is saved of the windows then is where they are.
void TakeInWindowChanges();

// The MK_ key-state flags of mouse messages for these buttons and keys.
UINT MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// Numbers in the "C" locale, whatever the process locale.
using platform::FormatC;
using platform::ParseDoubleC;
std::wstring FormatCW(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
