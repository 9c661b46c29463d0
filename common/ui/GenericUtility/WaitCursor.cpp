#include "common/ui/GenericUtility/WaitCursor.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCursor>

namespace GenericUtility {

namespace {

void Begin()
{
    platform::ui::EnsureApplication();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void End() { QApplication::restoreOverrideCursor(); }

} // namespace

void InstallWaitCursor() { CWaitCursorGuard::SetHooks(&Begin, &End); }

} // namespace GenericUtility
