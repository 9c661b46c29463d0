/*
 * Turns key messages into the text of a key combination: WindowProc hands presses and releases to
 * OnKey and keeps them from the edit, and OnKey derives accel from the held modifiers and key.
 */
#include "ui/Control/AcceleratorEdit.h"

#include "common/GenericUtility/AcceleratorTable.h"
#include "common/GenericUtility/Utf8.h"

namespace Control {

LRESULT CAcceleratorEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKey(static_cast<UINT>(wParam), true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKey(static_cast<UINT>(wParam), false);
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        return 0; // never typed into the box
    default:
        return CEdit::WindowProc(msg, wParam, lParam);
    }
}

void CAcceleratorEdit::OnKey(UINT vk, bool down)
{
    static constexpr struct {
        UINT vk;
        BYTE flag;
    } kModifiers[] = {{VK_CONTROL, FCONTROL}, {VK_SHIFT, FSHIFT}, {VK_MENU, FALT}};
    modifiers |= FVIRTKEY;
    for (const auto& m : kModifiers)
        if (vk == m.vk)
            modifiers = down ? (modifiers | m.flag) : (modifiers & ~m.flag);
    // Virtual-key codes fit a byte; anything wider is no key of the table.
    const auto key = static_cast<WORD>(vk <= 0xFF ? vk : 0);
    // A release clears only the key that is current: press A, press B, release A, and B is still
    // held.
    if (key && GenericUtility::IsDisplayableAccel(ACCEL{FVIRTKEY, key, 0})) {
        if (down)
            heldKey = key;
        else if (heldKey == key)
            heldKey = 0;
    }
    // Releasing K after Ctrl+K takes neither branch, because accel.key is still set, so the
    // combination stays shown.
    if (heldKey) {
        accel.key = heldKey;
        accel.fVirt = modifiers;
    } else if (down || accel.key == 0) {
        accel.key = 0;
        accel.fVirt = modifiers;
    }
    const std::wstring text = GenericUtility::Utf8ToWide(GenericUtility::AccelToString(accel));
    // Auto-repeat sends the same press again and again; equal text is not set anew.
    if (GetWindowText() != text)
        SetWindowText(text);
}

} // namespace Control
