#include "platform/ui/WaitCursor.h"

#include "platform/ui/Window.h"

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

} // namespace platform::ui
