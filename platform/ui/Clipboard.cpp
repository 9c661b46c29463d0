#include "platform/ui/Clipboard.h"

#include "platform/ui/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <optional>
#include <vector>

namespace {

struct ClipboardState {
    bool open = false;
    // What this opener has put since it emptied the clipboard; every put
    // republishes all of it, since QClipboard takes whole mime data sets.
    std::optional<QString> text;
    std::optional<QImage> image;
    // Blocks handed out by GetClipboardData, freed on close or empty.
    std::vector<HGLOBAL> lent;
};

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

// What this opener put and was lent goes when it closes or empties.
void Forget()
{
    for (HGLOBAL block : State().lent)
        GlobalFree(block);
    State().lent.clear();
    State().text.reset();
    State().image.reset();
}

void Publish()
{
    auto* data = new QMimeData;
    if (State().text)
        data->setText(*State().text);
    if (State().image)
        data->setImageData(*State().image);
    QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData* Current() { return QGuiApplication::clipboard()->mimeData(); }

} // namespace

bool OpenClipboard(CWnd*)
{
    platform::ui::EnsureApplication();
    if (State().open)
        return false;
    State().open = true;
    return true;
}

bool CloseClipboard()
{
    if (!State().open)
        return false;
    Forget();
    State().open = false;
    return true;
}

bool EmptyClipboard()
{
    if (!State().open)
        return false;
    Forget();
    QGuiApplication::clipboard()->clear();
    return true;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block)
{
    if (!State().open || format != CF_TEXT)
        return nullptr;
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes)
        return nullptr;
    // The text ends at the first NUL, or with the block when it has none.
    const std::size_t size = GlobalSize(block);
    const void* nul = std::memchr(bytes, '\0', size);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : size;
    State().text = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    GlobalUnlock(block);
    GlobalFree(block); // the clipboard owns it; its text is kept as a copy
    Publish();
    return block;
}

bool SetClipboardData(UINT format, CBitmap* bitmap)
{
    if (!State().open || format != CF_BITMAP || !bitmap || !bitmap->IsCreated())
        return false;
    State().image = bitmap->GetImage().convertToFormat(QImage::Format_RGB32);
    bitmap->DeleteObject();
    Publish();
    return true;
}

HGLOBAL GetClipboardData(UINT format)
{
    if (!State().open || format != CF_TEXT)
        return nullptr;
    const QMimeData* data = Current();
    if (!data || !data->hasText())
        return nullptr;
    const QByteArray utf8 = data->text().toUtf8();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(utf8.size()) + 1);
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1);
    GlobalUnlock(block);
    State().lent.push_back(block);
    return block;
}

bool GetClipboardBitmap(CBitmap& out)
{
    if (!State().open)
        return false;
    const QMimeData* data = Current();
    if (!data || !data->hasImage())
        return false;
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !out.CreateCompatibleBitmap(nullptr, image.width(), image.height()))
        return false;
    out.GetImage() = image;
    return true;
}

bool IsClipboardFormatAvailable(UINT format)
{
    platform::ui::EnsureApplication();
    const QMimeData* data = Current();
    if (!data)
        return false;
    return (format == CF_TEXT && data->hasText()) || (format == CF_BITMAP && data->hasImage());
}
