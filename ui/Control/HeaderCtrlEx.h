// The header of a report list that shows the whole title of a column too
// narrow for it in a tool tip laid over the cut title.
#pragma once

#include "platform/ui/Header.h"
#include "platform/ui/ToolTip.h"

#include <string>
#include <vector>

namespace Control {

class CHeaderCtrlEx : public CHeaderCtrl {
public:
    // Rebuilds the tools from the items' titles and widths; false when the
    // title of an item could not be read (that item gets no tool).
    bool UpdateToolTips();
    // The space a title needs beside its text, and where the tip's text sits relative to the item.
    int GetTextMargin();
    POINT GetTipOffset();
    // The full title the tip shows at a point of the header, empty where no title is cut.
    std::wstring GetToolText(POINT point) const;
    const CToolTipCtrl& GetToolTip() const { return toolTip; }

protected:
    void PreSubclassWindow() override;
    bool PreTranslateMessage(MSG* msg) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    RECT TitleOnScreen(UINT_PTR id);

    // One tool per item whose title is cut: id = item index + 1.
    struct Tool {
        UINT_PTR id;
        RECT rect;
        std::wstring text;
    };
    std::vector<Tool> tools;
    CToolTipCtrl toolTip;
    POINT lastPoint{-1, -1};
    UINT_PTR shownTool = 0;
};

} // namespace Control
