#include "common/ui/GenericUtility/DragDropFile.h"

#include "platform/ui/Monitor.h"

namespace GenericUtility {

void GetDragStartRect(RECT& rect)
{
    // Round the press, not the pointer now: a program busy when the press
    // came reads it late, with the pointer gone on and its moves merged into
    // one at the place of now, inside a rectangle round that place; the drag
    // would never start.
    const DWORD at = GetMessagePos();
    const POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    rect = RECT{p.x - 20, p.y - 20, p.x + 20, p.y + 20};
}

COleDropSourceEx::COleDropSourceEx(BeforeDropAction action) : beforeDrop(std::move(action)) {}

COleDropSourceEx::~COleDropSourceEx() { beforeDrop = nullptr; }

HRESULT COleDropSourceEx::QueryContinueDrag(bool escapePressed, DWORD keyState)
{
    const HRESULT r = COleDropSource::QueryContinueDrag(escapePressed, keyState);
    if (r != DRAGDROP_S_DROP)
        return r;
    if (cancelOnOwnProcess) {
        POINT p{0, 0};
        GetCursorPos(&p);
        if (platform::ui::IsOwnWindowAt(p))
            return DRAGDROP_S_CANCEL;
    }
    if (beforeDrop && !beforeDrop())
        return DRAGDROP_S_CANCEL;
    return DRAGDROP_S_DROP;
}

bool DragDropFile(const std::string& path, BeforeDropAction beforeDrop)
{
    COleDataSource data;
    data.CacheFiles({path});
    RECT start;
    GetDragStartRect(start);
    COleDropSourceEx source(std::move(beforeDrop));
    const DROPEFFECT effect = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, &start, &source);
    return effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE;
}

} // namespace GenericUtility
