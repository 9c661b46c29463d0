// Dialogs made from templates: modal ones run a nested loop and disable
// their owner only; modeless ones are shown and hidden. Dialog units become
// pixels from the dialog font's own metrics, as the Windows dialog manager does.
#pragma once

#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"

#include <functional>
#include <string>

class QFont;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;
    // Marks the exchange failed (the control gets the focus); UpdateData then returns false.
    void Fail(UINT controlId);
    bool Failed() const { return failed; }

private:
    bool failed = false;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    // Runs the dialog in its own loop until EndDialog; returns its result, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    // A modeless dialog, shown when its template has WS_VISIBLE.
    bool Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    bool UpdateData(bool saveAndValidate = true);
    void SetDefID(UINT id) { SendMessage(DM_SETDEFID_, id); }
    UINT GetTemplateId() const { return templateId; }
    // A template made by code (message boxes) instead of one from the resources.
    void UseTemplate(const platform::ui::DialogTemplate* t) { ownTemplate = t; }
    bool IsModalRunning() const { return modalRunning; }

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr UINT DM_SETDEFID_ = WM_USER + 1;
    bool CreateFromTemplate(CWnd* owner, bool child);
    void FocusFirstControl();

    UINT templateId;
    const platform::ui::DialogTemplate* ownTemplate = nullptr;
    CWnd* parentWnd;
    bool modalRunning = false;
    bool focusFirst = false;
    bool ended = false;
    int result = 0;
    class QEventLoop* loop = nullptr;
};

// Data exchange between controls and variables.
void DDX_Text(CDataExchange* dx, int id, std::wstring& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, double& value); // "C" locale, %.15g when shown
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group that starts at id.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
// Attaches the object to the control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

UINT GetDlgItemInt(CWnd* dialog, int id, bool* translated = nullptr, bool isSigned = true);
void SetDlgItemInt(CWnd* dialog, int id, UINT value, bool isSigned = true);

namespace platform::ui {

// Horizontal base: average width of A-Z a-z; vertical base: the font's height.
struct BaseUnits {
    int x = 0;
    int y = 0;
};
BaseUnits DialogBaseUnits(const std::wstring& face, int pointSize);
// x·base/4 and y·base/8, rounded as MulDiv does.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits base);
// The font a template's face and size stand for here (one table maps the
// faces the templates name to installed ones), sized in pixels at 96 dpi.
QFont DialogFont(const std::wstring& face, int pointSize);
// Makes the controls of a template as children of window, placed in dialog
// units of the template's font and set in it. The id of the last default
// push button, 0 when there is none.
UINT CreateTemplateControls(HWND window, const DialogTemplate& t);

// Test seam: when set, each modal dialog calls it once its loop runs; the
// dialog is ended with IDCANCEL afterwards if the driver did not end it.
using DialogDriver = std::function<void(CDialog& dialog)>;
void SetDialogDriver(DialogDriver driver);

// Runs the program's main loop until the window is destroyed.
void RunMessageLoop(CWnd& mainWindow);

} // namespace platform::ui
