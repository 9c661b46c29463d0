// A dialog template's controls made by the window layer in a shown window,
// as a dialog shows them: labels settle their wrapping when sized, up-downs
// stand beside their edits.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"

#include <QList>
#include <QWidget>

namespace fitting_test {

struct ShownTemplate {
    explicit ShownTemplate(const platform::ui::DialogTemplate& t)
    {
        if (!window.Create(nullptr, RECT{0, 0, 800, 600}))
            return;
        platform::ui::CreateTemplateControls(window.GetSafeHwnd(), t);
        window.ShowWindow(true);
        platform::ui::PumpEvents();
        made = window.GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        shown = true;
    }
    ~ShownTemplate()
    {
        if (shown)
            window.DestroyWindow();
    }
    CWnd window;
    QList<QWidget*> made;
    bool shown = false;
};

} // namespace fitting_test
