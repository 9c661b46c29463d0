// Dragging data out of a window: an OLE-style data source and drop source
// on QDrag.
//
// COleDataSource offers files as text/uri-list. The data is rendered late:
// only when the drag is released over a target that takes it, when a drop
// target first asks for it, or when the drag ends with a drop on another
// program's window (which asks only after the drag has ended here), does the
// data source ask the drop source whether this is a drop (QueryContinueDrag
// with the buttons up); the answer is kept, so whatever the drop source does
// for a drop (the caller may write the file there) happens once, before any
// target reads the names. A refusal at the release cancels the drag: the
// target sees it leave, not a drop. A target inside this process is asked for
// its drop the same way, when it is dropped on, and a refusal cancels that
// drop. While the drag runs, a button pressed asks the drop source too, and
// its cancel ends the drag. The drag's result is an effect only when the
// drop source let the drop go and the target took it.
#pragma once

#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMimeData;

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;

class COleDropSource {
public:
    COleDropSource() = default;
    virtual ~COleDropSource() = default;
    COleDropSource(const COleDropSource&) = delete;
    COleDropSource& operator=(const COleDropSource&) = delete;

    // Holds the mouse for the window until the pointer leaves
    // m_rectStartDrag (screen coordinates): true, the drag starts. A button
    // pressed or released, or Esc, ends the wait first: false. The button
    // held now drops; the other one cancels. No time limit starts a drag.
    virtual bool OnBeginDrag(CWnd* wnd);
    // Esc or the cancel button: DRAGDROP_S_CANCEL; the drop button up:
    // DRAGDROP_S_DROP; otherwise S_OK, the drag goes on.
    virtual HRESULT QueryContinueDrag(bool escapePressed, DWORD keyState);

    RECT m_rectStartDrag{0, 0, 0, 0};
    bool m_bDragStarted = false;
    DWORD m_dwButtonCancel = 0;
    DWORD m_dwButtonDrop = 0;
};

class COleDataSource {
public:
    COleDataSource() = default;
    ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // The files a drop carries (UTF-8 paths), in order.
    void CacheFiles(std::vector<std::string> paths);
    // Waits for the drag to start (the drop source's OnBeginDrag with the
    // window holding the mouse, or the one under the press), then runs it.
    // `allowed` limits the effects a target may choose; startRect null means
    // a drag that starts at once.
    DROPEFFECT DoDragDrop(DROPEFFECT allowed, const RECT* startRect, COleDropSource* source);

    // The data as a target receives it, rendered late as described above;
    // the data source must outlive it.
    std::unique_ptr<QMimeData> CreateMimeData(COleDropSource* source);
    // Whether a target was handed the files.
    bool WasRendered() const;

    struct Render; // the late rendering's state, shared with the data

private:
    std::vector<std::string> paths;
    std::shared_ptr<Render> render;
};

namespace platform::ui {

// Test seam: when set, a drag that has started does not go to the window
// system; the performer plays the person and the drop targets with the data
// the drag offers (drops onto this process's windows are sent through the
// application, as Qt delivers them) and returns the effect the target chose.
// Pass an empty function to restore real drags.
using DragPerformer = std::function<DROPEFFECT(QMimeData& data, DROPEFFECT allowed)>;
void SetDragPerformer(DragPerformer performer);

} // namespace platform::ui
