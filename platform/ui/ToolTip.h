// A tool-tip control of the layer's own: one popup per control, a text asked
// for from the owner window through WM_NOTIFY (TTN_GETDISPINFOW), delays,
// colours, relay of mouse messages, activation.
#pragma once

#include "platform/ui/Window.h"

#include <QLabel>
#include <QPointer>
#include <string>

#include <QTimer>

#include <optional>

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTN_GETDISPINFOW = static_cast<UINT>(-530);
constexpr UINT TTDT_AUTOMATIC = 0;
constexpr UINT TTDT_RESHOW = 1;
constexpr UINT TTDT_AUTOPOP = 2;
constexpr UINT TTDT_INITIAL = 3;

// Asked of a control by the tips of the dialog it sits in, lParam the point in
// the control's client coordinates: nonzero where the control shows a tip of
// its own (a list's label tip over a cut cell), so that the dialog's stands
// back there. Controls without tips of their own answer 0.
constexpr UINT WM_HASOWNTIPAT = 0x037E;

// Marks a tool whose text is asked for when it is shown.
inline wchar_t* const LPSTR_TEXTCALLBACKW = reinterpret_cast<wchar_t*>(static_cast<std::intptr_t>(-1));

struct TOOLINFOW {
    UINT cbSize = 72;
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect{0, 0, 0, 0};
    void* hinst = nullptr;
    wchar_t* lpszText = nullptr;
    LPARAM lParam = 0;
};

struct NMTTDISPINFOW {
    NMHDR hdr;
    wchar_t* lpszText = nullptr;
    wchar_t szText[80] = {};
    void* hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

class CToolTipCtrl {
public:
    CToolTipCtrl();
    ~CToolTipCtrl();
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    bool Create(CWnd* owner);
    void DestroyWindow();
    bool GetSafeHwnd() const { return popup != nullptr; }

    void Activate(bool on);
    bool IsActive() const { return active; }
    void SetMaxTipWidth(int width) { maxWidth = width; }
    void SetDelayTime(UINT which, int ms);
    int GetDelayTime(UINT which) const;
    void SetTipTextColor(COLORREF c);
    void SetTipBkColor(COLORREF c);
    COLORREF GetTipTextColor() const { return textColor; }

    // One tool per control is enough for the graphs; adding a tool with the
    // same window and id replaces it.
    bool AddTool(const TOOLINFOW& info);
    bool GetToolInfo(TOOLINFOW& info) const;
    bool SetToolInfo(const TOOLINFOW& info);

    // Mouse messages of the tool's window, passed on by its PreTranslateMessage.
    void RelayEvent(const MSG* msg);
    // Asks for the text again and shows it when the tip is up.
    void Update();
    // Takes a shown tip down (and one waiting to show) until the next move
    // over its tool.
    void Pop() { Hide(); }
    // An in-place tip over a cut text (screen coordinates): the whole text in
    // the owner's font starts where the cut one does, centred on its line, and
    // stays there while the pointer moves. Without one the tip shows below the
    // pointer and follows it.
    void SetInPlaceText(std::optional<RECT> screen);

    bool IsShown() const { return shown; }
    const std::wstring& GetShownText() const { return text; }
    // How many times the text was asked for.
    int GetTextRequests() const { return requests; }

private:
    void KeepTool(const TOOLINFOW& info);
    void Show(POINT screen);
    void Place(POINT pointer);
    void PlaceOver(const RECT& text);
    void Hide();
    bool RequestText();

    CWnd* owner = nullptr;
    QPointer<QLabel> popup; // cleared by Qt when the owner's widget takes it along
    QPointer<QTimer> initialTimer;
    QPointer<QTimer> popTimer;
    TOOLINFOW tool{};
    std::wstring toolText; // the tool's own copy of a text given by pointer
    bool hasTool = false;
    bool active = true;
    bool shown = false;
    int maxWidth = -1;
    int delayInitial = 500, delayReshow = 100, delayAutopop = 5000;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xE1FFFF;
    std::wstring text;
    POINT lastScreen{0, 0};
    std::optional<RECT> inPlace;
    int requests = 0;
};

namespace platform::ui {

// Takes down every tip of the program: a modal run that starts asks the
// person something, and a tip of the window beneath (the pointer still on a
// control when a key opened a box) must not stand beside it.
void PopToolTips();

} // namespace platform::ui
