#include "platform/ui/VisualStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

DWORD g_flags = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;
// The desktop's style, noted before the first switch so that it can come back.
QString g_desktopStyle;

bool Themed() { return (g_flags & STAP_ALLOW_CONTROLS) != 0; }

} // namespace

void SetThemeAppProperties(DWORD flags)
{
    g_flags = flags;
    platform::ui::ApplyThemeAppProperties();
}

DWORD GetThemeAppProperties() { return g_flags; }

bool IsAppThemed() { return Themed(); }

namespace platform::ui {

void ApplyThemeAppProperties()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QString current = QApplication::style()->name();
    if (g_desktopStyle.isEmpty())
        g_desktopStyle = current;
    const QString wanted = Themed() ? g_desktopStyle : QStringLiteral("windows");
    if (current.compare(wanted, Qt::CaseInsensitive) == 0)
        return;
    if (QStyle* style = QStyleFactory::create(wanted))
        QApplication::setStyle(style); // the application owns it from now on
}

} // namespace platform::ui
