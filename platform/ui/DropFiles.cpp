/*
 * Turns a Qt drop of local file URLs into a WM_DROPFILES message and answers queries about its
 * handle. HandleFileDrag filters the names and, at the drop itself, passes them to
 * DeliverDroppedFiles, which allocates the handle, enters it in the Alive set, dispatches the
 * message and then finishes the handle. The query functions look a handle up in that set before
 * reading through it, so a handler has to copy what it needs before it returns.
 */
#include "platform/ui/DropFiles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <set>

struct DropHandle {
    std::vector<std::string> names;
    POINT point{0, 0};
};

namespace {

// Drops alive; drops happen on the UI thread only.
std::set<HDROP>& Alive()
{
    static std::set<HDROP> alive;
    return alive;
}

const DropHandle* Find(HDROP drop) { return drop && Alive().count(drop) ? drop : nullptr; }

std::wstring Wide(const std::string& utf8) { return QString::fromStdString(utf8).toStdWString(); }

} // namespace

void DragAcceptFiles(CWnd* wnd, bool accept)
{
    if (wnd && wnd->GetWidget())
        wnd->GetWidget()->setAcceptDrops(accept);
}

UINT DragQueryFile(HDROP drop, UINT index, wchar_t* buffer, UINT size)
{
    const DropHandle* d = Find(drop);
    if (!d)
        return 0;
    // Must come before the range check, which would turn this index away as too large.
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(d->names.size());
    if (index >= d->names.size())
        return 0;
    const std::wstring name = Wide(d->names[index]);
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // The NUL needs room too: a name of 5 characters fits a size of 6, while a size of 5 yields
    // the empty string.
    if (name.size() + 1 > size) {
        buffer[0] = L'\0';
        return 0;
    }
    std::wmemcpy(buffer, name.c_str(), name.size() + 1);
    return static_cast<UINT>(name.size());
}

std::string DragQueryFileString(HDROP drop, UINT index)
{
    const DropHandle* d = Find(drop);
    return d && index < d->names.size() ? d->names[index] : std::string();
}

bool DragQueryPoint(HDROP drop, POINT* point)
{
    const DropHandle* d = Find(drop);
    if (!d || !point)
        return false;
    *point = d->point;
    return true;
}

void DragFinish(HDROP drop)
{
    // erase returns 0 for a null or already finished handle, so a second call deletes nothing.
    if (Alive().erase(drop))
        delete drop;
}

namespace platform::ui {

std::vector<std::string> DroppedFileNames(const QMimeData& data)
{
    std::vector<std::string> names;
    if (!data.hasUrls())
        return names;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            names.push_back(url.toLocalFile().toStdString());
    }
    return names;
}

bool DeliverDroppedFiles(CWnd* wnd, const std::vector<std::string>& names, POINT point)
{
    if (!wnd || !wnd->GetSafeHwnd() || names.empty())
        return false;
    auto* drop = new DropHandle{names, point};
    Alive().insert(drop);
    // The handle keeps the client point for DragQueryPoint; the message carries a converted copy
    // in screen coordinates.
    POINT screen = point;
    wnd->ClientToScreen(&screen);
    MSG msg{wnd->GetSafeHwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 0, screen};
    wnd->DispatchFromSystem(msg);
    DragFinish(drop); // nothing when the handler finished it
    return true;
}

void HandleFileDrag(HWND window, QDropEvent* event)
{
    CWnd* wnd = CWnd::FromHandle(window);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    const QMimeData* data = event->mimeData();
    std::vector<std::string> names;
    if (widget && widget->acceptDrops() && data)
        names = DroppedFileNames(*data);
    if (names.empty()) {
        event->ignore();
        return;
    }
    // Enter and move events are accepted too, since Qt sends the drop only to a widget that
    // accepted the drag.
    event->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const QPoint p = event->position().toPoint();
        DeliverDroppedFiles(wnd, names, POINT{p.x(), p.y()});
    }
}

} // namespace platform::ui
