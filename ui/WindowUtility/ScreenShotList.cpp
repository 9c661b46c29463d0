/*
 * Collects window shots and works out how much room they need when tiled in rows. The list's
 * method only gathers the sizes and leaves the layout to the free function.
 */
#include "ui/WindowUtility/ScreenShotList.h"

#include <algorithm>

namespace WindowUtility {

bool CScreenShotList::Add(boost::shared_ptr<CScreenShot> shot)
{
    if (!shot || shot->size.cx < 1 || shot->size.cy < 1)
        return false;
    shots.push_back(std::move(shot));
    return true;
}

SIZE CScreenShotList::GetTiledSize(int maxWidth) const
{
    std::list<SIZE> sizes;
    for (const auto& shot : shots)
        sizes.push_back(shot->size);
    return WindowUtility::GetTiledSize(sizes, maxWidth);
}

SIZE GetTiledSize(const std::list<SIZE>& sizes, int maxWidth)
{
    long long widest = 0, total = 0, rowWidth = 0, rowHeight = 0;
    for (const SIZE& s : sizes) {
        // With maxWidth 100, sizes 60x20, 50x30 and 40x10 break before the second, giving 90x50 in
        // total.
        if (rowWidth + s.cx > maxWidth) {
            widest = std::max(widest, rowWidth);
            total += rowHeight;
            rowWidth = rowHeight = 0;
        }
        rowWidth += s.cx;
        rowHeight = std::max<long long>(rowHeight, s.cy);
    }
    // The last row is still open when the loop ends; no sizes give 0x0.
    widest = std::max(widest, rowWidth);
    total += rowHeight;
    return SIZE{static_cast<LONG>(widest), static_cast<LONG>(total)};
}

} // namespace WindowUtility
