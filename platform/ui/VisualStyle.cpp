#include "platform/ui/VisualStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

DWORD g_flags = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;
// The desktop's style, noted before the first switch so that it can come back.
QString g_desktopStyle;

bool Themed() { return (g_flags & STAP_ALLOW_CONTROLS) != 0; }

// The control with the focus shows it, whatever gave it the focus: the
// styles draw the focus frame only in a window marked as moved through by
// keys, which Qt marks for its own Tab handling alone (the layer moves the
// focus itself) and unmarks when the window hides.
class FocusCues : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn && watched->isWidgetType())
            static_cast<QWidget*>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }
};

void ShowFocusCues()
{
    static QPointer<FocusCues> cues;
    if (!cues) {
        cues = new FocusCues;
        cues->setParent(QApplication::instance());
        QApplication::instance()->installEventFilter(cues);
    }
}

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
    ShowFocusCues();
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
