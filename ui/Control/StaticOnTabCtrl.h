// A label over a tab control's page. The tab page's background shows
// through a static of the layer (a Qt label fills no background of its
// own), so the label blends with the page without themed drawing, which
// this system has none of; it paints as a plain static.
#pragma once

#include "platform/ui/Controls.h"

namespace Control {

class CStaticOnTabCtrl : public CStatic {
public:
    // The tab control under the label (not owned); null paints a plain static.
    void SetTabCtrl(CWnd* tabCtrl) { tab = tabCtrl; }
    CWnd* GetTabCtrl() const { return tab; }

protected:
    void OnPaint() override;

private:
    CWnd* tab = nullptr;
};

} // namespace Control
