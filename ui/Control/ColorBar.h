// A strip showing one of the four palettes as a gradient: vertically with
// the palette's end at the top, or horizontally with its start at the left.
#pragma once

#include "platform/ui/Window.h"
#include "ui/GraphUtility/Palette.h"

namespace Control {

class CColorBar : public CWnd {
public:
    CColorBar();

    // Palettes 0, 2 and 3 as asked; anything else selects palette 1.
    void SetPalette(int p);
    int GetPalette() const { return static_cast<int>(currentScheme - schemes); }

    bool vertical = true;
    GraphUtility::ColorMap* currentScheme;
    GraphUtility::ColorMap schemes[4];

protected:
    void OnPaint() override;
};

} // namespace Control
