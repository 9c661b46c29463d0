// Window shots laid out in rows for the settings image: the composed image
// and the shots in the order added.
#pragma once

#include "ui/WindowUtility/ScreenShot.h"

#include <boost/shared_ptr.hpp>
#include <list>

namespace WindowUtility {

class CScreenShotList {
public:
    // Refuses (and releases) a shot narrower or lower than one pixel.
    bool Add(boost::shared_ptr<CScreenShot> shot);
    // Left to right in rows that wrap before a shot that would make them wider
    // than maxWidth; each row as high as its highest shot. The widest row and
    // the sum of the row heights. A shot wider than maxWidth stands alone.
    SIZE GetTiledSize(int maxWidth) const;

    CScreenShot composite;
    std::list<boost::shared_ptr<CScreenShot>> shots;
};

// The same layout over plain sizes.
SIZE GetTiledSize(const std::list<SIZE>& sizes, int maxWidth);

} // namespace WindowUtility
