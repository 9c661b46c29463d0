// The decisions of the graph operations that need no window: which mouse
// operation the modifier keys select, and which integer frequency span a
// drag or zoom of the frequency graphs applies.
#pragma once

#include <array>
#include <functional>
#include <utility>

namespace Dialog {

// Stored values of the graph operation engine.
enum class OperationMode : int { Cursor = 1, Select = 2, Pan = 3, Zoom = 4, None = 5 };

// Modifier bits of the operation settings.
constexpr int kModifierCtrl = 1, kModifierShift = 2, kModifierAlt = 4;

// The modifier keys held now, as the settings' bits.
int CurrentModifiers();

// windowMode: 0 decides by the modifiers, else 2, 3 or 4. settingMasks hold
// the settings of modes 1 to 4 (low three bits: the modifiers). A mode
// that is not allowed gives None.
OperationMode ChooseOperationMode(int windowMode, int modifiers, const std::array<int, 4>& settingMasks,
                                  const std::function<bool(OperationMode)>& allowed);

enum class FrequencyOperation { Select, Pan, ZoomIn, ZoomOut };

// The span [first, second] in whole Hz that the operation over [lo, lo + width)
// applies. A pan or zoom out that rounds back to the shown span moves or
// widens it by 1 Hz, so that small steps are not lost.
std::pair<int, int> FrequencySpanToApply(FrequencyOperation operation, double lo, double width, int shownMin,
                                         int shownMax, int nyquist);

} // namespace Dialog
