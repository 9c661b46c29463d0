// Property sheets: a tab control over pages made from child dialog
// templates. A page's window is made the first time it becomes active; the
// page being left is asked first (PSN_KILLACTIVE) and may refuse. A modal
// sheet adds OK, Cancel and Apply (enabled while a page is marked modified);
// a modeless sheet is a child window without buttons, driven by its owner.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

#include <string>
#include <vector>

constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
constexpr UINT PSN_RESET = static_cast<UINT>(-203);
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
// The sheet's tab control and the Apply button.
constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;
constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;

// PSN_ notifications, sent by the sheet to a page (hwndFrom: the sheet).
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    // The template must be a child dialog (style WS_CHILD); its caption is the tab text.
    explicit CPropertyPage(UINT templateId);
    // For dialog templates that pass a parent along: a page's parent is always its sheet.
    CPropertyPage(UINT templateId, CWnd*) : CPropertyPage(templateId) {}
    CPropertySheet* GetSheet() const { return sheet; }
    // Marks the page changed; the sheet's Apply follows the pages' marks.
    void SetModified(bool changed = true);
    bool IsModified() const { return modified; }
    std::wstring GetTemplateCaption() const;

    // PSN_SETACTIVE: false keeps the page from being shown.
    virtual bool OnSetActive() { return true; }
    // PSN_KILLACTIVE: the data exchange from the controls; false keeps the page.
    virtual bool OnKillActive() { return UpdateData(true); }
    // PSN_APPLY: false keeps the sheet open on this page.
    virtual bool OnApply();
    // PSN_RESET: the sheet is cancelled.
    virtual void OnReset() {}

protected:
    // Enter and Esc belong to the sheet, not to a page.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CPropertySheet;
    CPropertySheet* sheet = nullptr;
    bool modified = false;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(const std::wstring& caption = {}, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    int GetActiveIndex() const { return active; }
    CPropertyPage* GetActivePage() const { return GetPage(active); }
    // Leaves the active page (which may refuse: false) and shows the page,
    // making its window on first use.
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    CTabCtrl* GetTabControl() const;
    // Tabs on one row always; kept for callers that switch stacking off.
    void EnableStackedTabs(bool) {}

    // A modeless sheet as a window of `parent` (a child with WS_CHILD).
    bool Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
    // A modal sheet with OK, Cancel and Apply; IDOK or IDCANCEL.
    INT_PTR DoModal();
    // The active page's kill-active, then PSN_APPLY to every page that has a
    // window; false when a page refuses (it becomes active).
    bool Apply();
    // Re-evaluates the Apply button of a modal sheet.
    void UpdateApplyNow();

    struct Header {
        DWORD dwFlags = 0;
    } m_psh;

    // The rectangle of the page area in the sheet's client coordinates: 7
    // pixels inside the tab control's frame, below its tab row. Pages follow
    // the tab control wherever it is placed (also hidden).
    RECT GetPageRect() const;
    // Pixels around the tab control within the sheet, and around the pages within it.
    static constexpr int kMargin = 7;

protected:
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnEraseBkgnd(CDC* dc) override;

private:
    bool CreatePageWindow(CPropertyPage* page);
    bool Switch(int index);
    LRESULT NotifyPage(CPropertyPage* page, UINT code);
    SIZE LargestPage() const;
    void PlacePage(CPropertyPage* page);

    std::wstring caption;
    CWnd* parentWnd;
    UINT startPage;
    std::vector<CPropertyPage*> pages;
    int active = -1;
    CTabCtrl tab;
    class SheetFrame* frame = nullptr; // the modal dialog around the sheet, while it runs
};
