#include "platform/ui/WaitCursor.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QCursor>

namespace platform::ui {

// Qt keeps a stack of override cursors, which makes the nesting.
void BeginWaitCursor()
{
    EnsureApplication();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWaitCursor() { QApplication::restoreOverrideCursor(); }

StandardCursor ShownCursor(HWND window)
{
    // An override cursor stands over every window; this layer sets none but
    // the wait cursor.
    if (QApplication::overrideCursor())
        return StandardCursor::Wait;
    const WindowRecord* record = Lookup(window);
    return record && record->cursor ? *record->cursor : StandardCursor::Arrow;
}

} // namespace platform::ui
