/*
 * Checks that a text is a web or mail address and only then hands it to the installed opener
 * function, or to QDesktopServices when that function is empty.
 */
#include "platform/ui/Link.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

namespace platform::ui {

namespace {

DesktopOpener& Opener()
{
    static DesktopOpener opener;
    return opener;
}

} // namespace

bool IsDesktopLink(const std::wstring& text)
{
    if (text.empty() || std::any_of(text.begin(), text.end(), [](wchar_t c) { return c <= 0x20 || c == 0x7F; }))
        return false;
    const QUrl url(QString::fromStdWString(text), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool OpenWithDesktop(const std::wstring& text)
{
    if (!IsDesktopLink(text))
        return false;
    if (Opener())
        return Opener()(text);
    // Parsed in StrictMode like the check, so the address opened is the one that was checked.
    return QDesktopServices::openUrl(QUrl(QString::fromStdWString(text), QUrl::StrictMode));
}

DesktopOpener SetDesktopOpener(DesktopOpener opener)
{
    // The moved-from function has an unspecified value until the next line assigns it.
    DesktopOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

} // namespace platform::ui
