// The dialog bar: a strip of controls made from a dialog template, placed
// along its parent's top (or bottom) with the other control bars. The
// controls' command and notify messages are passed on to the parent when the
// bar itself does not handle them, so the parent reacts to a combo box on
// the bar as to one of its own; scroll messages stay with the bar.
//
// The bars of a window are found by walking its children (ControlBars), not
// by id: the tool bar and a dialog bar under it may both carry 0xE800, and
// GetDlgItem would give only the first.
#pragma once

#include "platform/ui/Window.h"

#include <vector>

// Alignment and border bits of a control bar's style; they are the bar's own,
// not window styles.
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_BORDER_3D = 0x00800000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

class CDialogBar : public CWnd {
public:
    // The bar of dialog template templateId (the program's resources) as a
    // child of parent, as high as the template and as wide as the parent;
    // style: WS_VISIBLE and the CBRS_ bits. False without such a template.
    bool Create(CWnd* parent, UINT templateId, DWORD style, UINT id);
    DWORD GetBarStyle() const { return barStyle; }

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    DWORD barStyle = 0;
};

// The control bars among the children of parent whose ids lie in
// first..last (tool bars, dialog bars, status bars), in creation order.
std::vector<CWnd*> ControlBars(CWnd* parent, UINT first = 0xE800, UINT last = 0xE8FF);
// Lays out the visible control bars of parent: the top ones stacked down
// from the top in creation order, the bottom ones up from the bottom, each
// the parent's width and its own height. The client area left between them
// goes to remaining when given.
void RepositionBars(CWnd* parent, UINT first = 0xE800, UINT last = 0xE8FF, RECT* remaining = nullptr);

namespace platform::ui {
const WindowClass& DialogBarClass();
} // namespace platform::ui
