#include "ui/Control/StaticOnTabCtrl.h"

namespace Control {

void CStaticOnTabCtrl::OnPaint()
{
    // Themed drawing needs the visual-style library, which binds nothing
    // here: with or without a tab, the static's own painting serves.
    Default();
}

} // namespace Control
