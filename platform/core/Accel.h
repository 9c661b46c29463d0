// Keyboard shortcut records and virtual-key codes, shared by the headless
// settings and the window layer (which turns the records into shortcuts).
#pragma once

#include "platform/core/WinTypes.h"

// fVirt bits of an ACCEL record.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key; // a virtual-key code when FVIRTKEY is set, else a character
    WORD cmd;
};

// Virtual-key codes used by the shortcuts. Digits and letters are their
// ASCII codes ('0'..'9', 'A'..'Z').
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F24 = 0x87;

// The window layer's accelerator-table handle. The headless code only passes
// it around; the window layer registers the functions that make and free one
// (without a window layer no handle is made).
struct HACCEL__;
using HACCEL = HACCEL__*;

namespace platform {

struct AcceleratorHandleFunctions {
    HACCEL (*create)(const ACCEL* entries, int count) = nullptr;
    void (*destroy)(HACCEL handle) = nullptr;
};
void SetAcceleratorHandleFunctions(const AcceleratorHandleFunctions& functions);
// Null when no window layer registered its functions or count is 0.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
void DestroyAcceleratorTable(HACCEL handle);

} // namespace platform
