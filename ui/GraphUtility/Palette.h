// The four colour tables of the sonograph, the colour background of the line
// graph and the colour bar, and the map from a value to a table entry.
#pragma once

#include "platform/core/WinTypes.h"

namespace GraphUtility {

struct PaletteTablesRecord {
    COLORREF entries[4 * 256];
    bool built;
};
// Palette p is entries[p * 256 ... p * 256 + 255]; filled by BuildPalettes.
extern PaletteTablesRecord PaletteTables;

// Fills the tables on the first call; later calls return at once.
void BuildPalettes();
// Palette p (0..3; other values give palette 1). Builds the tables when needed.
const COLORREF* GetPalette(int p);

// One entry of the rainbow palette (1), x in [0, 1].
COLORREF RainbowColor(double x);

// Rounds half away from zero and limits to 0..255 (below 1 gives 0). NaN gives 0.
int ClampColorIndex(double x);

struct ColorMap {
    double scale = 1.0;
    double offset = 0.0;
    const COLORREF* palette = nullptr;

    int Index(double v) const { return ClampColorIndex(v * scale + offset); }
    COLORREF Map(double v) const { return palette[Index(v)]; }
};

} // namespace GraphUtility
