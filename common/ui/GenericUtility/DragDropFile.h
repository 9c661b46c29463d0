// Dragging one file out of a window, as the file managers take it.
//
// The file is named when the drag starts but written only when a drop
// target first asks for it: the before-drop action runs then, once, and
// when it could not make the file the drop is refused (the target receives
// nothing). A drop onto a window of this process is refused (the action
// does not run): a file cannot be dropped onto the program it comes from.
#pragma once

#include "platform/ui/DragSource.h"

#include <functional>
#include <string>

namespace GenericUtility {

// Makes the file; false when it could not.
using BeforeDropAction = std::function<bool()>;

// Where the pointer was for the mouse message being handled (the press),
// 20 pixels to each side.
void GetDragStartRect(RECT& rect);

class COleDropSourceEx : public COleDropSource {
public:
    explicit COleDropSourceEx(BeforeDropAction beforeDrop);
    ~COleDropSourceEx() override;

    // A drop over a window of this process is a cancel; any other drop runs
    // the action first, and is a cancel when the action fails.
    HRESULT QueryContinueDrag(bool escapePressed, DWORD keyState) override;

    bool cancelOnOwnProcess = true;
    BeforeDropAction beforeDrop;
};

// Drags the file (copy or move) once the pointer leaves the start
// rectangle; a button change or Esc before that ends it. True when a target
// took the file, copied or moved.
bool DragDropFile(const std::string& path, BeforeDropAction beforeDrop);

} // namespace GenericUtility
