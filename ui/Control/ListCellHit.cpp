#include "ui/Control/ListCellHit.h"

#include <algorithm>

namespace Control {

ListCell FindListCell(const ListRows& rows, POINT point)
{
    // The page may show part of one more row below the last full one, but
    // rows at or past the count do not exist: their bounds are never asked.
    const long long last = std::min<long long>(static_cast<long long>(rows.topIndex) + rows.perPage, rows.count - 1LL);
    for (long long item = std::max(0, rows.topIndex); item <= last; ++item) {
        RECT bounds;
        if (!rows.itemBounds(static_cast<int>(item), bounds) || !PtInRect(bounds, point))
            continue;
        long long left = bounds.left;
        for (int column = 0; column < rows.columnCount; ++column) {
            const long long right = left + rows.columnWidth(column);
            if (point.x >= left && point.x <= right)
                return ListCell{static_cast<int>(item), column};
            left = right;
        }
    }
    return ListCell{};
}

} // namespace Control
