// An edit box that shows the key combination pressed in it ("Ctrl+K"): the
// keyboard page of the options binds the shown combination to a command.
// Keys arrive through the window layer's keyboard path as virtual-key codes
// of the physical key (Shift+1 is '1' with Shift). No key reaches the edit
// itself: it shows no typed characters, moves no caret, opens no menu on Alt.
#pragma once

#include "platform/core/Accel.h"
#include "platform/ui/Controls.h"

namespace Control {

class CAcceleratorEdit : public CEdit {
public:
    // The combination shown: its fVirt (FVIRTKEY and the modifiers) and key,
    // 0 while only modifiers were pressed; cmd is not used.
    const ACCEL& GetAccel() const { return accel; }

    // A key pressed or released (vk a virtual-key code). Pressing modifiers
    // shows them ("Ctrl+"); a displayable key with them shows the whole
    // combination, which stays when the keys are released, until the next
    // press starts a new one.
    void OnKey(UINT vk, bool down);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    BYTE modifiers = FVIRTKEY; // plus FCONTROL, FSHIFT, FALT while held
    WORD heldKey = 0;          // the displayable key held down, 0 when none
    ACCEL accel{FVIRTKEY, 0, 0};
};

} // namespace Control
