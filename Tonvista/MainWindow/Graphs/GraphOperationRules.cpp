/*
 * Decides which mouse operation applies and which whole-number frequency span results from it.
 * CurrentModifiers reads the keyboard; the other two functions work on their arguments alone.
 */
#include "MainWindow/Graphs/GraphOperationRules.h"

#include "platform/ui/Keyboard.h"

#include <cmath>

namespace Dialog {

int CurrentModifiers()
{
    int m = 0;
    // A negative state means that the key is down.
    if (GetKeyState(VK_CONTROL) < 0)
        m |= kModifierCtrl;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= kModifierShift;
    if (GetKeyState(VK_MENU) < 0)
        m |= kModifierAlt;
    return m;
}

// The modifiers must match a mask exactly, so Ctrl+Shift (3) does not select a mask of 1, and the
// first of equal masks wins. A fixed window mode ignores the keys but still needs permission.
OperationMode ChooseOperationMode(int windowMode, int modifiers, const std::array<int, 4>& settingMasks,
                                  const std::function<bool(OperationMode)>& allowed)
{
    OperationMode mode = OperationMode::None;
    if (windowMode == 0) {
        for (int i = 0; i < 4; ++i)
            if ((settingMasks[i] & 7) == modifiers) {
                mode = static_cast<OperationMode>(i + 1);
                break;
            }
    } else if (windowMode >= 1 && windowMode <= 4) {
        mode = static_cast<OperationMode>(windowMode);
    }
    if (mode == OperationMode::None || !allowed(mode))
        return OperationMode::None;
    return mode;
}

std::pair<int, int> FrequencySpanToApply(FrequencyOperation operation, double lo, double width, int shownMin,
                                         int shownMax, int nyquist)
{
    const double hi = lo + width;
    // std::lround rounds halves away from zero.
    int f = static_cast<int>(std::lround(lo));
    int e = static_cast<int>(std::lround(hi));
    if (f != shownMin || e != shownMax)
        return {f, e};
    if (operation == FrequencyOperation::ZoomOut) {
        // Widens the side that rounding cut more: shown 100 to 200 with lo 99.8 and hi 200.1 gives
        // 99 to 200.
        if (f > 1 && (e >= nyquist || f - lo >= hi - e))
            --f;
        else
            ++e;
    } else if (operation == FrequencyOperation::Pan) {
        if (e < nyquist && lo > f) {
            ++f;
            ++e;
        } else if (lo <= f && f >= 2) {
            --f;
            --e;
        }
    }
    return {f, e};
}

} // namespace Dialog
